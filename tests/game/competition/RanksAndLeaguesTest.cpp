// Rank progression and leagues on the shipped screens: what an update stores and when, first
// place (the rank back to the start, the league up by exactly one, the league-up screen and its
// locked continue button), the last league, a stored rank of 1, the viewing path, bad stored
// leagues, and how many won levels the shipped ranges take to reach first place.
#include "BoardFixture.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/ui/Text.h"

#include <numeric>

using namespace Game;

namespace {

class RanksAndLeaguesTest : public Testing::BoardTest {
protected:
    int32_t StoredLeague() const { return prefs->GetInt(LeagueSystem::LeagueKey, 0); }
    std::string LeagueShown() const { return leagues->leagueNameText->GetText(); }
    // One update, then frames until the board is left or waits at the league-up screen.
    void Climb(float success = 0.6f) {
        finished = 0;
        ranks->UpdateLeaderboard(success, [this] { ++finished; });
        ASSERT_TRUE(StepUntil([&] { return !panel->IsClimbing(); }));
    }
    int finished = 0;
};

TEST_F(RanksAndLeaguesTest, ANewPlayerStartsAtTheStartRankWithFiftyPointsInTheFirstLeague) {
    Build();
    EXPECT_EQ(ranks->CurrentRank(), ranks->playerStartRank);
    EXPECT_EQ(ranks->PlayerScore(), 50);
    EXPECT_EQ(leagues->CurrentLeague(), 0);
    EXPECT_EQ(LeagueShown(), "Bronze League");
    ASSERT_GE(leagues->leagueData.size(), 6u);
}

TEST_F(RanksAndLeaguesTest, AnUpdateStoresRankAndScoreBeforeAnyAnimation) {
    Build();
    ranks->UpdateLeaderboard(1.0f, nullptr);
    const int32_t climbed = ranks->playerStartRank - ranks->CurrentRank();
    EXPECT_GE(climbed, 15);
    EXPECT_LE(climbed, 42);
    EXPECT_EQ(prefs->GetInt(PlayerRankSystem::RankKey, -1), ranks->CurrentRank());
    EXPECT_EQ(prefs->GetInt(PlayerRankSystem::ScoreKey, -1), ranks->PlayerScore());
    EXPECT_GT(ranks->PlayerScore(), 50);
    EXPECT_EQ(Player().rank, ranks->playerStartRank) << "the board has not moved yet";
}

TEST_F(RanksAndLeaguesTest, FirstPlaceResetsTheRankRaisesTheLeagueOnceAndTheScreenEndsTheBoard) {
    prefs->SetInt(PlayerRankSystem::RankKey, 5);
    prefs->SetInt(PlayerRankSystem::ScoreKey, 700);
    Build();
    int steps = 0;
    int32_t rank = 5;
    finished = 0;
    ranks->UpdateLeaderboard(0.5f, [this] { ++finished; });
    EXPECT_EQ(prefs->GetInt(PlayerRankSystem::RankKey, -1), 1) << "never below 1";
    while (panel->IsClimbing()) {
        Step();
        if (Player().rank != rank) ++steps, rank = Player().rank;
    }
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(ranks->CurrentRank(), ranks->playerStartRank);
    EXPECT_EQ(prefs->GetInt(PlayerRankSystem::RankKey, -1), ranks->playerStartRank);
    EXPECT_GT(prefs->GetInt(PlayerRankSystem::ScoreKey, -1), 700) << "the score is kept";
    EXPECT_EQ(StoredLeague(), 1);
    ASSERT_TRUE(leagueUp->IsShown());
    EXPECT_EQ(leagueUp->oldLeagueName->GetText(), "Bronze League");
    EXPECT_EQ(leagueUp->newLeagueName->GetText(), "Silver League");
    EXPECT_FALSE(CloseShown());

    // The continue button appears after 0.5 s of real time, also with game time stopped.
    scene->GetTime().timeScale = 0;
    EXPECT_FALSE(panel->Leave());
    Step(24); // 0.4 s
    EXPECT_FALSE(leagueUp->CanContinue());
    Step(8);
    ASSERT_TRUE(leagueUp->CanContinue());
    scene->GetTime().timeScale = 1;
    EXPECT_EQ(finished, 0);
    leagueUp->continueButton->Press();
    EXPECT_FALSE(leagueUp->IsShown());
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(panel->GetObject().ActiveSelf());
    EXPECT_EQ(StoredLeague(), 1) << "exactly once";

    // The next climb starts from the start rank in the new league.
    Climb();
    EXPECT_EQ(LeagueShown(), "Silver League");
    EXPECT_LT(ranks->CurrentRank(), ranks->playerStartRank);
    EXPECT_TRUE(CloseShown());
    EXPECT_TRUE(panel->Leave());
    EXPECT_EQ(finished, 1);
}

TEST_F(RanksAndLeaguesTest, InTheLastLeagueFirstPlaceShowsNoScreenAndTheBoardStillFinishes) {
    prefs->SetInt(LeagueSystem::LeagueKey, 6);
    prefs->SetInt(PlayerRankSystem::RankKey, 3);
    Build();
    ASSERT_EQ(leagues->leagueData.size(), 7u);
    Climb();
    EXPECT_FALSE(leagueUp->IsShown());
    EXPECT_EQ(finished, 1) << "the return to the menu must not hang";
    EXPECT_FALSE(panel->GetObject().ActiveSelf());
    EXPECT_EQ(StoredLeague(), 6);
    EXPECT_EQ(ranks->CurrentRank(), ranks->playerStartRank);
}

TEST_F(RanksAndLeaguesTest, AStoredRankOfOneRaisesTheLeagueExactlyOnce) {
    // The game was closed mid-climb, after rank 1 was stored and before first place was shown.
    prefs->SetInt(PlayerRankSystem::RankKey, 1);
    Build();
    int firstPlaces = 0;
    panel->OnReachFirstPlace.Add(this, [&] { ++firstPlaces; });
    Climb();
    Step(60 * 3);
    EXPECT_EQ(firstPlaces, 1);
    EXPECT_EQ(StoredLeague(), 1);
    EXPECT_EQ(ranks->CurrentRank(), ranks->playerStartRank);
    ASSERT_TRUE(StepUntil([&] { return panel->Leave(); }));
    EXPECT_EQ(finished, 1);
    panel->OnReachFirstPlace.Remove(this);
}

TEST_F(RanksAndLeaguesTest, TheShowButtonOpensAStillBoardAndRefreshesTheLeague) {
    Build();
    prefs->SetInt(LeagueSystem::LeagueKey, 3); // as if raised elsewhere
    leagues->OnCreate();                       // read again
    leagues->leagueNameText->SetText("stale");
    panel->showButton->Press();
    EXPECT_TRUE(panel->GetObject().ActiveSelf());
    EXPECT_EQ(LeagueShown(), "Platinum League");
    EXPECT_TRUE(CloseShown());
    EXPECT_TRUE(panel->IsFinished());
    EXPECT_EQ(Player().rank, ranks->playerStartRank);
    EXPECT_TRUE(panel->Leave());
    EXPECT_FALSE(panel->GetObject().ActiveSelf());
}

TEST_F(RanksAndLeaguesTest, ViewingAtRankOneReportsFirstPlaceOnceAndShowsTheNewRankNextTime) {
    prefs->SetInt(PlayerRankSystem::RankKey, 1);
    Build();
    panel->showButton->Press();
    Step(60 * 2);
    EXPECT_EQ(StoredLeague(), 1);
    ASSERT_TRUE(StepUntil([&] { return panel->Leave(); }));
    EXPECT_FALSE(panel->GetObject().ActiveSelf());
    // The board left at rank 1 is not what the player sees next: the rank went back.
    panel->showButton->Press();
    EXPECT_EQ(Player().rank, ranks->playerStartRank);
    Step(60 * 3);
    EXPECT_EQ(StoredLeague(), 1);
}

TEST_F(RanksAndLeaguesTest, AStoredLeagueOutsideTheLeaguesIsReportedShownAsTheNearestAndKept) {
    prefs->SetInt(LeagueSystem::LeagueKey, 40);
    Engine::LogCapture log(/*silence*/ true);
    Build();
    EXPECT_EQ(log.Count(Engine::Log::Level::Error, "\"League\" = 40"), 1);
    EXPECT_EQ(LeagueShown(), "Legend League");
    EXPECT_EQ(StoredLeague(), 40);
    prefs->SetInt(PlayerRankSystem::RankKey, 2);
    ranks->Init();
    Climb();
    EXPECT_EQ(finished, 1) << "treated as the last league";
    EXPECT_EQ(StoredLeague(), 40);
}

TEST_F(RanksAndLeaguesTest, TheShippedRangesReachFirstPlaceInFifteenToTwentyFiveWins) {
    Build();
    // The same draws as an update: success rate, then ranks.
    Engine::Random::Seed(2024);
    std::vector<int> wins;
    for (int player = 0; player < 400; ++player) {
        int32_t rank = ranks->playerStartRank;
        int n = 0;
        while (rank > 1) {
            const float success = Engine::Random::Range(0.2f, 1.0f);
            const float r1 = Engine::Random::Range(0.8f, 1.1f);
            rank = std::max(1, rank - PlayerRankSystem::Increase(ranks->rankIncrease, success, r1));
            ++n;
        }
        wins.push_back(n);
    }
    const double mean = std::accumulate(wins.begin(), wins.end(), 0.0) / static_cast<double>(wins.size());
    std::sort(wins.begin(), wins.end());
    EXPECT_GE(mean, 15.0);
    EXPECT_LE(mean, 25.0);
    EXPECT_GE(wins[wins.size() / 10], 15) << "even lucky players";
    EXPECT_LE(wins[wins.size() * 9 / 10], 27) << "and unlucky ones";
}

} // namespace
