// FinishSuccessPanel: the screen of a won level. It plays confetti and the success sound, pops its
// parts in and shows the gold the level earned. In the reward layout it then opens the reward
// multiplier; in the plain layout a continue button (popping in last) returns to the menu.
#pragma once

#include "game/results/RewardMultiplier.h"
#include "game/ui/PanelAnimator.h"
#include "game/ui/UIPanel.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <functional>

namespace Game {

class FinishSuccessPanel : public UIPanel {
public:
    bool rewardPanelActive = true;
    Engine::Ref<Engine::ParticleSystem> confettiLeft;
    Engine::Ref<Engine::ParticleSystem> confettiRight;
    Engine::Ref<Engine::UI::Button> passButton;
    Engine::Ref<RewardMultiplier> rewardMultiplier;
    Engine::Ref<PanelAnimator> panelAnimator;
    Engine::Ref<Engine::UI::Button> continueButton;
    Engine::Ref<Engine::UI::Text> goldEarnedText;

    // Handler of UpdateGoldCount: the level's gold as a plain integer.
    void UpdateEarnedGoldCount(int32_t newAmount);
    // Counts a label from startValue to endValue (out-circ), then a small pop; not used by the
    // screen's own flow.
    void AnimateText(Engine::UI::Text& label, int startValue, int endValue, float duration, float delay,
                     std::function<void()> onComplete);

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<FinishSuccessPanel>& t);

protected:
    void OnShowPanel() override;
};

} // namespace Game
