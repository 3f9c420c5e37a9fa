// The rating prompt on the real content, headless: the bot plays three levels; the prompt comes
// up once, on the return to the menu after the second level is won (the stored level is then the
// review level, 3), only once that return's leaderboard climb was left, is left with its back
// button, and the third return shows nothing.
#include "MenuScenario.h"
#include "game/bot/Autoplay.h"
#include "game/competition/LeaderboardPanel.h"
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
    auto& board = Get<LeaderboardPanel>("UI/Canvas/Leaderboard/LeaderboardPanel");
    std::vector<size_t> boardAfter; // levels finished when the board came up
    board.OnPanelShown.Add(this, [&] { boardAfter.push_back(session.Results().size()); });
    std::vector<size_t> shownAfter; // levels finished when the prompt showed
    panel.OnPanelShown.Add(this, [&] {
        shownAfter.push_back(session.Results().size());
        // The board is left (its continue pressed) before it is put away in the same call.
        EXPECT_FALSE(board.IsClimbing() || board.IsFinished()) << "the board of this return was left first";
        EXPECT_TRUE(!boardAfter.empty() && boardAfter.back() == shownAfter.back()) << "after the climb";
        EXPECT_EQ(prefs->GetInt("IsReviewChecked", 0), 1) << "used as it shows";
        EXPECT_EQ(State(), GameState::Menu);
    });
    loop->beforeFrame = [&](int64_t) { session.BeforeFrame(); };
    loop->afterFrame = [&](int64_t) { session.AfterFrame(); };
    Engine::RunHeadless(*loop, 60 * 60 * 12, [&] { return !session.Done(); });
    ASSERT_TRUE(session.AllSucceeded());
    EXPECT_EQ(shownAfter, std::vector<size_t>{2});
    EXPECT_EQ(boardAfter, (std::vector<size_t>{1, 2, 3}));
    board.OnPanelShown.Remove(this);
    EXPECT_FALSE(panel.IsShown()) << "left by the bot";
    for (const auto& line : log.Lines())
        if (line.level == Engine::Log::Level::Error) ADD_FAILURE() << line.text;
}

} // namespace
