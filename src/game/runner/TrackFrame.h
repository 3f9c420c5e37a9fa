// TrackFrame: the heading of the track at an object, for behaviours written in fixed axes (a cup
// knocked off "+3 along z", a cup falling "(0, -3, 2)"). Levels are built from turned stages, so
// those axes are read in the frame of the runner that carries the stack; on a stretch heading +z
// this is the world frame.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace Game {

// The object's heading as a turn about +y only (its forward flattened onto the ground).
inline Engine::Quat TrackYaw(const Engine::SceneObject& object) {
    Engine::Vec3 f = object.Forward();
    f.y = 0;
    if (glm::dot(f, f) < 1e-8f) return Engine::IdentityQuat();
    return Engine::LookRotation(glm::normalize(f));
}

} // namespace Game
