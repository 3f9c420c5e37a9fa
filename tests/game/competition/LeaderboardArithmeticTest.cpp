// The leaderboard's arithmetic: ranks and points of an update from their ranges and draws, the
// made-up score list of a climb (the worked example, the jitter draws), and the board kept in
// score order around the player at the start and the end of a climb for any layout.
#include "game/competition/LeaderboardScores.h"
#include "game/competition/PlayerRankSystem.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

using namespace Game;

namespace {

TEST(RankIncreaseTest, RangeSuccessAndDrawGiveTheTruncatedIncrease) {
    struct Case {
        Engine::Vec2Int range;
        float success, r;
        int32_t expected;
    } cases[] = {
        {{10, 30}, 1.0f, 1.0f, 30},  // the top of the range
        {{10, 30}, 0.2f, 0.8f, 13},  // trunc(10 + 3.2)
        {{10, 30}, 1.0f, 1.1f, 32},  // up to 10 % beyond the range's width
        {{10, 30}, 0.2f, 1.1f, 14},  // trunc(14.4)
        {{15, 40}, 0.6f, 0.95f, 29}, // trunc(29.25), the shipped range's mean
        {{5, 5}, 1.0f, 1.1f, 5},     // an empty range gives its low end
        {{0, 0}, 0.5f, 1.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerRankSystem::Increase(c.range, c.success, c.r), c.expected)
            << c.range.x << ".." << c.range.y << " x " << c.success << " x " << c.r;
}

TEST(RankIncreaseTest, ValuesBeyondTheIntegerRangeAreClampedNotUndefined) {
    EXPECT_EQ(PlayerRankSystem::Increase({0, 2000000000}, 1.0f, 1.1f), 2147483520);
    EXPECT_EQ(PlayerRankSystem::Increase({0, 10}, std::numeric_limits<float>::quiet_NaN(), 1.0f), 0);
}

// ---------------------------------------------------------------- the score list

LeaderboardScores::Input WorkedExample() {
    // 5 rows, the player on slot 1, a climb from rank 50 to 38, sp = 200, inc = 30, a = 12, b = 11.
    LeaderboardScores::Input in;
    in.rows = 5;
    in.playerIndex = 1;
    in.count = 12 + 5 - 1;
    in.startScore = 200 - 12;
    in.endScore = 200 + 30 + 11;
    in.playerStartScore = 200;
    in.playerEndScore = 230;
    return in;
}

TEST(ScoreListTest, TheWorkedExampleWithEveryJitterOne) {
    int draws = 0;
    std::vector<int32_t> list = LeaderboardScores::Build(WorkedExample(), [&](int32_t step) {
        EXPECT_EQ(step, 3) << "53 / 15";
        ++draws;
        return 1;
    });
    EXPECT_EQ(list, (std::vector<int32_t>{188, 189, 200, 201, 204, 207, 210, 213, 216, 219, 220, 223, 226,
                                          229, 229, 241}));
    // Pass 1: 2 jitters (the player's entry takes none); pass 2: 10; pass 3: 2 for each of 5.
    EXPECT_EQ(draws, 2 + 10 + 2 * 5);
    // Already in order: nothing to mend.
    std::vector<int32_t> mended = list;
    int32_t bottom = 150;
    LeaderboardScores::KeepInOrder(mended, WorkedExample(), bottom);
    EXPECT_EQ(mended, list);
    EXPECT_EQ(bottom, 150);
}

TEST(ScoreListTest, RandomJittersStayWithinTheirStepAndVanishBelowStepTwo) {
    Engine::Random::Seed(3);
    for (int i = 0; i < 200; ++i) {
        int32_t j = LeaderboardScores::RandomJitter(3);
        EXPECT_TRUE(j == 1 || j == 2) << j;
    }
    Engine::Random::Seed(5);
    const uint32_t next = Engine::Random::NextUInt();
    Engine::Random::Seed(5);
    for (int32_t step : {1, 0, -4})
        EXPECT_EQ(LeaderboardScores::RandomJitter(step), 0) << step;
    EXPECT_EQ(Engine::Random::NextUInt(), next) << "an empty range draws nothing";
}

TEST(ScoreListTest, AStillBoardHasRowsMinusOneEntriesAndTooFewRowsNone) {
    LeaderboardScores::Input in;
    in.rows = 7;
    in.playerIndex = 2;
    in.count = 6;
    in.startScore = 68;
    in.endScore = 112;
    in.playerStartScore = 80;
    in.playerEndScore = 100;
    std::vector<int32_t> list = LeaderboardScores::Build(in, [](int32_t) { return 1; });
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list.front(), 68);
    EXPECT_EQ(list.back(), 112);
    EXPECT_EQ(list[static_cast<size_t>(6 - 2 - 1)], 99) << "pass 3 writes just below the end score";
    in.rows = 2;
    in.count = 1;
    EXPECT_TRUE(LeaderboardScores::Build(in).empty());
}

// Scores shown from the top slot down: at the start (entries rows - 2 .. 0, then the bottom
// row's own) and at the end of a climb (entries N - 1 .. N - rows), with the player's score on
// its slot instead of the covered row's.
std::vector<int32_t> Window(const std::vector<int32_t>& list, int rows, int p, bool end, int32_t bottom,
                            int32_t player) {
    const int n = static_cast<int>(list.size());
    std::vector<int32_t> shown;
    for (int slot = 0; slot < rows; ++slot) {
        const int i = end ? n - 1 - slot : rows - 2 - slot;
        shown.push_back(slot == p ? player : i >= 0 ? list[static_cast<size_t>(i)] : bottom);
    }
    return shown;
}

TEST(ScoreListTest, EveryLayoutShowsTheBoardInScoreOrderAtTheStartAndTheEnd) {
    struct Layout {
        int rows, p;
    } layouts[] = {{5, 1}, {7, 2}, {7, 1}, {7, 0}, {6, 3}, {4, 3}, {3, 0}, {9, 2}};
    Engine::Random::Seed(11);
    for (const Layout& layout : layouts)
        for (int c : {0, 1, 2, 4, 5, 12, 40})
            for (int32_t inc : {0, 6, 45, 300})
                for (int32_t bottomScore : {0, 125, 100000}) {
                    SCOPED_TRACE(testing::Message() << layout.rows << " rows, p " << layout.p << ", c " << c
                                                    << ", inc " << inc << ", bottom " << bottomScore);
                    LeaderboardScores::Input in;
                    in.rows = layout.rows;
                    in.playerIndex = layout.p;
                    in.count = c + layout.rows - 1;
                    in.playerStartScore = 200;
                    in.playerEndScore = 200 + inc;
                    in.startScore = 200 - Engine::Random::Range(10, 15);
                    in.endScore = 200 + inc + Engine::Random::Range(10, 15);
                    std::vector<int32_t> list = LeaderboardScores::Build(in);
                    ASSERT_EQ(static_cast<int>(list.size()), in.count);
                    int32_t bottom = bottomScore;
                    LeaderboardScores::KeepInOrder(list, in, bottom);
                    for (bool end : {false, true}) {
                        // A still board (c = 0) never moves: its end is its start.
                        if (end && c == 0) continue;
                        std::vector<int32_t> shown = Window(list, layout.rows, layout.p, end, bottom,
                                                            end ? in.playerEndScore : in.playerStartScore);
                        EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend()))
                            << (end ? "end: " : "start: ") << testing::PrintToString(shown);
                    }
                }
}

} // namespace
