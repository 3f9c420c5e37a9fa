// LeaderboardPanel: a window onto the simulated leaderboard: a fixed number of rows of made-up
// players (LeaderboardItem) around the player's own row, every score and name around the player
// invented when the board is shown, so that the player is seen to climb through a crowd.
//
// Geometry: slot k is `leaderboardItemData[k].position` in the local space of `content`; rows
// are children of `content` placed by local position; the player's row stands, in world space,
// on slot `playerIndex` over the row that lies there, which carries the player's rank. Slot 0 is
// the top. The board needs at least three rows and one slot per row.
//
// A climb (StartLeaderboard, from PlayerRankSystem) sets the board up around the player and runs
// the climb routine: the player's row stays while the other rows slide down past it, one slot a
// step, the bottom row coming back in at the top with a new identity, a better rank and the next
// score of the climb's list; once rank 1 is in the top slot the player's row moves up instead.
// Steps start fast and slow down, the last five sharply. At the end the board can be left with
// the continue button, or, at rank 1, first place is reported (OnReachFirstPlace) and the
// league-up screen ends the board when it hides. A new climb stops a climb still running.
//
// The show button opens the board for viewing (no climb, no shown notice: OnBoardViewed
// instead); the first showing of either kind builds a still board around the stored rank.
#pragma once

#include "game/competition/LeaderboardItem.h"
#include "game/competition/PlayerRankSystem.h"
#include "game/ui/UIPanel.h"
#include "platform/core/Event.h"
#include "platform/tween/Routine.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Game {

class LeagueUpPanel;

// One slot of the board.
struct LeaderboardItemData {
    int32_t index = 0;
    Engine::Vec3 position{0.0f}; // in the content's local space

    LeaderboardItemData() = default;
    LeaderboardItemData(int32_t index, Engine::Vec3 position) : index(index), position(position) {}
    static void Reflect(Engine::TypeBuilder<LeaderboardItemData>& t);
};

class LeaderboardPanel : public UIPanel {
public:
    // Timing of a climb (seconds).
    static constexpr float StepInterval = 0.1f;
    static constexpr float MoveDuration = 0.2f;
    static constexpr float StartDelay = 0.95f;
    static constexpr float ScoreCountDuration = 0.65f;
    static constexpr float RecycleDistance = 160.0f; // the drop and entry of a recycled row
    static constexpr float FreeScrollDistance = 200.0f;

    Engine::Event<> OnReachFirstPlace;
    // The show button opened the board for viewing.
    Engine::Event<> OnBoardViewed;

    Engine::Ref<PlayerRankSystem> playerRankSystem;
    Engine::Ref<LeagueUpPanel> leagueUpPanel;
    Engine::Ref<Engine::UI::RectTransform> content;
    Engine::Ref<LeaderboardItem> player;
    // The other players' rows in slot order (index 0 the top slot); rows are recycled.
    std::vector<Engine::Ref<LeaderboardItem>> leaderboardItems;
    std::vector<LeaderboardItemData> leaderboardItemData;
    Engine::Ref<Engine::UI::Button> continueButton;
    Engine::Ref<Engine::UI::Button> showButton;
    // Shown only while the board may be left.
    Engine::Ref<Engine::SceneObject> closeButton;
    Engine::Ref<Engine::UI::Button> customizationButton;
    Engine::Ref<Engine::SceneObject> customizationPanel;
    int32_t playerIndex = 1;
    // The completion of the running climb.
    std::function<void()> OnComplete;

    // Sets up a climb around the player and starts it; returns the climb's score list.
    std::vector<int32_t> StartLeaderboard(const PlayerRankData& data,
                                          std::function<void()> onFinishCallback = nullptr);
    // A still board around the player (a climb of no steps).
    void CreateLeaderboard(int32_t playerRank, int32_t playerScore);
    // Takes `row` out of the list, inserts it at `index` and places every row on its slot.
    void MovePlayer(int index, LeaderboardItem& row);

    // A free-running scroll with scores made on the fly (nothing in the game starts it).
    void MoveDownItemsRandomPoint(int count, float interval, float moveDuration);
    void MoveDownItemsRandomPoint(float duration);

    int Rows() const { return static_cast<int>(leaderboardItems.size()); }
    bool IsFinished() const { return _isFinished; }
    bool IsInit() const { return _isInit; }
    bool IsClimbing() const { return _climb.IsRunning(); }
    // Slot `index` in world space.
    Engine::Vec3 SlotWorldPosition(int index) const;
    // Leaves the board as a player would: the league-up screen's continue once it is shown, or
    // the continue button once the board is finished; false when neither can be pressed yet.
    bool Leave();

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<LeaderboardPanel>& t);

protected:
    void OnShowPanel() override;

private:
    struct Climb;

    bool HasBoard() const;
    void MakePlaceholderBoard();
    void PlaceRows();
    void KeepNameUnique(LeaderboardItem& row);
    void GetPositions();
    void SetPlayerPosition(int index);
    void SetPlayerPosition(int index, float time);
    void MoveDownItems(const std::vector<int32_t>& pointList, int iteration, float duration);
    // Moves every row but the last one slot down and sends the bottom row round to the top;
    // `onPlaced` runs when it is placed above the top slot.
    void ScrollRows(float duration, float distance, std::function<void(LeaderboardItem&)> onPlaced);
    void StartClimb(int count, std::vector<int32_t> pointList, float interval, float moveDuration,
                    float delay, std::function<void()> onComplete);
    Engine::Wait ClimbStep(Climb& climb);
    void CheckRank();
    void StopClimb();
    void FinishLeaderboard();
    void ViewBoard();

    Engine::Vec2Int _increase{7, 15};
    int32_t _defaultPlayerIndex = 1;
    bool _isFinished = false;
    bool _isInit = false;
    Engine::RoutineHandle _climb;
    Engine::TweenHandle _playerMove;
    Engine::Ref<LeagueUpPanel> _subscribedLeagueUp;
    // Recycled rows still dropping off the bottom, each with its drop tween.
    std::vector<std::pair<Engine::Ref<LeaderboardItem>, Engine::TweenHandle>> _drops;
};

} // namespace Game
