// GameManager: the single top-level controller of the game scene. It owns the current
// GameState, changes it on request (through the fade when the change is one of the scene's fade
// pairs), gates the start of a level on a network check, holds the vibration and audio device
// settings, and at start-up initialises the analytics client and the social start-up.
#pragma once

#include "game/flow/GameSettings.h"
#include "game/flow/GameState.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/tween/Tween.h"

#include <functional>
#include <vector>

namespace Game {

class GameplayController;

class GameManager : public Engine::Component {
public:
    // The instance created last (empty once it is destroyed).
    static GameManager* Instance();

    Engine::Ref<GameplayController> gameplayController;
    std::vector<PanelTransition> fadeTransitionList;
    Engine::AssetRef<GameSettings> gameSettings;
    bool handActive = false;

    GameState CurrentGameState() const { return _currentGameState; }

    // The start request of the start button, the tap area and the no-connection retry button.
    void CheckConnectionAndStartGameplay();
    void StartGameplay();
    void RetryGameplay();
    void ReturnMenu();
    void OpenMenu();
    void ShowLoading();

    static bool IsVibrationEnabled();
    static void SetIsVibrationEnabled(bool enabled);
    static bool IsAudioEnabled();
    static void SetIsAudioEnabled(bool enabled);

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<GameManager>& t);

private:
    void ChangeCurrentGameState(GameState newGameState, std::function<void()> onCompleteCallBack = nullptr);
    bool CheckIsFade(GameState oldGameState, GameState newGameState) const;
    void HandleGameplayFinished(bool success);
    void StartSocialSdk();

    GameState _currentGameState = GameState::None;
    Engine::TweenHandle _connectionTween;
};

} // namespace Game
