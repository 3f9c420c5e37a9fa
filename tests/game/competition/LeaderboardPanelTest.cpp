// The leaderboard panel on the shipped screens: the board set up around the player (slot,
// ranks, scores), the climb's pauses and movements, where it ends (the continue button, or
// first place and the league-up screen), the still board of the first showing and of the show
// button, and the rules easy to miss.
#include "BoardFixture.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace Game;

namespace {

class LeaderboardPanelTest : public Testing::BoardTest {
protected:
    // The board on screen and its first still board done with, as after a first viewing.
    void ShowBoard() {
        panel->ShowPanel();
        ASSERT_TRUE(StepUntil([&] { return CloseShown() || leagueUp->IsShown(); }, 60 * 3));
    }
    // Times (seconds from the call) at which the player's shown rank changes during a climb.
    std::vector<double> RankChanges(const PlayerRankData& data, float dt, int* finishedCalls = nullptr) {
        std::vector<double> times;
        const double start = scene->GetTime().time;
        panel->StartLeaderboard(data, [finishedCalls] {
            if (finishedCalls) ++*finishedCalls;
        });
        int32_t rank = Player().rank;
        while (panel->IsClimbing()) {
            Step(1, dt);
            if (Player().rank != rank) {
                rank = Player().rank;
                times.push_back(scene->GetTime().time - start);
            }
        }
        return times;
    }
};

TEST_F(LeaderboardPanelTest, ThePlaceholderBoardIsInScoreOrderAndTheBoardHidesItself) {
    Build();
    EXPECT_FALSE(panel->GetObject().ActiveSelf());
    ASSERT_EQ(panel->Rows(), 7);
    for (int k = 1; k < panel->Rows(); ++k)
        EXPECT_GE(Row(k - 1).score, Row(k).score) << k;
    for (int k = 0; k < panel->Rows(); ++k)
        EXPECT_GE(Row(k).rank, 900);
}

TEST_F(LeaderboardPanelTest, AClimbSetsTheBoardUpAroundThePlayer) {
    Build();
    ShowBoard();
    Engine::Random::Seed(21);
    const std::vector<int32_t> points = panel->StartLeaderboard(PlayerRankData(100, 88, 500, 40));
    Step();
    const int rows = panel->Rows(), p = panel->playerIndex;
    EXPECT_EQ(p, 2);
    ASSERT_EQ(static_cast<int>(points.size()), 12 + rows - 1);
    EXPECT_LT(PlayerOffFromSlot(p), 0.5f) << "the player's row stands on its slot";
    EXPECT_EQ(Player().rank, 100);
    EXPECT_EQ(Player().score, 500) << "the count-up starts after 0.25 s";
    for (int j = 0; j <= rows - 2; ++j)
        EXPECT_EQ(Row(rows - 2 - j).score, points[static_cast<size_t>(j)]) << j;
    for (int k = 0; k < rows; ++k)
        EXPECT_EQ(Row(k).rank, 100 + k - p) << k;
    // The score counts up to sp + inc 0.25 s + 0.65 s after the start.
    Step(60 * 1);
    EXPECT_EQ(Player().score, 540);
}

TEST_F(LeaderboardPanelTest, ThePausesOfAClimbGrowAndTheLastFiveSlowDownSharply) {
    Build();
    ShowBoard();
    struct Case {
        int count;
        std::vector<double> pauses; // between rank changes, from the first
    } cases[] = {
        {3, {0.025, 0.075, 0.125}},
        {5, {0.025, 0.055, 0.175, 0.295, 0.415}},
        {20, {0.025, 0.0325, 0.04,  0.0475, 0.055, 0.0625, 0.07,  0.0775, 0.085, 0.0925,
              0.1,   0.1075, 0.115, 0.1225, 0.13,  0.1375, 0.145, 0.265,  0.385, 0.505}},
    };
    const float dt = 1.0f / 1000.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<double> times = RankChanges(PlayerRankData(300, 300 - c.count, 100, 10), dt);
        ASSERT_EQ(times.size(), c.pauses.size());
        double expected = LeaderboardPanel::StartDelay;
        for (size_t i = 0; i < times.size(); ++i) {
            expected += c.pauses[i];
            EXPECT_NEAR(times[i], expected, 3 * dt) << "step " << i;
        }
        EXPECT_TRUE(CloseShown());
        EXPECT_TRUE(panel->IsFinished());
    }
}

TEST_F(LeaderboardPanelTest, TheMovementsOfAClimbGrowAndTheLastStepsMoveLongest) {
    Build();
    ShowBoard();
    // The last step's movement runs to its end: the row it brings to slot 1 comes to rest its
    // duration after the step began (the step begins as the rank changes for the second last time).
    struct Case {
        int count;
        double lastMove;
    } cases[] = {{3, 0.05 + 2 * 0.1}, {5, 0.47}, {20, 0.05 + 16 * 0.015 + 3 * 0.12}};
    const float dt = 1.0f / 1000.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const double start = scene->GetTime().time;
        panel->StartLeaderboard(PlayerRankData(300, 300 - c.count, 100, 10));
        std::vector<double> changes;
        std::vector<std::pair<double, std::vector<Engine::Vec3>>> track;
        std::vector<LeaderboardItem*> rows;
        for (int k = 0; k < panel->Rows(); ++k)
            rows.push_back(&Row(k));
        int32_t rank = Player().rank;
        while (panel->IsClimbing()) {
            Step(1, dt);
            const double t = scene->GetTime().time - start;
            if (Player().rank != rank) rank = Player().rank, changes.push_back(t);
            std::vector<Engine::Vec3> at;
            for (LeaderboardItem* row : rows)
                at.push_back(row->GetObject().LocalPosition());
            track.emplace_back(t, std::move(at));
        }
        ASSERT_EQ(static_cast<int>(changes.size()), c.count);
        const size_t resting =
            static_cast<size_t>(std::find(rows.begin(), rows.end(), &Row(1)) - rows.begin());
        const Engine::Vec3 slot = panel->leaderboardItemData[1].position;
        double arrived = 0;
        for (const auto& [t, at] : track)
            if (glm::length(at[resting] - slot) > 0.001f) arrived = t + dt;
        EXPECT_NEAR(arrived, changes[changes.size() - 2] + c.lastMove, 4 * dt);
    }
}

TEST_F(LeaderboardPanelTest, TheFreeRunningScrollKeepsIdentitiesAndMakesScoresOnTheFly) {
    Build();
    ShowBoard();
    const int32_t rank = Player().rank;
    std::vector<std::string> names;
    for (int k = 0; k < panel->Rows(); ++k)
        names.push_back(Row(k).nameText->GetText());
    panel->MoveDownItemsRandomPoint(3, 0.1f, 0.2f);
    ASSERT_TRUE(StepUntil([&] { return !panel->IsClimbing(); }));
    Step(30);
    EXPECT_EQ(Player().rank, rank - 3);
    // The three bottom rows came round to the top, each with its own name, scored above the row
    // below it by 7 to 14.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Row(k).nameText->GetText(), names[static_cast<size_t>(panel->Rows() - 3 + k)]) << k;
        EXPECT_GE(Row(k).score - Row(k + 1).score, 7) << k;
        EXPECT_LE(Row(k).score - Row(k + 1).score, 14) << k;
    }
}

TEST_F(LeaderboardPanelTest, AClimbOfNoStepsWaitsThenChecksAndShowsTheStartScore) {
    Build();
    ShowBoard();
    const float dt = 1.0f / 1000.0f;
    const double start = scene->GetTime().time;
    panel->StartLeaderboard(PlayerRankData(40, 40, 300, 25));
    EXPECT_FALSE(CloseShown());
    ASSERT_TRUE(StepUntil([&] { return CloseShown(); }, 5000, dt));
    EXPECT_NEAR(scene->GetTime().time - start, 1.95, 3 * dt);
    EXPECT_EQ(Player().score, 300) << "no steps: the points gained are not counted up";
    EXPECT_EQ(Player().GetObject().LocalScale().x, 1.0f) << "no highlight";
}

TEST_F(LeaderboardPanelTest, RowsScrollPastThePlayerAndNearTheTopThePlayerMovesUp) {
    Build();
    ShowBoard();
    int finished = 0;
    // From rank 4 on slot 2: one scroll (4 - 2 = 2), then two moves up to slot 0 and rank 1.
    std::vector<double> times = RankChanges(PlayerRankData(4, 1, 100, 10), 1.0f / 60.0f, &finished);
    EXPECT_EQ(times.size(), 3u);
    EXPECT_EQ(panel->playerIndex, 0);
    EXPECT_EQ(Player().rank, 1);
    EXPECT_LT(PlayerOffFromSlot(0), 0.5f);
    EXPECT_EQ(Row(0).rank, 1) << "the top row carries rank 1, under the player";
    EXPECT_EQ(Row(1).rank, 2);
    EXPECT_FALSE(CloseShown()) << "first place never shows the close button by itself";
    EXPECT_FALSE(panel->IsFinished());
    EXPECT_TRUE(leagueUp->IsShown());
    EXPECT_EQ(finished, 0) << "the board finishes when the league-up screen hides";
}

TEST_F(LeaderboardPanelTest, RecycledRowsComeInAtTheTopWithBetterRanksAndTheListsScores) {
    Build();
    ShowBoard();
    Engine::Random::Seed(4);
    const std::vector<int32_t> points = panel->StartLeaderboard(PlayerRankData(60, 50, 1000, 30));
    ASSERT_TRUE(StepUntil([&] { return !panel->IsClimbing(); }));
    // After 10 scrolls, slot k holds entry N - 1 - k of the list, and ranks count from the top.
    const int n = static_cast<int>(points.size());
    for (int k = 0; k < panel->Rows(); ++k) {
        EXPECT_EQ(Row(k).score, points[static_cast<size_t>(n - 1 - k)]) << k;
        EXPECT_EQ(Row(k).rank, 48 + k) << k;
        const Engine::Vec3 slot = panel->leaderboardItemData[static_cast<size_t>(k)].position;
        EXPECT_LT(glm::length(Row(k).GetObject().LocalPosition() - slot), 0.5f) << k;
    }
    EXPECT_EQ(Player().rank, 50);
    EXPECT_EQ(Player().score, 1030);
    for (int k = 1; k < panel->Rows(); ++k)
        EXPECT_GE(Row(k - 1).score, Row(k).score) << k;
}

TEST_F(LeaderboardPanelTest, ANewClimbStopsTheStillBoardSoNoEndCheckComesMidClimb) {
    Build();
    // The first update after start-up: the show builds a still board, then the climb starts.
    ranks->UpdateLeaderboard(1.0f);
    ASSERT_GE(Player().rank - ranks->CurrentRank(), 30) << "a climb far longer than the still board's 1.95 s";
    int framesClimbing = 0;
    bool closeWhileClimbing = false;
    while (panel->IsClimbing()) {
        Step();
        ++framesClimbing;
        closeWhileClimbing =
            closeWhileClimbing || ((CloseShown() || panel->IsFinished()) && panel->IsClimbing());
    }
    EXPECT_GT(framesClimbing, 60 * 3);
    EXPECT_FALSE(closeWhileClimbing);
    EXPECT_TRUE(CloseShown());
    EXPECT_EQ(Player().rank, ranks->CurrentRank());
}

TEST_F(LeaderboardPanelTest, NearTheTopThePlayerStandsWhereTheTopSlotShowsRankOne) {
    Build();
    ShowBoard();
    // A climb that ends at rank 2 moved the player's row up to slot 1 ...
    RankChanges(PlayerRankData(8, 2, 100, 10), 1.0f / 60.0f);
    ASSERT_EQ(panel->playerIndex, 1);
    // ... and the next one starts from rank 2: on slot 1, below the rank 1 row, not on the slot
    // the scene gave (from there the row above would count down to rank 0).
    panel->StartLeaderboard(PlayerRankData(2, 1, 120, 10));
    EXPECT_EQ(panel->playerIndex, 1);
    EXPECT_EQ(Row(0).rank, 1);
    EXPECT_EQ(Row(1).rank, 2);
    EXPECT_LT(PlayerOffFromSlot(1), 0.5f);
}

TEST_F(LeaderboardPanelTest, ABoardWithTooFewRowsReportsAndNeverHoldsTheCaller) {
    Engine::LogCapture log(/*silence*/ true);
    Build([](Engine::SceneObject& copy) { PanelOf(copy).leaderboardItems.resize(2); });
    EXPECT_GE(log.Count(Engine::Log::Level::Error, "at least 3 rows"), 1);
    int finished = 0;
    panel->ShowPanel();
    EXPECT_TRUE(panel->StartLeaderboard(PlayerRankData(10, 5, 1, 1), [&] { ++finished; }).empty());
    EXPECT_EQ(finished, 1);
}

// ---------------------------------------------------------------- other layouts

TEST_F(LeaderboardPanelTest, FiveRowsWithThePlayerOnSlotOneClimbInScoreOrder) {
    Build([](Engine::SceneObject& copy) {
        LeaderboardPanel& p = PanelOf(copy);
        p.leaderboardItems.resize(5);
        p.leaderboardItemData.resize(5);
        p.playerIndex = 1;
    });
    ShowBoard();
    // From rank 3 on slot 1 the board scrolls once; from rank 2 the player moves up to slot 0.
    std::vector<double> times = RankChanges(PlayerRankData(3, 1, 200, 30), 1.0f / 60.0f);
    EXPECT_EQ(times.size(), 2u);
    EXPECT_EQ(panel->playerIndex, 0);
    EXPECT_LT(PlayerOffFromSlot(0), 0.5f);
    EXPECT_TRUE(leagueUp->IsShown());
}

} // namespace
