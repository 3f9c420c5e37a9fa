/*
 * Drives the game's state from start-up through menu, play and finish. Public requests end in
 * ChangeCurrentGameState, which stores the new state at once and then announces it, either
 * directly or when a fade reports that it is done. Work that must wait for the announcement, such
 * as loading the next level, travels along as a completion callback. Callbacks that may run late
 * hold a Ref and test it, because the component can be gone by then.
 */
#include "game/flow/GameManager.h"

#include "game/flow/EventManager.h"
#include "game/flow/GameplayController.h"
#include "game/flow/MenuReturnPrompts.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Statics.h"
#include "platform/services/Analytics.h"
#include "platform/services/AppInfo.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/SocialService.h"

namespace Game {

namespace {
Engine::Ref<GameManager> g_instance;
}
TR_STATIC_RESET([] { g_instance.Reset(); })

GameManager* GameManager::Instance() {
    return g_instance.Get();
}

void GameManager::Reflect(Engine::TypeBuilder<GameManager>& t) {
    t.Field("gameplayController", &GameManager::gameplayController)
        .Field("fadeTransitionList", &GameManager::fadeTransitionList)
        .Field("gameSettings", &GameManager::gameSettings)
        .Field("handActive", &GameManager::handActive);
}

// ---------------------------------------------------------------- device settings

bool GameManager::IsVibrationEnabled() {
    return PlayerPrefKeys::GetBool(PlayerPrefKeys::IsVibrationEnabled, true);
}

void GameManager::SetIsVibrationEnabled(bool enabled) {
    // Writes only when the value changes.
    if (IsVibrationEnabled() != enabled) PlayerPrefKeys::SetBool(PlayerPrefKeys::IsVibrationEnabled, enabled);
}

bool GameManager::IsAudioEnabled() {
    return PlayerPrefKeys::GetIsAudioEnabled();
}

void GameManager::SetIsAudioEnabled(bool enabled) {
    if (IsAudioEnabled() != enabled) PlayerPrefKeys::SetIsAudioEnabled(enabled);
}

// ---------------------------------------------------------------- lifecycle

void GameManager::OnCreate() {
    g_instance = Engine::Ref<GameManager>(this);
    GetScene().GetTime().targetFrameRate = 60;
    _currentGameState = GameState::None;
}

void GameManager::OnStart() {
    // Subscribed under this as the key, which OnDestroy uses to remove it.
    EventManager::GameplayFinished().Add(this, [this](bool success) { HandleGameplayFinished(success); });
    // OnCreate left the state at None, so Intro counts as a change and is announced.
    ChangeCurrentGameState(GameState::Intro);
    Engine::AnalyticsClient::Current().Initialize();
    StartSocialSdk();
}

void GameManager::OnDestroy() {
    EventManager::GameplayFinished().Remove(this);
    // Stops a pending connection check from outliving the component.
    _connectionTween.Kill();
}

void GameManager::StartSocialSdk() {
    auto& sdk = Engine::SocialService::Current();
    // An already initialised service, for instance after a scene reload, is only activated again.
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
        return;
    }
    Engine::Ref<GameManager> self(this);
    sdk.Initialize(
        [] {
            auto& s = Engine::SocialService::Current();
            if (s.IsInitialized()) {
                s.ActivateApp();
                Engine::Log::Info("Social start-up initialised");
            } else {
                Engine::Log::Info("Social start-up failed to initialise");
            }
        },
        [self](bool isGameShown) {
            // The game pauses behind the start-up's own screens.
            if (self) self->GetScene().GetTime().timeScale = isGameShown ? 1.0f : 0.0f;
        });
}

// ---------------------------------------------------------------- state changes

void GameManager::ChangeCurrentGameState(GameState newGameState, std::function<void()> onCompleteCallBack) {
    // Asking for the current state does nothing at all: onCompleteCallBack is not run either.
    if (newGameState == _currentGameState) return;
    GameState old = _currentGameState;
    // Set before any announcement, so CurrentGameState() already gives the new state while the
    // fade is still running.
    _currentGameState = newGameState;
    if (CheckIsFade(old, newGameState)) {
        Engine::Ref<GameManager> self(this);
        EventManager::OnGameStateFaded(newGameState, [self, old, onCompleteCallBack]() {
            // The state is read when the fade ends, not when it began. If A fades to B and the
            // state moves on to C meanwhile, this announces A to C. With the manager gone it
            // announces None.
            GameState current = self ? self->_currentGameState : GameState::None;
            EventManager::OnGameStateChanged(old, current);
            if (onCompleteCallBack) onCompleteCallBack();
        });
        return;
    }
    EventManager::OnGameStateChanged(old, newGameState);
    if (onCompleteCallBack) onCompleteCallBack();
}

// Pairs have a direction: listing Menu to Gameplay does not make Gameplay to Menu fade.
bool GameManager::CheckIsFade(GameState oldGameState, GameState newGameState) const {
    for (const PanelTransition& pair : fadeTransitionList)
        if (pair.oldState == oldGameState && pair.newState == newGameState) return true;
    return false;
}

void GameManager::HandleGameplayFinished(bool success) {
    ChangeCurrentGameState(success ? GameState::FinishSuccess : GameState::FinishFail);
}

void GameManager::CheckConnectionAndStartGameplay() {
    // A press of the retry button can arrive while a timed check is pending; dropping that one
    // keeps a single timer alive.
    _connectionTween.Kill();
    bool offline =
        Engine::AppInfo::Current().InternetReachability() == Engine::AppInfo::Reachability::NotReachable;
    // `--offline` forces the check on for its run, so the no-connection screen can be tried.
    const bool check =
        (gameSettings && gameSettings->checkInternetConnection) || Engine::AppInfo::IsForcedOffline();
    if (offline && check) {
        Engine::Ref<GameManager> self(this);
        // While the check keeps failing, this method calls itself again every 5 seconds. The state
        // change below then has an effect only the first time, as later rounds are already in
        // NoConnection.
        _connectionTween = Engine::Tween::DelayedCall(
            5.0f,
            [self] {
                if (self) self->CheckConnectionAndStartGameplay();
            },
            /*realTime*/ true);
        ChangeCurrentGameState(GameState::NoConnection);
        return;
    }
    // Regaining the network leads back to the menu, not into the level; a further start request is
    // needed. In states other than these two the request is ignored.
    if (_currentGameState == GameState::NoConnection) {
        ChangeCurrentGameState(GameState::Menu);
    } else if (_currentGameState == GameState::Menu) {
        // The level is started before the state changes, so listeners of the change run after
        // StartGameplay has returned.
        if (gameplayController) gameplayController->StartGameplay();
        ChangeCurrentGameState(GameState::Gameplay);
    }
}

// Starts without the network check and from whatever state is current.
void GameManager::StartGameplay() {
    if (gameplayController) gameplayController->StartGameplay();
    ChangeCurrentGameState(GameState::Gameplay);
}

void GameManager::RetryGameplay() {
    if (gameplayController) gameplayController->RetryGameplay();
    // The callback may run after a fade, so it carries its own Ref to the controller and does not
    // touch this.
    Engine::Ref<GameplayController> controller = gameplayController;
    ChangeCurrentGameState(GameState::Menu, [controller] {
        if (controller) controller->NextLevel();
    });
}

void GameManager::ReturnMenu() {
    Engine::Ref<GameplayController> controller = gameplayController;
    // Only a won level brings up the prompts of the menu return (the climb, the rating).
    const bool won = _currentGameState == GameState::FinishSuccess;
    ChangeCurrentGameState(GameState::Menu, [controller, won] {
        // The next level is set up before the prompts run. If the state is already Menu, neither
        // happens, because the callback is skipped.
        if (controller) controller->NextLevel();
        if (won) MenuReturnPrompts::Run();
    });
}

void GameManager::OpenMenu() {
    ReturnMenu();
}

void GameManager::ShowLoading() {
    ChangeCurrentGameState(GameState::Loading);
}

} // namespace Game

TR_COMPONENT(Game::GameManager, "GameManager")
