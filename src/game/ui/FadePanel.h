// FadePanel: the full-screen cover that hides a state change listed as a fade pair. One cycle
// closes over the screen, reports full cover (the caller switches panels and rebuilds the level
// unseen), opens again and reports the end. While a cycle runs the cover's canvas group is
// opaque and blocks the pointer, so nothing beneath can be pressed.
//
// Styles: VerticalFade (a full-screen image's alpha, 2 x fadeDuration), HorizontalFade (two
// shutters meeting in the middle, 0.65 s whatever fadeDuration), Grow (a shape growing from the
// centre, fadeDuration plus one frame).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <functional>

namespace Game {

class FadePanel : public Engine::Component {
public:
    enum class FadeType { VerticalFade = 0, HorizontalFade = 1, Grow = 2 };
    TR_NESTED_ENUM(FadeType, {"VerticalFade", 0}, {"HorizontalFade", 1}, {"Grow", 2})

    Engine::Ref<Engine::UI::RectTransform> left;
    Engine::Ref<Engine::UI::RectTransform> right;
    Engine::Ref<Engine::UI::Image> fullImage;
    Engine::Ref<Engine::UI::Image> growImage;
    FadeType fadeType = FadeType::VerticalFade;
    float fadeDuration = 0.5f;

    // One cover cycle: onClosedCallback at full cover, onFinishCallBack once open again; either
    // may be empty. A second call during a cycle runs a second cycle alongside the first.
    void PlayFadeAnimation(std::function<void()> onClosedCallback, std::function<void()> onFinishCallBack);

    // Cycles started and not yet finished.
    int RunningCycles() const { return _running; }

    void OnCreate() override;

    static void Reflect(Engine::TypeBuilder<FadePanel>& t);

private:
    void SetCanvas(bool open);
    void Finish(const std::function<void()>& onFinish);
    void PlayVertical(std::function<void()> onClosed, std::function<void()> onFinish);
    void PlayHorizontal(std::function<void()> onClosed, std::function<void()> onFinish);
    void PlayGrow(std::function<void()> onClosed, std::function<void()> onFinish);

    Engine::Ref<Engine::UI::CanvasGroup> _canvasGroup;
    int _running = 0;
};

} // namespace Game
