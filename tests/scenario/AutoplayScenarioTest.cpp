// Whole levels on the real content, headless: the bot plays three levels from the start request
// to the success screen and back to the menu. Cups are collected, gates raise their values,
// obstacles take some, the in-level money is earned, the board pays it out as gold (stored under
// "GoldCurrency"), the saved level goes up by one per level, and analytics hears a start and a
// complete event for each level number.
#include "game/app/GameApp.h"
#include "game/bot/Autoplay.h"
#include "game/economy/CurrencySaveController.h"
#include "game/flow/GameManager.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "platform/app/GameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "support/GameTest.h"

#include <set>
#include <string>

using namespace Game;
using Engine::AnalyticsClient;

namespace {

class AutoplayScenarioTest : public Testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Engine::Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
        Engine::Layers::Load();
        auto main = Engine::Resources::LoadTemplate("Scenes/Main");
        ASSERT_TRUE(main);
        scene->AddTemplateRoots(*main);
    }
    void TearDown() override {
        Engine::Resources::ClearCache();
        GameTest::TearDown();
    }
};

TEST_F(AutoplayScenarioTest, TheBotPlaysThreeLevelsThroughTheWholeFlow) {
    Engine::LogCapture log(/*silence*/ true);
    Engine::GameLoop loop(*scene);
    loop.afterFrame = [this](int64_t) { DriveLaunchWithoutPanels(*scene); };
    AutoplaySession::Settings settings;
    settings.levels = 3;
    // A player who makes mistakes: the best line passes the first levels' obstacles untouched.
    settings.bot.skill = 0.5f;
    AutoplaySession session(*scene, settings);
    loop.beforeFrame = [&](int64_t) { session.BeforeFrame(); };
    auto after = loop.afterFrame;
    loop.afterFrame = [&](int64_t frame) {
        after(frame);
        session.AfterFrame();
    };
    Engine::RunHeadless(loop, 60 * 60 * 15, [&] { return !session.Done(); });

    ASSERT_TRUE(session.Done());
    const auto& results = session.Results();
    ASSERT_EQ(results.size(), 3u);
    std::set<int32_t> ids;
    int raises = 0, taken = 0;
    int32_t goldSum = 0;
    for (size_t i = 0; i < results.size(); ++i) {
        const AutoplayLevelResult& r = results[i];
        SCOPED_TRACE(r.ToJson());
        EXPECT_EQ(r.result, "success");
        EXPECT_EQ(r.level, static_cast<int32_t>(i + 1)); // the saved level went up by one each time
        ids.insert(r.levelId);
        EXPECT_GT(r.cupsCollected, 0);
        EXPECT_GT(r.money, 0);
        EXPECT_GT(r.gold, 0);
        EXPECT_EQ(r.gold, r.boardTotal); // paid exactly what the counter held at the board
        // It started on the centre line and left it for the cups and gates to the sides.
        EXPECT_GT(r.longestMiddleFrames, 0);
        EXPECT_LT(r.longestMiddleFrames, r.runFrames / 2);
        goldSum += r.gold;
        EXPECT_EQ(r.goldStored, goldSum);
        raises += r.valueRaises;
        taken += r.cupsTaken;
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_GT(raises, 0);
    EXPECT_GT(taken, 0);
    EXPECT_EQ(LevelSaveData::GetLevel(), 4);
    EXPECT_EQ(CurrencySaveController::GetCurrentAmount(CurrencySaveController::CurrencyType::Gold, 0),
              goldSum);
    EXPECT_EQ(prefs->GetInt("GoldCurrency", -1), goldSum);

    std::vector<std::pair<AnalyticsClient::ProgressionStatus, std::string>> progression;
    for (const auto& e : analytics->Delivered())
        if (e.kind == AnalyticsClient::Event::Kind::Progression) progression.emplace_back(e.status, e.name);
    using S = AnalyticsClient::ProgressionStatus;
    EXPECT_EQ(progression, (std::vector<std::pair<S, std::string>>{{S::Start, "1"},
                                                                   {S::Complete, "1"},
                                                                   {S::Start, "2"},
                                                                   {S::Complete, "2"},
                                                                   {S::Start, "3"},
                                                                   {S::Complete, "3"}}));
    EXPECT_EQ(GameManager::Instance()->CurrentGameState(), GameState::Menu);
    for (const auto& line : log.Lines())
        if (line.level == Engine::Log::Level::Error) ADD_FAILURE() << line.text;
}

} // namespace
