// The rating prompt on the real content, headless: the bot plays three levels; the prompt comes
// up once, on the return to the menu after the second level is won (the stored level is then the
// review level, 3), is left with its back button, and the third return shows nothing.
#include "MenuScenario.h"
#include "game/bot/Autoplay.h"
#include "game/retention/RateUsPanel.h"
#include "platform/core/Log.h"

using namespace Game;

namespace {

class RatingScenarioTest : public Testing::MenuScenarioTest {};

TEST_F(RatingScenarioTest, TheBotSeesThePromptOnceAfterWinningTheSecondLevel) {
    Engine::LogCapture log(/*silence*/ true);
    auto& panel = Get<RateUsPanel>("UI/Canvas/RateUsPanel");
    AutoplaySession::Settings settings;
    settings.levels = 3;
    AutoplaySession session(*scene, settings);
    std::vector<size_t> shownAfter; // levels finished when the prompt showed
    panel.OnPanelShown.Add(this, [&] {
        shownAfter.push_back(session.Results().size());
        EXPECT_EQ(prefs->GetInt("IsReviewChecked", 0), 1) << "used as it shows";
        EXPECT_EQ(State(), GameState::Menu);
    });
    loop->beforeFrame = [&](int64_t) { session.BeforeFrame(); };
    loop->afterFrame = [&](int64_t) { session.AfterFrame(); };
    Engine::RunHeadless(*loop, 60 * 60 * 12, [&] { return !session.Done(); });
    ASSERT_TRUE(session.AllSucceeded());
    EXPECT_EQ(shownAfter, std::vector<size_t>{2});
    EXPECT_FALSE(panel.IsShown()) << "left by the bot";
    for (const auto& line : log.Lines())
        if (line.level == Engine::Log::Level::Error) ADD_FAILURE() << line.text;
}

} // namespace
