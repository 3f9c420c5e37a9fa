/*
 * Brackets one level with the _isActive flag: StartGameplay or RetryGameplay raises it, and the
 * first FinishGameplay lowers it. The level number lives in the save data and the choice of level
 * in levelController, so this class only asks for them to move. NextLevel builds whatever level is
 * chosen at that moment, which is why a win advances the level first and a failure leads back to
 * the same one.
 */
#include "game/flow/GameplayController.h"

#include "game/competition/PlayerRankSystem.h"
#include "game/economy/CurrencyController.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/HapticManager.h"
#include "game/levels/LevelController.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/runner/CameraController.h"
#include "platform/services/Analytics.h"
#include "platform/tween/Tween.h"

#include <string>

namespace Game {

void GameplayController::Reflect(Engine::TypeBuilder<GameplayController>& t) {
    t.Field("cameraController", &GameplayController::cameraController)
        .Field("playerRankSystem", &GameplayController::playerRankSystem)
        .Field("levelController", &GameplayController::levelController)
        .Field("mainCurrency", &GameplayController::mainCurrency);
}

// Reads the saved level at the moment of the call, so callers must send before they move the
// level. The status is a plain int, which keeps the analytics header out of this class's header.
void GameplayController::SendProgression(int status) const {
    Engine::AnalyticsClient::Current().ProgressionEvent(
        static_cast<Engine::AnalyticsClient::ProgressionStatus>(status),
        std::to_string(LevelSaveData::GetLevel()));
}

void GameplayController::StartGameplay() {
    _isActive = true;
    EventManager::OnGameplayStarted();
    SendProgression(static_cast<int>(Engine::AnalyticsClient::ProgressionStatus::Start));
}

void GameplayController::FinishGameplay(bool success, float delay, std::function<void()> onFinished) {
    // A level ends once: a second finish, such as a fail right after a win, is dropped until play
    // starts again.
    if (!_isActive) return;
    _isActive = false;
    SendProgression(static_cast<int>(success ? Engine::AnalyticsClient::ProgressionStatus::Complete
                                             : Engine::AnalyticsClient::ProgressionStatus::Fail));
    // Done after the report, so a win on level 5 is reported as 5, and before the delay, so the
    // next level is already chosen when onFinished runs.
    if (success && levelController) levelController->IncreaseLevel(false);
    // Captures copies and not this, so the call itself does not depend on the controller still
    // existing. onFinished runs before the finish event and the haptic.
    Engine::Tween::DelayedCall(delay, [success, onFinished] {
        if (onFinished) onFinished();
        EventManager::OnGameplayFinished(success);
        HapticManager::Haptic(success ? Engine::Haptics::Feedback::Success
                                      : Engine::Haptics::Feedback::Failure);
    });
}

void GameplayController::NextLevel() {
    if (cameraController) cameraController->ActivateStartCamera();
    if (levelController) levelController->PrepareNewLevel();
    GameManager* manager = GameManager::Instance();
    // The game manager's controller owns the counter to reset; this one stands in when there is no
    // manager or it has no controller set.
    GameplayController* current =
        manager && manager->gameplayController ? manager->gameplayController.Get() : this;
    if (current->mainCurrency) current->mainCurrency->SetCurrentAmount(0);
}

// Raises the flag directly instead of through StartGameplay, so a retry sends neither the start
// event nor a Start progression.
void GameplayController::RetryGameplay() {
    _isActive = true;
    NextLevel();
}

void GameplayController::SkipLevel() {
    if (levelController) levelController->IncreaseLevel(false);
    if (OnLevelSkipped) OnLevelSkipped();
}

// Raises the finish event itself, because FinishGameplay would advance the level and undo the step
// back.
void GameplayController::PrevLevel() {
    if (levelController) levelController->DecreaseLevel();
    EventManager::OnGameplayFinished(true);
    HapticManager::Haptic(Engine::Haptics::Feedback::Success);
}

void GameplayController::GotoLevel(int32_t value) {
    LevelSaveData::SetLevel(value);
    // Must follow the save, since the index is worked out from the saved level.
    if (levelController) levelController->CalculateCurrentLevelIndex();
    if (GameManager* manager = GameManager::Instance(); manager && manager->gameplayController)
        manager->gameplayController->FinishGameplay(true, 0);
}

void GameplayController::ShowLeaderboard(std::function<void()> onFinishcallback) {
    PlayerRankSystem* ranks = playerRankSystem.Get();
    if (!ranks) {
        if (onFinishcallback) onFinishcallback();
        return;
    }
    // The board's object may be inactive until now, so it is switched on before the climb starts.
    ranks->GetObject().SetActive(true);
    ranks->StartLeaderboard(std::move(onFinishcallback));
}

} // namespace Game

TR_COMPONENT(Game::GameplayController, "GameplayController")
