/*
 * Runs a closing and an opening animation with a callback between them and one at the end.
 * PlayFadeAnimation counts the cycle, makes the canvas group opaque and hands both callbacks to
 * the style chosen by fadeType. Each style calls onClosed at full cover and ends in Finish, which
 * lowers the count and clears the canvas group once no cycle is left. Every path must reach Finish
 * exactly once, or the cover would stay up and keep blocking input.
 */
#include "game/ui/FadePanel.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiTweens.h"

namespace Game {

using Engine::Tween;
using Engine::Vec2;
using Engine::Vec3;

namespace {
// Distance of each shutter from its closed position at x = 0: the left one rests at -780, the
// right one at 780.
constexpr float ShutterOpenX = 780;
constexpr float ShutterMove = 0.25f;
constexpr float ShutterHold = 0.15f;
// The shape hides the screen only if its unscaled size times this factor covers it: a 100-unit
// shape reaches 5000 units.
constexpr float GrowScale = 50;
} // namespace

void FadePanel::Reflect(Engine::TypeBuilder<FadePanel>& t) {
    t.Field("left", &FadePanel::left)
        .Field("right", &FadePanel::right)
        .Field("fullImage", &FadePanel::fullImage)
        .Field("growImage", &FadePanel::growImage)
        .Field("fadeType", &FadePanel::fadeType)
        .Field("fadeDuration", &FadePanel::fadeDuration);
}

void FadePanel::OnCreate() {
    auto* group = GetObject().GetComponent<Engine::UI::CanvasGroup>();
    if (!group) group = &GetObject().AddComponent<Engine::UI::CanvasGroup>();
    _canvasGroup = Engine::Ref<Engine::UI::CanvasGroup>(group);
    // Idle until a cycle starts: clear and letting the pointer through.
    if (_running == 0) SetCanvas(false);
}

void FadePanel::SetCanvas(bool open) {
    if (!_canvasGroup) return;
    _canvasGroup->SetAlpha(open ? 1.0f : 0.0f);
    _canvasGroup->SetBlocksRaycasts(open);
}

void FadePanel::PlayFadeAnimation(std::function<void()> onClosedCallback,
                                  std::function<void()> onFinishCallBack) {
    // Counted before the style starts, so the matching decrement in Finish always has something to
    // take away.
    ++_running;
    SetCanvas(true);
    switch (fadeType) {
    case FadeType::VerticalFade:
        PlayVertical(std::move(onClosedCallback), std::move(onFinishCallBack));
        return;
    case FadeType::HorizontalFade:
        PlayHorizontal(std::move(onClosedCallback), std::move(onFinishCallBack));
        return;
    case FadeType::Grow:
        PlayGrow(std::move(onClosedCallback), std::move(onFinishCallBack));
        return;
    }
    // A style number the scene made up: no cover to show, but the caller still hears both ends.
    Engine::Log::Error(GetObject().Path() + ": FadePanel.fadeType " +
                       std::to_string(static_cast<int>(fadeType)) +
                       " is not a fade style; changing without a cover");
    if (onClosedCallback) onClosedCallback();
    // Still needed without an animation, to balance the increment above and release the pointer.
    Finish(onFinishCallBack);
}

void FadePanel::Finish(const std::function<void()>& onFinish) {
    // Runs before the count drops. If the callback starts another cycle, the count goes 1, 2, 1
    // and the cover stays closed to the pointer instead of being cleared under the new cycle.
    if (onFinish) onFinish();
    // Overlapping cycles: the cover keeps blocking until the last one has opened.
    if (--_running <= 0) {
        _running = 0;
        SetCanvas(false);
    }
}

// Fades the image in and then out, each over fadeDuration. Without an image both tweens still run,
// so the callbacks keep their timing.
void FadePanel::PlayVertical(std::function<void()> onClosed, std::function<void()> onFinish) {
    Engine::Ref<Engine::UI::Image> image = fullImage;
    if (image) image->GetObject().SetActive(true);
    auto setAlpha = [image](float a) {
        if (image) image->SetAlpha(a);
    };
    const float d = fadeDuration;
    Tween::Value<float>(0.0f, 1.0f, d, setAlpha, this)
        .OnComplete([this, d, setAlpha, onClosed = std::move(onClosed), onFinish = std::move(onFinish)] {
            // Called at alpha 1 and before the opening tween is created, so the caller's change
            // happens behind the full cover.
            if (onClosed) onClosed();
            Tween::Value<float>(1.0f, 0.0f, d, setAlpha, this).OnComplete([this, onFinish] {
                Finish(onFinish);
            });
        });
}

void FadePanel::PlayHorizontal(std::function<void()> onClosed, std::function<void()> onFinish) {
    Engine::Ref<Engine::UI::RectTransform> l = left, r = right;
    // Both shutters are put at their open positions first, so the cycle does not depend on where
    // an earlier one left them.
    if (l) l->SetAnchoredPosition({-ShutterOpenX, 0});
    if (r) r->SetAnchoredPosition({ShutterOpenX, 0});
    // Adds one movement of the shutters to the sequence. The first one present is appended and the
    // other joins it, so they move together; a missing shutter is skipped and the remaining one
    // still takes the full step.
    auto shutters = [&](float lx, float rx, Engine::TweenSequence& seq, bool append) {
        bool first = append;
        for (auto [rect, x] : {std::pair{l, lx}, std::pair{r, rx}}) {
            if (!rect) continue;
            auto tween = Engine::UI::UiTween::AnchorPos(*rect, Vec2(x, 0), ShutterMove);
            if (first)
                seq.Append(tween);
            else
                seq.Join(tween);
            first = false;
        }
        // Without shutters the sequence still takes their time.
        if (first) seq.AppendInterval(ShutterMove);
    };
    auto seq = Tween::Sequence();
    shutters(0, 0, seq, true);
    // The callback comes at 0.25 s, the hold lasts until 0.40 s and the shutters are open again at
    // 0.65 s.
    seq.AppendCallback([onClosed = std::move(onClosed)] {
        if (onClosed) onClosed();
    });
    seq.AppendInterval(ShutterHold);
    shutters(-ShutterOpenX, ShutterOpenX, seq, true);
    seq.SetTarget(*this).OnComplete([this, onFinish = std::move(onFinish)] { Finish(onFinish); });
}

void FadePanel::PlayGrow(std::function<void()> onClosed, std::function<void()> onFinish) {
    // Growing and shrinking share the duration equally: the default 0.5 s gives 0.25 s each way.
    const float d = fadeDuration * 0.5f;
    if (!growImage) {
        Engine::Log::Error(GetObject().Path() + ": FadePanel.growImage is not set; growing nothing");
    }
    Engine::Ref<Engine::SceneObject> shape = growImage
                                                 ? Engine::Ref<Engine::SceneObject>(&growImage->GetObject())
                                                 : Engine::Ref<Engine::SceneObject>();
    if (shape) shape->SetLocalScale(Vec3(0.0f));
    // Without a shape an empty delayed call of the same length takes the tween's place, so
    // onClosed and Finish still run on time.
    auto grow = shape ? Tween::Scale(*shape, Vec3(GrowScale), d) : Tween::DelayedCall(d, [] {});
    grow.SetEase(Engine::Ease::OutCirc);
    grow.OnComplete([this, d, shape, onClosed = std::move(onClosed), onFinish = std::move(onFinish)] {
        if (onClosed) onClosed();
        // Opens one frame later, so the frame at full cover is drawn.
        const float wait = GetScene().GetTime().deltaTime;
        auto shrink = shape ? Tween::Scale(*shape, Vec3(0.0f), d) : Tween::DelayedCall(d, [] {});
        shrink.SetDelay(wait).OnComplete([this, onFinish] { Finish(onFinish); });
    });
}

} // namespace Game

TR_COMPONENT(Game::FadePanel, "FadePanel")
