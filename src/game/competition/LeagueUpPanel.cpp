/*
 * Runs the league-up screen: it starts hidden, UpgradeLeague fills in both leagues and plays the
 * animation, and a press of the continue button hides it again. The button is switched off at each
 * showing and brought back by a delayed call held in `_unlock`, which OnDestroy kills.
 */
#include "game/competition/LeagueUpPanel.h"

#include "game/ui/ExtensionMethod.h"

namespace Game {

void LeagueUpPanel::Reflect(Engine::TypeBuilder<LeagueUpPanel>& t) {
    t.Base<UIPanel>()
        .Field("oldLeagueIcon", &LeagueUpPanel::oldLeagueIcon)
        .Field("newLeagueIcon", &LeagueUpPanel::newLeagueIcon)
        .Field("oldLeagueName", &LeagueUpPanel::oldLeagueName)
        .Field("newLeagueName", &LeagueUpPanel::newLeagueName)
        .Field("animator", &LeagueUpPanel::animator)
        .Field("continueButton", &LeagueUpPanel::continueButton);
}

void LeagueUpPanel::OnCreate() {
    HidePanel(true);
    if (continueButton) {
        continueButton->onClick.Add(this, [this] { HidePanel(true); });
        ExtensionMethod::PlayButtonClickSound(*continueButton);
    }
}

void LeagueUpPanel::OnDestroy() {
    _unlock.Kill();
    if (continueButton) continueButton->onClick.Remove(this);
}

void LeagueUpPanel::UpgradeLeague(const LeagueSystem::LeagueData& oldLeague,
                                  const LeagueSystem::LeagueData& newLeague) {
    ShowPanel();
    if (oldLeagueIcon) oldLeagueIcon->SetSprite(oldLeague.leagueIcon.asset);
    if (oldLeagueName) oldLeagueName->SetText(LeagueSystem::DisplayName(oldLeague));
    if (newLeagueIcon) newLeagueIcon->SetSprite(newLeague.leagueIcon.asset);
    if (newLeagueName) newLeagueName->SetText(LeagueSystem::DisplayName(newLeague));
    if (continueButton) {
        continueButton->GetObject().SetActive(false);
        Engine::Ref<Engine::UI::Button> button = continueButton;
        // A timer left from an earlier showing is dropped first. With calls at 0 s and 0.3 s, the
        // old one would bring the button back at 0.5 s, only 0.2 s into the second showing.
        _unlock.Kill();
        _unlock = Engine::Tween::DelayedCall(
                      ContinueLock,
                      [button] {
                          if (button) button->GetObject().SetActive(true);
                      },
                      /*realTime*/ true)
                      .SetTarget(*this);
    }
    if (animator) animator->Play("LeagueUp", 0, 0);
}

bool LeagueUpPanel::CanContinue() const {
    // False during the lock, because UpgradeLeague keeps the button's object inactive until the
    // delayed call runs.
    return IsShown() && continueButton && continueButton->GetObject().ActiveInHierarchy() &&
           continueButton->IsInteractable();
}

} // namespace Game

TR_COMPONENT(Game::LeagueUpPanel, "LeagueUpPanel")
