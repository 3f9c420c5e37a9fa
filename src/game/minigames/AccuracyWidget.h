// AccuracyWidget: a needle that swings back and forth in slow motion until the player taps, rated
// by how close to the centre line it stopped: 3 perfect (15 degrees or less, with a "Welldone"
// animation and a shine flash), 2 good (40 or less), 1 poor. While it runs the game's time scale
// is widgetTimeScale; the swing is timed so one sweep lasts `duration` real seconds. One real
// second after the stop the game runs at normal speed again and the widget hides.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Image.h"

#include <functional>

namespace Game {

class AccuracyWidget : public Engine::Component {
public:
    static constexpr int Perfect = 3;
    static constexpr int Good = 2;
    static constexpr int Poor = 1;

    std::function<void(int)> OnWidgetStop;
    Engine::Ref<Engine::SceneObject> parent;
    Engine::Ref<Engine::SceneObject> pivot;
    Engine::Ref<Engine::UI::Image> shine;
    Engine::Ref<Engine::UI::Animator> wellDoneAnim;
    float duration = 1;
    Engine::Vec2 rotationRange{-60.0f, 60.0f};
    bool isPerfectShineActive = true;
    float widgetTimeScale = 0.01f;

    // The rating of a needle angle (degrees, any turn): distance from the centre line.
    static int RateAngle(float degrees);

    void StartWidget();
    void StopWidget();
    // A tap from an input source (screen position, time); ignored unless the widget runs.
    void OnTouch(Engine::Vec2 position, double timestamp);
    bool IsActive() const { return _isActive; }

    void OnStart() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<AccuracyWidget>& t);

private:
    int GetResult();
    void ShineAnimation();
    void SetNeedle(float degrees);

    Engine::TweenHandle _rotateTween;
    bool _isActive = false;
};

} // namespace Game
