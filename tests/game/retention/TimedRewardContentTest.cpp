// The shipped timed rewards and leagues as content: a week of login rewards that pays for every
// day and ends big, missions that each keep a stored state of their own and that one level
// visibly moves, and a term in every language for each phrase these screens translate.
#include "game/competition/LeagueSystem.h"
#include "game/retention/DailyMission.h"
#include "game/retention/LoginReward.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/services/Localization.h"
#include "support/GameTest.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace Game;

namespace {

class TimedRewardContentTest : public Testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Engine::Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
    }
    void TearDown() override {
        Engine::Resources::ClearCache();
        GameTest::TearDown();
    }
};

TEST_F(TimedRewardContentTest, AWeekOfLoginRewardsPaysEveryDayAndEndsWithTheBiggest) {
    auto data = Engine::Resources::LoadData<LoginRewardsData>("Data/LoginRewardsData");
    ASSERT_TRUE(data);
    const auto& days = data->loginRewards;
    ASSERT_GE(days.size(), 7u);
    bool gold = false, gems = false;
    int32_t biggestGoldBefore = 0;
    for (size_t i = 0; i < days.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_NE(days[i].rewardType, LoginReward::RewardType::AdSkip) << "a day that pays nothing";
        EXPECT_GT(days[i].rewardAmount, 0);
        gold = gold || days[i].rewardType == LoginReward::RewardType::Gold;
        gems = gems || days[i].rewardType == LoginReward::RewardType::Gem;
        if (i + 1 < days.size() && days[i].rewardType == LoginReward::RewardType::Gold)
            biggestGoldBefore = std::max(biggestGoldBefore, days[i].rewardAmount);
    }
    EXPECT_TRUE(gold && gems);
    EXPECT_EQ(days.back().rewardType, LoginReward::RewardType::Gold);
    EXPECT_GT(days.back().rewardAmount, 2 * biggestGoldBefore) << "the last day is the big one";
}

TEST_F(TimedRewardContentTest, EachMissionKeepsItsOwnStateAndOneLevelMovesIt) {
    auto data = Engine::Resources::LoadData<DailyMissionsData>("Data/DailyMissionsData");
    ASSERT_TRUE(data);
    ASSERT_GE(data->missions.size(), 3u);
    std::set<std::string> ids;
    std::set<DailyMission::MissionType> kinds;
    for (const DailyMission& m : data->missions) {
        SCOPED_TRACE(m.Id());
        // The id (type and goal) names the stored progress: two alike would share it.
        EXPECT_TRUE(ids.insert(m.Id()).second) << "two missions with the same type and goal";
        kinds.insert(m.missionType);
        EXPECT_GT(m.amount, 0);
        EXPECT_GT(m.reward.amount, 0);
        // Progress steps under 0.0001 of the goal are dropped; one level, or one gold coin of a
        // level's pay, must be more than that.
        EXPECT_GT(1.0f / static_cast<float>(m.amount), 0.0001f);
    }
    EXPECT_EQ(kinds.size(), 2u) << "levels and gold";
    EXPECT_GT(data->mainReward.amount, 0);
}

TEST_F(TimedRewardContentTest, EveryPhraseOfTheseScreensHasATermInEveryLanguage) {
    std::vector<std::string> phrases = {"Ready", "Free", "Mission Completed", "You", "No reward"};
    auto missions = Engine::Resources::LoadData<DailyMissionsData>("Data/DailyMissionsData");
    ASSERT_TRUE(missions);
    for (const DailyMission& m : missions->missions)
        phrases.insert(phrases.end(), {m.title, m.preDescription, m.postDescription});
    auto board = Engine::Resources::LoadTemplate("UI/Leaderboard");
    ASSERT_TRUE(board && board->Root());
    const auto* leagues = board->Root()->GetComponent<LeagueSystem>();
    ASSERT_NE(leagues, nullptr);
    for (const LeagueSystem::LeagueData& league : leagues->leagueData)
        phrases.push_back(league.leagueName);

    Engine::Localization terms;
    ASSERT_TRUE(terms.Load());
    ASSERT_FALSE(terms.Languages().empty());
    for (const std::string& language : terms.Languages()) {
        ASSERT_TRUE(terms.SetCurrentLanguage(language));
        for (const std::string& phrase : phrases) {
            auto text = terms.FindTranslation(phrase);
            EXPECT_TRUE(text && !text->empty()) << "\"" << phrase << "\" in " << language;
        }
    }
}

} // namespace
