/*
 * Runs the screen shown after a won level, in one of two layouts chosen by rewardPanelActive.
 * OnCreate wires the buttons and the gold event and, in the plain layout, swaps the last animated
 * part; OnShowPanel then starts the confetti, the opening animation and the sound. In the reward
 * layout the RewardMultiplier gets its data first and is opened from the callback handed to the
 * panel animator. Both steps read rewardPanelActive, so it has to be settled before OnCreate.
 */
#include "game/results/FinishSuccessPanel.h"

#include "game/flow/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/services/AudioRequest.h"
#include "game/ui/ExtensionMethod.h"
#include "platform/core/Scene.h"
#include "platform/services/Analytics.h"
#include "platform/tween/Tween.h"

namespace Game {

using Engine::Tween;

namespace {
void ReturnToMenu() {
    if (GameManager* manager = GameManager::Instance()) manager->ReturnMenu();
}
} // namespace

// ---------------------------------------------------------------- success

void FinishSuccessPanel::Reflect(Engine::TypeBuilder<FinishSuccessPanel>& t) {
    t.Base<UIPanel>()
        .Field("rewardPanelActive", &FinishSuccessPanel::rewardPanelActive)
        .Field("confettiLeft", &FinishSuccessPanel::confettiLeft)
        .Field("confettiRight", &FinishSuccessPanel::confettiRight)
        .Field("passButton", &FinishSuccessPanel::passButton)
        .Field("rewardMultiplier", &FinishSuccessPanel::rewardMultiplier)
        .Field("panelAnimator", &FinishSuccessPanel::panelAnimator)
        .Field("continueButton", &FinishSuccessPanel::continueButton)
        .Field("goldEarnedText", &FinishSuccessPanel::goldEarnedText);
}

// The panel is the owner key of each subscription, which lets OnDestroy remove them without
// keeping handles. Both buttons get the same handler, and a layout that lacks one of them is
// accepted.
void FinishSuccessPanel::OnCreate() {
    for (auto* button : {passButton.Get(), continueButton.Get()}) {
        if (!button) continue;
        button->onClick.Add(this, [] { ReturnToMenu(); });
        ExtensionMethod::PlayButtonClickSound(*button);
    }
    EventManager::UpdateGoldCount().Add(this, [this](int32_t amount) { UpdateEarnedGoldCount(amount); });
    // The plain layout pops the continue button last, in place of the multiplier.
    if (!rewardPanelActive && panelAnimator && continueButton && !panelAnimator->animatedTransforms.empty())
        panelAnimator->animatedTransforms.back() =
            Engine::Ref<Engine::SceneObject>(&continueButton->GetObject());
}

void FinishSuccessPanel::OnDestroy() {
    // The hub outlives the panel.
    EventManager::UpdateGoldCount().Remove(this);
    for (auto* button : {passButton.Get(), continueButton.Get()})
        if (button) button->onClick.Remove(this);
}

void FinishSuccessPanel::UpdateEarnedGoldCount(int32_t newAmount) {
    if (goldEarnedText) goldEarnedText->SetText(std::to_string(newAmount));
}

void FinishSuccessPanel::OnShowPanel() {
    UIPanel::OnShowPanel();
    if (confettiLeft) confettiLeft->Play();
    if (confettiRight) confettiRight->Play();
    if (continueButton) continueButton->GetObject().SetActive(!rewardPanelActive);
    if (rewardPanelActive) {
        if (rewardMultiplier) rewardMultiplier->FillData();
        // The callback holds its own Ref and tests it again when it runs, since the dial may be
        // gone by then.
        Engine::Ref<RewardMultiplier> multiplier = rewardMultiplier;
        // Without an animator there is no callback to wait for, so the dial is opened directly.
        if (panelAnimator)
            panelAnimator->AnimatePanelOpen([multiplier] {
                if (multiplier) multiplier->AnimateOpen();
            });
        else if (multiplier)
            multiplier->AnimateOpen();
    } else {
        if (rewardMultiplier) rewardMultiplier->GetObject().SetActive(false);
        if (panelAnimator) panelAnimator->AnimatePanelOpen(nullptr);
    }
    AudioRequest::RequestAudio(AudioType::Success);
}

// The start value is written at once, so the label does not show its old text during the delay.
// The sequence then counts, grows the label to 1.2 in 0.15 s and brings it back in 0.1 s. The
// final scale is an absolute 1.0, so a label that began at another scale does not get it back.
void FinishSuccessPanel::AnimateText(Engine::UI::Text& label, int startValue, int endValue, float duration,
                                     float delay, std::function<void()> onComplete) {
    label.SetText(std::to_string(startValue));
    Engine::Ref<Engine::UI::Text> target(&label);
    Engine::SceneObject& object = label.GetObject();
    auto count = Tween::Value<int>(
                     startValue, endValue, duration,
                     [target](int v) {
                         if (target) target->SetText(std::to_string(v));
                     },
                     &label)
                     .SetEase(Engine::Ease::OutCirc)
                     .SetDelay(delay);
    Tween::Sequence()
        .Append(count)
        .Append(Tween::Scale(object, 1.2f, 0.15f).SetEase(Engine::Ease::OutBack))
        .Append(Tween::Scale(object, 1.0f, 0.1f))
        .AppendCallback([onComplete = std::move(onComplete)] {
            // Calling an empty std::function would throw, so a caller may pass none.
            if (onComplete) onComplete();
        })
        .SetTarget(label);
}

} // namespace Game

TR_COMPONENT(Game::FinishSuccessPanel, "FinishSuccessPanel")
