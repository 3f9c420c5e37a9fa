/*
 * Runs the needle from StartWidget to the tap: a looping tween turns the pivot, OnTouch stops it,
 * reads the angle back from the pivot and hands the rating to OnWidgetStop. The start writes the
 * scene's shared time scale and only the delayed call made by StopWidget sets it back to 1, so a
 * started widget needs a stop.
 */
#include "game/minigames/AccuracyWidget.h"

#include "platform/core/Scene.h"
#include "platform/ui/UiTweens.h"

#include <cmath>

namespace Game {

using Engine::Tween;

void AccuracyWidget::Reflect(Engine::TypeBuilder<AccuracyWidget>& t) {
    t.Field("parent", &AccuracyWidget::parent)
        .Field("pivot", &AccuracyWidget::pivot)
        .Field("shine", &AccuracyWidget::shine)
        .Field("wellDoneAnim", &AccuracyWidget::wellDoneAnim)
        .Field("duration", &AccuracyWidget::duration)
        .Field("rotationRange", &AccuracyWidget::rotationRange)
        .Field("isPerfectShineActive", &AccuracyWidget::isPerfectShineActive)
        .Field("widgetTimeScale", &AccuracyWidget::widgetTimeScale);
}

// Folds the angle onto 0..180 from the centre line, so both sides rate alike: 350 becomes 10 and
// is Perfect; -30 becomes 330, then 30, and is Good.
int AccuracyWidget::RateAngle(float degrees) {
    // Without this test NaN would fail both comparisons below and come out as Perfect; fmod turns
    // infinity into NaN too.
    if (!std::isfinite(degrees)) return Poor;
    double a = std::fmod(static_cast<double>(degrees), 360.0);
    if (a < 0) a += 360.0;
    if (a > 180) a = 360 - a;
    // The angle comes back from a rotation: a hair off the authored value still counts as it.
    a = std::round(a * 1e4) / 1e4;
    // With four decimals kept, 15.00004 has become 15 and stays Perfect, while 15.0001 is already
    // Good.
    if (a > 40) return Poor;
    if (a > 15) return Good;
    return Perfect;
}

void AccuracyWidget::SetNeedle(float degrees) {
    if (pivot) pivot->SetLocalEulerAngles(Engine::Vec3(0.0f, 0.0f, degrees));
}

void AccuracyWidget::OnStart() {
    SetNeedle(rotationRange.x);
    if (parent) parent->SetActive(false);
}

void AccuracyWidget::OnDestroy() {
    _rotateTween.Kill();
}

void AccuracyWidget::StartWidget() {
    if (parent) parent->SetActive(true);
    _isActive = true;
    if (shine) shine->SetAlpha(0.0f);
    SetNeedle(rotationRange.x);

    Engine::Time& time = GetScene().GetTime();
    time.timeScale = widgetTimeScale;
    _rotateTween.Kill();
    Engine::Ref<AccuracyWidget> self(this);
    auto set = [self](float v) {
        if (self) self->SetNeedle(v);
    };
    // A sweep of `duration` real seconds, counted on the slowed game clock. A clock that does not
    // run at all (or a sweep of no length) would loop without end in one frame: real time then.
    const float sweep = duration > 0.001f ? duration : 0.001f;
    // With the defaults the tween lasts 1 * 0.01 = 0.01 game seconds, which take one real second
    // at time scale 0.01.
    if (widgetTimeScale > 0) {
        _rotateTween =
            Tween::Value<float>(rotationRange.x, rotationRange.y, sweep * widgetTimeScale, set, this);
    } else {
        _rotateTween = Tween::Value<float>(rotationRange.x, rotationRange.y, sweep, set, this);
        _rotateTween.SetRealTime();
    }
    // The loop has no end of its own, so StopWidget, OnDestroy and a restart each kill it.
    _rotateTween.SetEase(Engine::Ease::Linear).SetLoops(-1, Tween::LoopType::Yoyo);
}

void AccuracyWidget::StopWidget() {
    _rotateTween.Kill();
    _isActive = false;
    Engine::Ref<AccuracyWidget> self(this);
    // Counted in real time: at time scale 0.01 a delay of one game second would last 100 real
    // ones.
    Tween::DelayedCall(
        1.0f,
        [self] {
            if (!self) return;
            self->GetScene().GetTime().timeScale = 1.0f;
            if (self->parent) self->parent->SetActive(false);
        },
        /*realTime*/ true)
        .SetTarget(*this);
}

void AccuracyWidget::OnTouch(Engine::Vec2, double) {
    if (!_isActive) return;
    // Stopping first clears _isActive, so another tap during the closing second is ignored, and
    // the needle no longer moves when GetResult reads it.
    StopWidget();
    const int result = GetResult();
    if (OnWidgetStop) OnWidgetStop(result);
}

int AccuracyWidget::GetResult() {
    // Without a pivot the start angle is rated; the default -60 gives Poor.
    const float angle = pivot ? pivot->LocalEulerAngles().z : rotationRange.x;
    const int result = RateAngle(angle);
    if (result == Perfect) {
        if (wellDoneAnim) {
            wellDoneAnim->SetEnabled(true);
            wellDoneAnim->Play("Welldone", -1, 0.0f);
        }
        if (isPerfectShineActive) ShineAnimation();
    }
    return result;
}

void AccuracyWidget::ShineAnimation() {
    if (!shine) return;
    // Scaled by the slow motion so both steps keep their real-time lengths.
    const float scale = GetScene().GetTime().timeScale;
    Engine::Ref<Engine::UI::Image> image = shine;
    // The pulse starts from the completion callback so that it begins at full alpha; the image is
    // tested again there because it may be gone by then.
    Engine::UI::UiTween::Fade(*shine, 1.0f, 0.25f * scale).OnComplete([image, scale] {
        if (image) Engine::UI::UiTween::Fade(*image, 0.7f, 0.2f * scale).SetLoops(4, Tween::LoopType::Yoyo);
    });
}

} // namespace Game

TR_COMPONENT(Game::AccuracyWidget, "AccuracyWidget")
