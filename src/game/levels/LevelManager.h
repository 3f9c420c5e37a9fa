// LevelManager: sits on the root of a built level and lists its roads for the runner.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/spline/SplinePath.h"

#include <vector>

namespace Game {

class LevelManager : public Engine::Component {
public:
    // The level's paths in track order: the stage roads, then the finish. Children of the level
    // root without a path are left out (and reported when the level is built), so every entry is
    // a path.
    std::vector<Engine::Ref<Engine::SplinePath>> splineList;
    // The finish instance of the level (its root object).
    Engine::Ref<Engine::SceneObject> finishController;

    // Kept for binding; the runner gets its paths from the level controller.
    void SetPlayer(const Engine::Ref<Engine::SceneObject>& /*playerController*/) {}

    static void Reflect(Engine::TypeBuilder<LevelManager>& t) {
        t.Field("splineList", &LevelManager::splineList, Engine::NotSaved)
            .Field("finishController", &LevelManager::finishController, Engine::NotSaved);
    }
};

} // namespace Game
