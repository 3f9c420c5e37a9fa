// HandController: the tutorial hand that follows the player's finger on screen, open while the
// finger is up and pressed while it is down. It stays hidden for good when the game's
// handActive switch is off. Between touches it stays where the finger last was.
#pragma once

#include "platform/camera/Camera.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

namespace Game {

class HandController : public Engine::Component {
public:
    Engine::Ref<Engine::UI::Image> normalHand;
    Engine::Ref<Engine::UI::Image> handDown;
    Engine::Ref<Engine::UI::Canvas> parentCanvas;
    // Maps screen points into the canvas (empty: the canvas's own conversion camera).
    Engine::Ref<Engine::Camera> _camera;
    bool _isActive = true;

    void OnStart() override;
    void OnUpdate() override;

    static void Reflect(Engine::TypeBuilder<HandController>& t);

private:
    void ShowPose(bool down);
    Engine::Vec2 _lastScreen{0.0f};
    bool _hasPosition = false;
};

} // namespace Game
