/*
 * Wires the two buttons of the fail screen, which both lead to the menu: retry goes there at once,
 * pass skips the level first and follows after a short wait. _passPending is cleared at each
 * showing and set by the first pass, so one showing skips at most one level.
 */
#include "game/results/FinishFailPanel.h"

#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/services/AudioRequest.h"
#include "game/ui/ExtensionMethod.h"
#include "platform/core/Scene.h"
#include "platform/services/Analytics.h"
#include "platform/tween/Tween.h"

namespace Game {

namespace {
void ReturnToMenu() {
    if (GameManager* manager = GameManager::Instance()) manager->ReturnMenu();
}
} // namespace

// ---------------------------------------------------------------- fail

void FinishFailPanel::Reflect(Engine::TypeBuilder<FinishFailPanel>& t) {
    t.Base<UIPanel>()
        .Field("skipButtonActive", &FinishFailPanel::skipButtonActive)
        .Field("retryButton", &FinishFailPanel::retryButton)
        .Field("passButton", &FinishFailPanel::passButton);
}

void FinishFailPanel::OnCreate() {
    if (retryButton) {
        retryButton->onClick.Add(this, [] { ReturnToMenu(); });
        ExtensionMethod::PlayButtonClickSound(*retryButton);
    }
    if (passButton) {
        passButton->onClick.Add(this, [this] { PassLevel(); });
        ExtensionMethod::PlayButtonClickSound(*passButton);
        // The handler is added even when the button is hidden, so showing it later needs no more
        // wiring.
        passButton->GetObject().SetActive(skipButtonActive);
    }
}

void FinishFailPanel::OnDestroy() {
    if (retryButton) retryButton->onClick.Remove(this);
    if (passButton) passButton->onClick.Remove(this);
}

void FinishFailPanel::OnShowPanel() {
    UIPanel::OnShowPanel();
    // Cleared here and not after the pass, so the flag holds through the whole wait; a panel shown
    // again accepts a new pass.
    _passPending = false;
    AudioRequest::RequestAudio(AudioType::Fail);
}

void FinishFailPanel::PassLevel() {
    PassSuccess();
}

void FinishFailPanel::PassSuccess() {
    // A second press would call SkipLevel again and queue another return to the menu.
    if (_passPending) return;
    _passPending = true;
    if (GameManager* manager = GameManager::Instance())
        if (manager->gameplayController) manager->gameplayController->SkipLevel();
    // Two frames of real time: the skip settles before the menu prepares the next level.
    Engine::Tween::DelayedCall(
        2.0f * GetScene().GetTime().unscaledDeltaTime, [] { ReturnToMenu(); }, /*realTime*/ true);
    // Sent right away and not after the wait, once for each accepted pass.
    Engine::AnalyticsClient::Current().DesignEvent("FailRewarded");
}

void FinishFailPanel::PassFail() {
    ReturnToMenu();
}

} // namespace Game

TR_COMPONENT(Game::FinishFailPanel, "FinishFailPanel")
