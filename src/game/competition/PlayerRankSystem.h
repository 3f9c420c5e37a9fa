// PlayerRankSystem: the player's place on the simulated leaderboard, kept under "PlayerRank"
// and "PlayerScore". An update draws how many ranks the player climbs and how many points are
// gained, stores the results at once (before any animation) and hands them to the leaderboard
// panel, which animates the climb. When the climb reaches first place the panel says so and the
// rank goes back to the start rank (the score stays).
//
// Updates are started by GameplayController::ShowLeaderboard; the random draws are made in the
// order success rate, ranks, points.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

#include <cstdint>
#include <functional>

namespace Game {

class BottomMenuController;
class LeaderboardPanel;

// The four numbers of one climb, handed to the leaderboard panel.
struct PlayerRankData {
    int32_t startRank = 0;
    int32_t endRank = 0;
    int32_t startPoint = 0;
    int32_t scoreIncrease = 0;

    PlayerRankData() = default;
    PlayerRankData(int32_t startRank, int32_t endRank, int32_t startPoint, int32_t scoreIncrease)
        : startRank(startRank), endRank(endRank), startPoint(startPoint), scoreIncrease(scoreIncrease) {}
    bool operator==(const PlayerRankData&) const = default;
};

class PlayerRankSystem : public Engine::Component {
public:
    static constexpr const char* RankKey = "PlayerRank";
    static constexpr const char* ScoreKey = "PlayerScore";
    static constexpr int32_t DefaultScore = 50;

    Engine::Ref<LeaderboardPanel> leaderboardPanel;
    Engine::Ref<BottomMenuController> bottomMenuController; // kept for the menu bar; unused here
    int32_t playerStartRank = 500;
    Engine::Vec2Int scoreIncrease{20, 60}; // points gained per update (low, high)
    Engine::Vec2Int rankIncrease{15, 40};  // ranks climbed per update (low, high)

    int32_t CurrentRank() const { return _currentRank; }
    int32_t PlayerScore() const { return _playerScore; }

    // Reads the stored rank and score again.
    void Init();
    // One update with a success rate drawn from 0.2 .. 1.0.
    void StartLeaderboard(std::function<void()> onFinishCallback = nullptr);
    // Shows the panel, draws the climb, stores it and starts the panel's climb.
    void UpdateLeaderboard(float successRate, std::function<void()> onFinishCallback = nullptr);
    // Tries the board out: an update without a completion.
    void Test(float successRate);
    // Stores "PlayerRank"; the rank in use stays.
    void SetRank(int32_t rank);

    // low + r x ((high - low) x successRate) in single precision, truncated toward zero.
    static int32_t Increase(Engine::Vec2Int range, float successRate, float r);
    // The stored values, or their defaults.
    int32_t StoredRank() const;
    static int32_t StoredScore();

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<PlayerRankSystem>& t);

private:
    void ResetRank();

    int32_t _currentRank = 0;
    int32_t _playerScore = 0;
    Engine::Ref<LeaderboardPanel> _subscribed; // whose first-place news ResetRank hears
};

} // namespace Game
