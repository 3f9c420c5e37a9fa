/*
 * Turns the first touch into a per-frame movement that other code reads through static members.
 * OnUpdate compares the touch position with the one stored a frame earlier, and
 * DeltaMouseInchesPosition divides the result by the dpi that OnCreate read. The touch queries
 * keep no state of their own and ask the input backend on each call, whereas the movement is only
 * as fresh as the last OnUpdate.
 */
#include "game/runner/InputHandler.h"

#include "platform/core/Statics.h"
#include "platform/input/Input.h"

#include <cmath>

namespace Game {

float InputHandler::ScreenDPI = Engine::Input::DefaultDpi;
Engine::Vec2 InputHandler::DeltaMousePosition{0.0f};
Engine::Ref<Engine::Camera> InputHandler::GameCamera;
Engine::Vec3 InputHandler::_firstMousePosition{0.0f};
Engine::Vec3 InputHandler::_lastMousePosition{0.0f};

TR_STATIC_RESET([] { InputHandler::ResetState(); })

void InputHandler::Reflect(Engine::TypeBuilder<InputHandler>&) {}

void InputHandler::ResetState() {
    ScreenDPI = Engine::Input::DefaultDpi;
    DeltaMousePosition = Engine::Vec2(0.0f);
    GameCamera.Reset();
    _firstMousePosition = Engine::Vec3(0.0f);
    _lastMousePosition = Engine::Vec3(0.0f);
}

Engine::Vec2 InputHandler::DeltaMouseInchesPosition() {
    // A dpi of 0 would turn every drag into an infinite offset; such a screen steers nothing.
    if (!(ScreenDPI > 0.0f) || !std::isfinite(ScreenDPI)) return Engine::Vec2(0.0f);
    // Inches make a drag count the same on screens of different density: 160 pixels at 320 dpi
    // give 0.5.
    return DeltaMousePosition / ScreenDPI;
}

bool InputHandler::GetMouseButtonDown() {
    return Engine::Input::TouchCount() > 0 && Engine::Input::TouchPhase() == Engine::Input::Phase::Began;
}

bool InputHandler::GetMouseButton() {
    // The phase is only looked at while a touch exists; without one the answer is false.
    if (Engine::Input::TouchCount() <= 0) return false;
    auto phase = Engine::Input::TouchPhase();
    return phase == Engine::Input::Phase::Began || phase == Engine::Input::Phase::Moved ||
           phase == Engine::Input::Phase::Stationary;
}

bool InputHandler::GetMouseButtonUp() {
    if (Engine::Input::TouchCount() <= 0) return false;
    auto phase = Engine::Input::TouchPhase();
    return phase == Engine::Input::Phase::Ended || phase == Engine::Input::Phase::Canceled;
}

Engine::Vec3 InputHandler::GetMousePosition() {
    if (Engine::Input::TouchCount() <= 0) return Engine::Vec3(0.0f);
    Engine::Vec2 p = Engine::Input::TouchPosition();
    return Engine::Vec3(p.x, p.y, 0.0f);
}

void InputHandler::OnCreate() {
    ScreenDPI = Engine::Input::ScreenDpi();
    GameCamera = Engine::Ref<Engine::Camera>(Engine::Camera::Main());
}

void InputHandler::OnUpdate() {
    if (GetMouseButtonDown()) {
        // A new touch sets the baseline and moves nothing. Otherwise the gap between the last
        // finger's end and this one's start would count as a drag.
        _firstMousePosition = GetMousePosition();
        _lastMousePosition = _firstMousePosition;
        DeltaMousePosition = Engine::Vec2(0.0f);
    } else if (GetMouseButton() || GetMouseButtonUp()) {
        Engine::Vec3 p = GetMousePosition();
        // The frame in which the finger lifts is included, so its last bit of movement is kept.
        // Going from x 100 to x 112 gives 12.
        DeltaMousePosition = Engine::Vec2(p.x - _lastMousePosition.x, p.y - _lastMousePosition.y);
        _lastMousePosition = p;
    } else {
        // Without a touch GetMousePosition returns zero, so taking a difference here would produce
        // a false jump.
        DeltaMousePosition = Engine::Vec2(0.0f);
    }
}

} // namespace Game

TR_COMPONENT(Game::InputHandler, "InputHandler")
