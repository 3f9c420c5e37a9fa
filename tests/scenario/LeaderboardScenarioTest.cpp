// The leaderboard in the whole flow, headless on the real content: every won level's return to
// the menu brings up the board, which climbs; the bot leaves it as a player would (continue once
// it shows, the league-up screen's continue once it unlocks). The stored rank and score agree
// with what the board shows, and a first place raises the league before the next climb starts
// from the start rank. With the leaderboard switched off, or without the setting that binds the
// climb to a won level, no board comes up.
#include "game/app/GameApp.h"
#include "game/bot/Autoplay.h"
#include "game/competition/LeaderboardPanel.h"
#include "game/competition/LeagueSystem.h"
#include "game/competition/LeagueUpPanel.h"
#include "game/competition/PlayerRankSystem.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameSettings.h"
#include "game/flow/MenuReturnPrompts.h"
#include "platform/app/GameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/ui/Selectable.h"
#include "support/GameTest.h"

#include <vector>

using namespace Game;

namespace {

class LeaderboardScenarioTest : public Testing::GameTest {
protected:
    struct Climb {
        int32_t rankBefore = 0, storedRank = 0, shownRank = 0, storedScore = 0, shownScore = 0, league = 0;
        bool leagueUpShown = false;
        std::string leagueName;
    };

    void SetUp() override {
        GameTest::SetUp();
        Engine::Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
        Engine::Layers::Load();
    }
    void TearDown() override {
        Engine::Resources::ClearCache();
        GameTest::TearDown();
    }

    // Plays `levels` won levels; one record per climb, taken when the menu is free again.
    std::vector<Climb> Play(int levels) {
        auto main = Engine::Resources::LoadTemplate("Scenes/Main");
        EXPECT_TRUE(main);
        scene->AddTemplateRoots(*main);
        auto* panel = scene->Find("UI/Canvas/Leaderboard/LeaderboardPanel")->GetComponent<LeaderboardPanel>();
        auto* leagues = scene->Find("UI/Canvas/Leaderboard")->GetComponent<LeagueSystem>();
        auto* leagueUp = scene->Find("UI/Canvas/Leaderboard/LeagueUpPanel")->GetComponent<LeagueUpPanel>();
        std::vector<Climb> climbs;
        Climb next;
        bool sawLeagueUp = false;
        MenuReturnPrompts::Closed().Add(this, [&] {
            next.storedRank = prefs->GetInt(PlayerRankSystem::RankKey, -1);
            next.storedScore = prefs->GetInt(PlayerRankSystem::ScoreKey, -1);
            next.shownRank = panel->player->rank;
            next.shownScore = panel->player->score;
            next.league = prefs->GetInt(LeagueSystem::LeagueKey, 0);
            next.leagueName = leagues->leagueNameText->GetText();
            next.leagueUpShown = sawLeagueUp;
            climbs.push_back(next);
            sawLeagueUp = false;
        });
        leagueUp->OnPanelShown.Add(this, [&] { sawLeagueUp = true; });
        panel->OnPanelShown.Add(this, [&] { ++boardShows; });

        Engine::GameLoop loop(*scene);
        AutoplaySession::Settings settings;
        settings.levels = levels;
        AutoplaySession session(*scene, settings);
        session.onLevelDone = [&](const AutoplayLevelResult&) {
            next = {};
            next.rankBefore = prefs->GetInt(PlayerRankSystem::RankKey, 600);
        };
        loop.beforeFrame = [&](int64_t) { session.BeforeFrame(); };
        loop.afterFrame = [&](int64_t) {
            DriveLaunchWithoutPanels(*scene);
            session.AfterFrame();
        };
        Engine::RunHeadless(loop, 60 * 60 * 30, [&] { return !session.Done(); });
        EXPECT_TRUE(session.AllSucceeded());
        MenuReturnPrompts::Closed().Remove(this);
        leagueUp->OnPanelShown.Remove(this);
        panel->OnPanelShown.Remove(this);
        EXPECT_FALSE(panel->GetObject().ActiveInHierarchy()) << "the board was left";
        return climbs;
    }
    // The shipped settings with one switch turned off, before the scene is loaded.
    void SwitchOff(bool GameSettings::*flag) {
        auto settings = Engine::Resources::LoadData<GameSettings>("Data/GameSettings");
        ASSERT_TRUE(settings);
        ASSERT_TRUE((*settings).*flag) << "shipped on";
        (*settings).*flag = false;
    }
    bool Active(const std::string& path) {
        Engine::SceneObject* o = scene->Find(path);
        return o && o->ActiveSelf();
    }

    int boardShows = 0;
};

TEST_F(LeaderboardScenarioTest, FiveWonLevelsEachClimbWithAFirstPlaceAndANewLeagueOnTheWay) {
    Engine::LogCapture log(/*silence*/ true);
    // Near the top: at 19 to 42 ranks a win, first place comes at the second win at the
    // earliest and at the fourth at the latest, so a climb in the new league follows it.
    prefs->SetInt(PlayerRankSystem::RankKey, 70);
    const std::vector<Climb> climbs = Play(5);
    ASSERT_EQ(climbs.size(), 5u);
    int32_t score = PlayerRankSystem::DefaultScore;
    int firstPlaces = 0;
    for (size_t i = 0; i < climbs.size(); ++i) {
        const Climb& c = climbs[i];
        SCOPED_TRACE(i);
        EXPECT_LT(c.shownRank, c.rankBefore) << "higher on the board";
        EXPECT_EQ(c.shownScore, c.storedScore);
        EXPECT_GT(c.storedScore, score);
        score = c.storedScore;
        if (c.leagueUpShown) {
            ++firstPlaces;
            EXPECT_EQ(c.shownRank, 1);
            EXPECT_EQ(c.storedRank, 600) << "back to the start rank";
            EXPECT_EQ(c.league, 1);
        } else {
            EXPECT_EQ(c.shownRank, c.storedRank);
            EXPECT_EQ(c.league, firstPlaces);
            EXPECT_EQ(c.leagueName, firstPlaces ? "Silver League" : "Bronze League");
            if (i > 0 && climbs[i - 1].leagueUpShown)
                EXPECT_EQ(c.rankBefore, 600) << "the next climb starts over in the new league";
        }
    }
    EXPECT_EQ(firstPlaces, 1);
    EXPECT_FALSE(climbs.back().leagueUpShown);
    EXPECT_EQ(climbs.front().rankBefore, 70);
    for (const auto& line : log.Lines())
        if (line.level == Engine::Log::Level::Error) ADD_FAILURE() << line.text;
}

TEST_F(LeaderboardScenarioTest, SwitchedOffTheBoardAndItsButtonNeverComeUp) {
    SwitchOff(&GameSettings::isLeaderboardActive);
    const std::vector<Climb> climbs = Play(1);
    ASSERT_EQ(climbs.size(), 1u) << "the won level's return still completes";
    EXPECT_EQ(boardShows, 0);
    EXPECT_FALSE(Active("UI/Canvas/Leaderboard"));
    EXPECT_FALSE(Active("UI/Canvas/MenuPanel/LeaderboardButton"));
    EXPECT_EQ(prefs->GetInt(PlayerRankSystem::RankKey, -1), -1) << "no climb";
}

TEST_F(LeaderboardScenarioTest, WithoutTheClimbSettingAWinDoesNotClimbAndTheBoardStillOpens) {
    EXPECT_FALSE(GameSettings{}.showLeaderboardOnWin) << "off unless the asset sets it";
    SwitchOff(&GameSettings::showLeaderboardOnWin);
    const std::vector<Climb> climbs = Play(1);
    ASSERT_EQ(climbs.size(), 1u);
    EXPECT_EQ(boardShows, 0);
    EXPECT_EQ(prefs->GetInt(PlayerRankSystem::RankKey, -1), -1) << "no climb";
    ASSERT_TRUE(Active("UI/Canvas/MenuPanel/LeaderboardButton"));
    auto* button = scene->Find("UI/Canvas/MenuPanel/LeaderboardButton")->GetComponent<Engine::UI::Button>();
    ASSERT_NE(button, nullptr);
    button->Press();
    EXPECT_TRUE(Active("UI/Canvas/Leaderboard/LeaderboardPanel")) << "viewing from the menu";
}

} // namespace
