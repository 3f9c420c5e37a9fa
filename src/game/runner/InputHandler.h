// InputHandler: the runner's touch reader. It keeps the first finger's movement of this frame
// in pixels and in inches; the runner steers by the inches. All of its state is static and
// shared by the whole game; only its own per-frame step writes it. Despite the names, these read
// touches only (a desktop mouse reaches them as the finger through the input backend).
#pragma once

#include "platform/camera/Camera.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace Game {

class InputHandler : public Engine::Component {
public:
    // Dots per inch, read once when the component is created.
    static float ScreenDPI;
    // The first finger's movement since the previous frame, pixels.
    static Engine::Vec2 DeltaMousePosition;
    // The scene's main camera, taken when the component is created.
    static Engine::Ref<Engine::Camera> GameCamera;

    // DeltaMousePosition in inches (zero when the dpi is unusable).
    static Engine::Vec2 DeltaMouseInchesPosition();

    // A finger touches and the first finger's touch began this frame.
    static bool GetMouseButtonDown();
    // A finger touches and the first finger is down (began, moved or stationary).
    static bool GetMouseButton();
    // A finger touches and the first finger lifted (ended or canceled) this frame.
    static bool GetMouseButtonUp();
    // The first finger's screen position in pixels (z is 0), or zero without a touch.
    static Engine::Vec3 GetMousePosition();

    // Back to no touch and no movement (statics reset).
    static void ResetState();

    void OnCreate() override;
    void OnUpdate() override;

    static void Reflect(Engine::TypeBuilder<InputHandler>& t);

private:
    static Engine::Vec3 _firstMousePosition;
    static Engine::Vec3 _lastMousePosition;
};

} // namespace Game
