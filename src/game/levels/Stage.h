// Stage: marks the root of a stage template, a stretch of road with its spline path. Content
// along the stage (cups, gates, obstacles) sits under its child "Items".
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <string>

namespace Game {

class Stage : public Engine::Component {
public:
    // The designer's id of the stage; informative only, the stage table decides which template an
    // id names.
    std::string ID;

    static void Reflect(Engine::TypeBuilder<Stage>& t) { t.Field("ID", &Stage::ID); }
};

} // namespace Game
