// Upgrades on the real content, headless: gold in hand, the Upgrade tab's page comes in, three
// lotteries are bought and their results closed by taps, and the level waiting behind the menu,
// played by the bot, starts with more cups, counts more per cup and pays a finish bonus.
#include "MenuScenario.h"
#include "game/bot/Autoplay.h"
#include "game/economy/CurrencyManager.h"
#include "game/flow/GameplayController.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelManager.h"
#include "game/retention/UpgradeEffects.h"
#include "game/retention/UpgradePanel.h"
#include "game/retention/UpgradeResultPanel.h"
#include "game/retention/UpgradeSaveData.h"
#include "game/runner/Finish.h"
#include "game/runner/StackableItem.h"
#include "game/runner/Stacker.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

using namespace Game;
using Type = UpgradeItem::UpgradeType;

namespace {

class UpgradesScenarioTest : public Testing::MenuScenarioTest {
protected:
    // A seed from which the lottery's 16th draw over `tiles` lands on `tile`.
    static uint64_t SeedFor(int tile, int tiles) {
        for (uint64_t seed = 1;; ++seed) {
            Engine::Random::Seed(seed);
            int last = -1;
            for (int i = 0; i < UpgradePanel::Picks; ++i)
                last = Engine::Random::Range(0, tiles);
            if (last == tile) return seed;
        }
    }
    int32_t Gold() const { return prefs->GetInt("GoldCurrency", 0); }
};

TEST_F(UpgradesScenarioTest, ThreeUpgradesBoughtInTheMenuShowInTheNextLevel) {
    Engine::LogCapture log(/*silence*/ true);
    ASSERT_TRUE(RunUntil([&] { return InMenu(); }, 20));
    CurrencyManager::OnCurrencyEarned(CurrencyType::Gold, 1000);
    Run(30);

    Tap("MenuPanel/BottomBar/Upgrade");
    Run(30);
    ASSERT_TRUE(Shown("MenuPanel/UpgradePanel"));
    EXPECT_FALSE(Shown("MenuPanel/MainMenu")) << "the home page slid out";
    auto& save = *UpgradeSaveData::Current();
    auto& result = Get<UpgradeResultPanel>("UI/Canvas/MenuPanel/UpgradeResult");

    // One of each: Starting cups, Cup value, Finish bonus.
    for (int tile = 0; tile < 3; ++tile) {
        SCOPED_TRACE(tile);
        Engine::Random::Seed(SeedFor(tile, 3));
        Tap("MenuPanel/UpgradePanel/UpgradeButton");
        ASSERT_TRUE(RunUntil([&] { return result.IsShown(); }, 5));
        EXPECT_NEAR(elapsed, 4.18f - 2 / 60.0f, 0.05f);
        EXPECT_EQ(save.GetUpgradeSaveItem(static_cast<Type>(tile)), 1);
        Run(35);
        Tap("MenuPanel/UpgradeResult");
        EXPECT_FALSE(result.IsShown());
    }
    EXPECT_EQ(Gold(), 1000 - 100 - 175 - 250) << "each paid at its price";
    EXPECT_EQ(saves->Load("UpgradeSaveupgradeSaveDataItems"), Engine::Json::array({1, 1, 1}));

    Tap("MenuPanel/BottomBar/Menu");
    Run(30);
    ASSERT_TRUE(Shown("MenuPanel/MainMenu"));
    EXPECT_FALSE(Shown("MenuPanel/UpgradePanel"));

    // The level built before the purchases has its extra cup already; each cup counts 10 % more.
    Stacker* stack = AutoplayBot::CurrentStack();
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->Stacks().size(), 2u);
    auto* cup = dynamic_cast<StackableItem*>(&stack->Stacks()[0]->AsComponent());
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ(cup->OnGetMoney(), UpgradeEffects::CupMoney(cup->cupMoney));
    EXPECT_GT(cup->OnGetMoney(), cup->cupMoney);

    // The bot plays it; the board adds the finish bonus to what reached it, and pays that.
    AutoplaySession session(*scene, {});
    loop->beforeFrame = [&](int64_t) { session.BeforeFrame(); };
    loop->afterFrame = [&](int64_t) { session.AfterFrame(); };
    std::vector<Finish*> boards;
    EventManager::UpdateGoldCount().Add(this, [&](int32_t) {
        std::vector<Finish*> parts;
        GameManager::Instance()
            ->gameplayController->levelController->activeLevel->GetObject()
            .GetComponentsInChildren(parts);
        for (Finish* f : parts)
            if (f->Total() > 0) boards.push_back(f);
    });
    Engine::RunHeadless(*loop, 60 * 240, [&] { return session.Results().empty(); });
    EventManager::UpdateGoldCount().Remove(this);
    ASSERT_EQ(session.Results().size(), 1u);
    const AutoplayLevelResult& played = session.Results()[0];
    SCOPED_TRACE(played.ToJson());
    EXPECT_EQ(played.result, "success");
    ASSERT_EQ(boards.size(), 1u);
    const int32_t reached = boards[0]->Total() - boards[0]->Bonus();
    EXPECT_GT(boards[0]->Bonus(), 0);
    EXPECT_EQ(boards[0]->Bonus(), UpgradeEffects::FinishBonus(reached)) << "5 % of " << reached;
    EXPECT_EQ(played.gold, boards[0]->Total());
    for (const auto& line : log.Lines())
        if (line.level == Engine::Log::Level::Error) ADD_FAILURE() << line.text;
}

} // namespace
