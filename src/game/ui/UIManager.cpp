/*
 * Switches screens when the game state changes, along two paths. A change event updates the
 * currency overlay and, unless the two states are listed as a fade pair, opens the new panel at
 * once. The fade event closes the cover first, then runs the caller's callback, then opens the
 * panel. Both paths end in OpenNewPanel, which hides the listed panels before showing one.
 * Subscriptions are keyed by this object, and OnDestroy removes them by the same key.
 */
#include "game/ui/UIManager.h"

#include "game/flow/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/ui/ExtensionMethod.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace Game {

void UIManager::Reflect(Engine::TypeBuilder<UIManager>& t) {
    t.Field("introPanel", &UIManager::introPanel)
        .Field("loadingPanel", &UIManager::loadingPanel)
        .Field("menuPanel", &UIManager::menuPanel)
        .Field("gameplayPanel", &UIManager::gameplayPanel)
        .Field("finishSuccessPanel", &UIManager::finishSuccessPanel)
        .Field("finishFailPanel", &UIManager::finishFailPanel)
        .Field("noConnectionPanel", &UIManager::noConnectionPanel)
        .Field("currencyPanel", &UIManager::currencyPanel)
        .Field("fadePanel", &UIManager::fadePanel)
        .Field("startBattle", &UIManager::startBattle)
        .Field("fadeTransitionList", &UIManager::fadeTransitionList);
}

void UIManager::OnCreate() {
    // The intro panel joins this list only in OnStart, so hiding everything before then leaves it
    // alone.
    _allPanels = {loadingPanel,       menuPanel,       gameplayPanel,
                  finishSuccessPanel, finishFailPanel, noConnectionPanel};
    EventManager::GameStateChanged().Add(
        this, [this](GameState oldState, GameState newState) { OnGameStateChanged(oldState, newState); });
    EventManager::GameStateFaded().Add(this, [this](GameState newState, std::function<void()> onComplete) {
        OnGameStateFaded(newState, onComplete);
    });
    if (startBattle) ExtensionMethod::PlayButtonClickSound(*startBattle);
}

void UIManager::OnStart() {
    // Forced because a panel's shown flag starts false: one left active in the scene would
    // otherwise count as hidden and be skipped.
    HideAllPanels(true);
    // After the forced hide: the intro may already be on screen.
    _allPanels.push_back(introPanel);
    if (currencyPanel) currencyPanel->HidePanel(false);
    if (startBattle) startBattle->onClick.Add(this, [this] { StartBattle(); });
    _gameManager = Engine::Ref<GameManager>(GameManager::Instance());
    if (_gameManager) fadeTransitionList = _gameManager->fadeTransitionList;
    _started = true;
}

void UIManager::OnDestroy() {
    EventManager::GameStateChanged().Remove(this);
    EventManager::GameStateFaded().Remove(this);
    if (startBattle) startBattle->onClick.Remove(this);
}

const std::vector<PanelTransition>& UIManager::FadeTransitions() const {
    if (_started && _gameManager) return _gameManager->fadeTransitionList;
    return fadeTransitionList;
}

// Direction counts: a listed Menu to Gameplay pair does not make Gameplay to Menu a fade.
bool UIManager::CheckIsFade(GameState oldGameState, GameState newGameState) const {
    for (const PanelTransition& pair : FadeTransitions())
        if (pair.oldState == oldGameState && pair.newState == newGameState) return true;
    return false;
}

UIPanel* UIManager::PanelFor(GameState state) const {
    switch (state) {
    case GameState::Loading:
        return loadingPanel.Get();
    case GameState::Menu:
        return menuPanel.Get();
    case GameState::Gameplay:
        return gameplayPanel.Get();
    case GameState::FinishSuccess:
        return finishSuccessPanel.Get();
    case GameState::FinishFail:
        return finishFailPanel.Get();
    case GameState::NoConnection:
        return noConnectionPanel.Get();
    case GameState::Intro:
        return introPanel.Get();
    case GameState::None:
        return nullptr;
    }
    return nullptr;
}

void UIManager::OnGameStateChanged(GameState oldGameState, GameState newGameState) {
    // Runs ahead of the fade test, so the overlay changes for fade pairs too and does not wait for
    // the cover.
    CheckStateForCurrencyPanel(oldGameState, newGameState);
    // A fade pair opens its panel at full cover (OnGameStateFaded).
    if (!CheckIsFade(oldGameState, newGameState)) OpenNewPanel(newGameState);
}

void UIManager::OnGameStateFaded(GameState newGameState, const std::function<void()>& onComplete) {
    // The cover may close after this component is gone, so the callback holds a Ref and tests it
    // before opening a panel; onComplete runs either way.
    Engine::Ref<UIManager> self(this);
    auto closed = [self, newGameState, onComplete] {
        if (onComplete) onComplete();
        if (self) self->OpenNewPanel(newGameState);
    };
    if (!fadePanel) {
        // No cover in the scene: change at once rather than never.
        Engine::Log::Error(GetObject().Path() + ": UIManager.fadePanel is not set; changing to " +
                           Engine::EnumToString(newGameState) + " without a fade");
        closed();
        return;
    }
    fadePanel->PlayFadeAnimation(closed, nullptr);
}

void UIManager::StartBattle() {
    if (GameManager* manager = GameManager::Instance()) manager->CheckConnectionAndStartGameplay();
}

void UIManager::OpenNewPanel(GameState newGameState) {
    if (UIPanel* panel = PanelFor(newGameState))
        ShowPanel(*panel);
    else
        HideAllPanels(false);
}

void UIManager::ShowPanel(UIPanel& panel) {
    // Hiding runs hooks and listeners that may destroy the target, so it is held as a Ref and
    // tested again before use. A target that is already shown is hidden and shown again, firing
    // both events.
    Engine::Ref<UIPanel> target(&panel);
    HideAllPanels(false);
    if (!target) return;
    target->GetObject().SetActive(true);
    target->ShowPanel();
}

void UIManager::HideAllPanels(bool forceHide) {
    // A copy: a hide hook may show or hide other panels.
    const auto panels = _allPanels;
    // The flag is read when each panel's turn comes, so one that an earlier hook already hid is
    // not hidden twice unless forced.
    for (const auto& panel : panels)
        if (panel && (panel->IsShown() || forceHide)) panel->HidePanel(false);
}

void UIManager::CheckStateForCurrencyPanel(GameState, GameState newGameState) {
    // The overlay is not put in _allPanels, so opening a panel leaves it alone and this method has
    // to hide it when a level ends.
    if (!currencyPanel) return;
    if (newGameState == GameState::Gameplay)
        currencyPanel->ShowPanel();
    else
        currencyPanel->HidePanel(true);
}

} // namespace Game

TR_COMPONENT(Game::UIManager, "UIManager")
