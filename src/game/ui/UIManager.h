// UIManager: maps the game state onto the screens. Exactly one state panel is shown at a time,
// the currency overlay only while a level is played, and state changes listed as fade pairs
// switch panels behind the full-screen cover, at full cover, after the state's listeners and
// completion callback ran (so a level rebuilt behind the cover is in place when the new panel
// shows). It also wires the menu's start button to the start request.
#pragma once

#include "game/flow/GameState.h"
#include "game/ui/FadePanel.h"
#include "game/ui/UIPanel.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Selectable.h"

#include <functional>
#include <vector>

namespace Game {

class GameManager;

class UIManager : public Engine::Component {
public:
    Engine::Ref<UIPanel> introPanel;
    Engine::Ref<UIPanel> loadingPanel;
    Engine::Ref<UIPanel> menuPanel;
    Engine::Ref<UIPanel> gameplayPanel;
    Engine::Ref<UIPanel> finishSuccessPanel;
    Engine::Ref<UIPanel> finishFailPanel;
    Engine::Ref<UIPanel> noConnectionPanel;
    Engine::Ref<UIPanel> currencyPanel;
    Engine::Ref<FadePanel> fadePanel;
    Engine::Ref<Engine::UI::Button> startBattle;
    // Until the first frame; from then on the state machine's own list is read, so both agree.
    std::vector<PanelTransition> fadeTransitionList;

    // The panel shown for a state (null for None or an unset panel).
    UIPanel* PanelFor(GameState state) const;
    // Whether the change is one of the fade pairs (the same test as the state machine's).
    bool CheckIsFade(GameState oldGameState, GameState newGameState) const;
    const std::vector<PanelTransition>& FadeTransitions() const;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<UIManager>& t);

private:
    void OnGameStateChanged(GameState oldGameState, GameState newGameState);
    void OnGameStateFaded(GameState newGameState, const std::function<void()>& onComplete);
    void StartBattle();
    void OpenNewPanel(GameState newGameState);
    void ShowPanel(UIPanel& panel);
    void HideAllPanels(bool forceHide);
    void CheckStateForCurrencyPanel(GameState oldGameState, GameState newGameState);

    std::vector<Engine::Ref<UIPanel>> _allPanels;
    Engine::Ref<GameManager> _gameManager; // whose fadeTransitionList is read after the start
    bool _started = false;
};

} // namespace Game
