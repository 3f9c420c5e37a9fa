/*
 * Keeps the player's league index, raises it when the leaderboard reports a first place, and
 * paints the present icon and name. OnCreate reads the index from the preference store and listens
 * to three leaderboard events: one leads to IncreaseLeague, the other two only repaint. A rise is
 * written to the store before the league-up screen is asked to show it.
 */
#include "game/competition/LeagueSystem.h"

#include "game/competition/LeaderboardPanel.h"
#include "game/competition/LeagueUpPanel.h"
#include "platform/core/Log.h"
#include "platform/services/Localization.h"
#include "platform/services/PreferenceStore.h"

#include <algorithm>

namespace Game {

void LeagueSystem::LeagueData::Reflect(Engine::TypeBuilder<LeagueData>& t) {
    t.Field("leagueIcon", &LeagueData::leagueIcon).Field("leagueName", &LeagueData::leagueName);
}

void LeagueSystem::Reflect(Engine::TypeBuilder<LeagueSystem>& t) {
    t.Field("leaderboard", &LeagueSystem::leaderboard)
        .Field("leagueData", &LeagueSystem::leagueData)
        .Field("leagueUpPanel", &LeagueSystem::leagueUpPanel)
        .Field("leagueNameText", &LeagueSystem::leagueNameText)
        .Field("leagueIcon", &LeagueSystem::leagueIcon);
}

void LeagueSystem::OnCreate() {
    if (leaderboard) {
        // Remembers the panel subscribed to, so OnDestroy unsubscribes from that same one even if
        // the public `leaderboard` field has changed since.
        _subscribed = leaderboard;
        leaderboard->OnReachFirstPlace.Add(this, [this] { IncreaseLeague(); });
    }
    _currentLeague = Engine::PreferenceStore::Current().GetInt(LeagueKey, 0);
    if (!leagueUpPanel) Engine::Log::Error(GetObject().Path() + ": LeagueSystem.leagueUpPanel is not set");
    if (leagueData.empty())
        Engine::Log::Error(GetObject().Path() + ": LeagueSystem.leagueData has no leagues");
    else if (_currentLeague < 0 || _currentLeague >= static_cast<int32_t>(leagueData.size()))
        Engine::Log::Error("preferences: \"" + std::string(LeagueKey) +
                           "\" = " + std::to_string(_currentLeague) + " is not a league (0 .. " +
                           std::to_string(leagueData.size() - 1) + "); shown as the nearest one");
    Refresh();
    if (leaderboard) {
        leaderboard->OnPanelShown.Add(this, [this] { Refresh(); });
        leaderboard->OnBoardViewed.Add(this, [this] { Refresh(); });
    }
}

void LeagueSystem::OnDestroy() {
    if (!_subscribed) return;
    _subscribed->OnReachFirstPlace.Remove(this);
    _subscribed->OnPanelShown.Remove(this);
    _subscribed->OnBoardViewed.Remove(this);
}

int32_t LeagueSystem::ShownLeague() const {
    // With no leagues the inner max lifts the upper bound from -1 to 0, since std::clamp needs low
    // <= high. With five leagues a stored 9 reads as 4 and a stored -2 as 0.
    return std::clamp(_currentLeague, 0, std::max(0, static_cast<int32_t>(leagueData.size()) - 1));
}

const LeagueSystem::LeagueData* LeagueSystem::GetCurrentLeagueData() const {
    if (leagueData.empty()) return nullptr;
    return &leagueData[static_cast<size_t>(ShownLeague())];
}

std::string LeagueSystem::DisplayName(const LeagueData& league) {
    return Engine::Localization::Current().GetTranslation(league.leagueName, league.leagueName);
}

void LeagueSystem::Refresh() {
    SetIcon();
    SetName();
}

void LeagueSystem::SetIcon() {
    if (const LeagueData* league = GetCurrentLeagueData(); league && leagueIcon)
        leagueIcon->SetSprite(league->leagueIcon.asset);
}

void LeagueSystem::SetName() {
    if (const LeagueData* league = GetCurrentLeagueData(); league && leagueNameText)
        leagueNameText->SetText(DisplayName(*league));
}

void LeagueSystem::IncreaseLeague() {
    // Counts from the clamped index, so a rise also mends a stray value: with five leagues a
    // stored -2 becomes 1, while a stored 9 counts as the last league and is left alone.
    const int32_t next = ShownLeague() + 1;
    if (next >= static_cast<int32_t>(leagueData.size())) {
        // The last league: no screen; hiding it finishes the board at once.
        if (leagueUpPanel) leagueUpPanel->HidePanel(true);
        return;
    }
    _currentLeague = next;
    Engine::PreferenceStore::Current().SetInt(LeagueKey, next);
    ShowLeagueIncrease();
}

void LeagueSystem::ShowLeagueIncrease() {
    if (!leagueUpPanel) return;
    // IncreaseLeague has just set _currentLeague to a value from 1 to size - 1, so both this index
    // and the one before it exist.
    leagueUpPanel->UpgradeLeague(leagueData[static_cast<size_t>(_currentLeague - 1)],
                                 leagueData[static_cast<size_t>(_currentLeague)]);
}

} // namespace Game

TR_COMPONENT(Game::LeagueSystem, "LeagueSystem")
