// HandController: the tutorial hand of the first level. While the finger is down it follows the
// finger on screen in its pressed pose; while the finger is up it swings from side to side at its
// resting place below the runner, showing the drag that steers. Once the player has steered for
// teachSeconds it fades out and stays hidden for the rest of the run. It shows only on levels up to
// showUpToLevel, and never when the game's handActive switch is off.
#pragma once

#include "platform/camera/Camera.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

#include <cstdint>

namespace Game {

class HandController : public Engine::Component {
public:
    Engine::Ref<Engine::UI::Image> normalHand;
    Engine::Ref<Engine::UI::Image> handDown;
    Engine::Ref<Engine::UI::Canvas> parentCanvas;
    // Maps screen points into the canvas (empty: the canvas's own conversion camera).
    Engine::Ref<Engine::Camera> _camera;
    bool _isActive = true;
    // The rule of when it teaches.
    int32_t showUpToLevel = 1;
    float teachSeconds = 3.0f; // of steering, finger down
    float fadeSeconds = 0.4f;
    // The idle swing: canvas units either side of the resting place, seconds for there and back.
    float swingWidth = 200.0f;
    float swingSeconds = 1.6f;

    // Whether the hand shows for a level and the steering done so far.
    bool ShowsFor(int32_t level, float steeredSeconds) const;
    float SteeredSeconds() const { return _steered; }
    // 0..1: how much of the hand shows now.
    float Visibility() const { return _visibility; }

    void OnStart() override;
    void OnEnable() override;
    void OnUpdate() override;

    static void Reflect(Engine::TypeBuilder<HandController>& t);

private:
    void ShowPose(bool down);
    void SetAlpha(float alpha);
    void FollowFinger();
    void Swing(float dt);

    Engine::Vec3 _rest{0.0f};
    bool _hasRest = false;
    float _steered = 0;
    float _visibility = 1;
    float _swingTime = 0;
};

} // namespace Game
