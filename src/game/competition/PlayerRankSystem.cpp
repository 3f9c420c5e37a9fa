/*
 * Simulates the player's progress on the leaderboard: it draws a climb in ranks and a gain in
 * points, stores the outcome and passes the numbers to the panel to animate. Rank and score live
 * both in the preference store and in two fields; Init copies store to fields, and
 * UpdateLeaderboard works from the fields and writes both. A first place reported by the panel
 * leads to ResetRank.
 */
#include "game/competition/PlayerRankSystem.h"

#include "game/competition/LeaderboardPanel.h"
#include "game/retention/BottomMenuController.h"
#include "platform/core/Random.h"
#include "platform/services/PreferenceStore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Game {

void PlayerRankSystem::Reflect(Engine::TypeBuilder<PlayerRankSystem>& t) {
    t.Field("leaderboardPanel", &PlayerRankSystem::leaderboardPanel)
        .Field("bottomMenuController", &PlayerRankSystem::bottomMenuController)
        .Field("playerStartRank", &PlayerRankSystem::playerStartRank)
        .Field("scoreIncrease", &PlayerRankSystem::scoreIncrease)
        .Field("rankIncrease", &PlayerRankSystem::rankIncrease);
}

int32_t PlayerRankSystem::StoredRank() const {
    return Engine::PreferenceStore::Current().GetInt(RankKey, playerStartRank);
}

int32_t PlayerRankSystem::StoredScore() {
    return Engine::PreferenceStore::Current().GetInt(ScoreKey, DefaultScore);
}

void PlayerRankSystem::OnCreate() {
    Init();
    if (leaderboardPanel) {
        leaderboardPanel->OnReachFirstPlace.Add(this, [this] { ResetRank(); });
        _subscribed = leaderboardPanel;
    }
}

void PlayerRankSystem::OnDestroy() {
    if (_subscribed) _subscribed->OnReachFirstPlace.Remove(this);
}

void PlayerRankSystem::Init() {
    _currentRank = StoredRank();
    _playerScore = StoredScore();
}

int32_t PlayerRankSystem::Increase(Engine::Vec2Int range, float successRate, float r) {
    const float low = static_cast<float>(range.x);
    // successRate scales the spread above `low` and r then varies it, so the result can pass the
    // upper value: 15 .. 40 with a rate of 1 and r of 1.1 gives 42.5, cut to 42.
    const float value = low + r * ((static_cast<float>(range.y) - low) * successRate);
    // NaN would pass through the clamp below, and converting it to an integer is undefined.
    if (!std::isfinite(value)) return 0;
    // Within the 32-bit range before the conversion, which is undefined outside it.
    const float limit = 2147483520.0f; // the largest float below 2^31
    return static_cast<int32_t>(std::trunc(std::clamp(value, -limit, limit)));
}

void PlayerRankSystem::StartLeaderboard(std::function<void()> onFinishCallback) {
    UpdateLeaderboard(Engine::Random::Range(0.2f, 1.0f), std::move(onFinishCallback));
}

void PlayerRankSystem::UpdateLeaderboard(float successRate, std::function<void()> onFinishCallback) {
    if (!leaderboardPanel) {
        // Without a panel nothing is drawn or stored, but the caller is still told to go on.
        if (onFinishCallback) onFinishCallback();
        return;
    }
    leaderboardPanel->ShowPanel();
    const float r1 = Engine::Random::Range(0.8f, 1.1f);
    // The rank only ever moves toward 1 in an update.
    const int32_t ranksClimbed = std::max(0, Increase(rankIncrease, successRate, r1));
    const float r2 = Engine::Random::Range(0.8f, 1.1f);
    const int32_t pointsGained = Increase(scoreIncrease, successRate, r2);
    const int32_t newRank = static_cast<int32_t>(std::max<int64_t>(1, int64_t{_currentRank} - ranksClimbed));
    const int32_t newScore = static_cast<int32_t>(std::clamp<int64_t>(int64_t{_playerScore} + pointsGained,
                                                                      std::numeric_limits<int32_t>::min(),
                                                                      std::numeric_limits<int32_t>::max()));
    auto& store = Engine::PreferenceStore::Current();
    store.SetInt(RankKey, newRank);
    store.SetInt(ScoreKey, newScore);
    // Built before the two fields are overwritten, because it carries the old rank and score.
    const PlayerRankData data(_currentRank, newRank, _playerScore, pointsGained);
    // Set before the climb starts: when the panel reports first place, ResetRank must have the
    // last word, and an assignment after that would undo it.
    _currentRank = newRank;
    _playerScore = newScore;
    leaderboardPanel->StartLeaderboard(data, std::move(onFinishCallback));
}

void PlayerRankSystem::Test(float successRate) {
    UpdateLeaderboard(successRate);
}

void PlayerRankSystem::SetRank(int32_t rank) {
    // The next update counts from _currentRank and writes over this value, unless Init has run in
    // between.
    Engine::PreferenceStore::Current().SetInt(RankKey, rank);
}

void PlayerRankSystem::ResetRank() {
    _currentRank = playerStartRank;
    Engine::PreferenceStore::Current().SetInt(RankKey, playerStartRank);
}

} // namespace Game

TR_COMPONENT(Game::PlayerRankSystem, "PlayerRankSystem")
