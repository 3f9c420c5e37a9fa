// FinishController: marks the root of the finish stretch, the fixed end of every level where the
// cups are cashed in (start line, row of hands, platform, vertical board). It has no behaviour of
// its own; the stages are Finish components on trigger objects below it.
//
// FinishFrame: the frame of that stretch. The finish's moves are written in fixed axes (hands
// leave to x = +-7, the hand turns to angles (0, 0, 90)); levels turn the finish to continue the
// last road, so those axes are read in the finish root's frame. Unturned at the origin, this is
// the world frame.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

namespace Game {

class FinishController : public Engine::Component {
public:
    static void Reflect(Engine::TypeBuilder<FinishController>&) {}
};

struct FinishFrame {
    Engine::Vec3 origin{0.0f};
    Engine::Quat rotation{1, 0, 0, 0};

    Engine::Vec3 ToLocal(Engine::Vec3 world) const { return glm::inverse(rotation) * (world - origin); }
    Engine::Vec3 ToWorld(Engine::Vec3 local) const { return origin + rotation * local; }
    // A rotation given in the finish's axes, as a world rotation.
    Engine::Quat ToWorld(Engine::Quat local) const { return rotation * local; }

    // The frame of the finish that `object` belongs to; the world frame outside any finish.
    static FinishFrame Of(const Engine::SceneObject& object);
};

} // namespace Game
