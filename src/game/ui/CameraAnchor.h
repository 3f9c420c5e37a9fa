// CameraAnchor: keeps its object at a fixed place in front of the game camera (an offset in the
// camera's own axes and a turn relative to it), so screen effects made of 3D particles (the
// success confetti) always burst from the same place on screen, whatever shot the camera takes.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace Game {

class CameraAnchor : public Engine::Component {
public:
    // Right, up and forward of the camera.
    Engine::Vec3 offset{0.0f, -2.0f, 6.0f};
    // Euler degrees, relative to the camera's rotation.
    Engine::Vec3 rotation{0.0f};

    // Moves the object now (also done after every frame's camera update).
    void Place();

    void OnStart() override { Place(); }
    void OnLateUpdate() override { Place(); }

    static void Reflect(Engine::TypeBuilder<CameraAnchor>& t) {
        t.Field("offset", &CameraAnchor::offset).Field("rotation", &CameraAnchor::rotation);
    }
};

} // namespace Game
