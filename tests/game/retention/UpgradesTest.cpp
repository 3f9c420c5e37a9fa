// Upgrades: the value text, the level list kept in step with the data and saved through the
// object save system, the lottery (16 picks, four blinks, 4.18 s), the result panel, the gold
// price on the button, and a lottery cut short by leaving the page.
#include "../ui/UiFixture.h"
#include "UpgradeFixture.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/CurrencyManager.h"
#include "game/retention/UpgradeEffects.h"
#include "game/retention/UpgradePanel.h"
#include "game/retention/UpgradeResultPanel.h"
#include "platform/core/Random.h"
#include "platform/core/Template.h"
#include "platform/services/PreferenceStore.h"

#include <algorithm>
#include <cmath>

using namespace Game;
using Testing::UpgradeSpec;
using Effect = UpgradeInfo::Effect;
using Type = UpgradeItem::UpgradeType;

namespace {

// ---------------------------------------------------------------- values

struct PrintCase {
    const char* prefix;
    const char* postfix;
    float value;
    const char* expected;
};

// The number is printed without trailing zeros, so 10 stays "10" and 0.1f does not show its binary
// error. The sign belongs to the number and the prefix is put in front unchanged: "x" and -3 give
// "x-3".
TEST(UpgradeInfoTest, PrintValueIsPrefixShortestFloatPostfix) {
    const PrintCase cases[] = {
        {" ", "%", 10, " 10%"},    {" ", "%", 12.5f, " 12.5%"}, {"+", " cups", 2, "+2 cups"},
        {"+", "%", 0.1f, "+0.1%"}, {"", "", 17.5f, "17.5"},     {"x", "", -3, "x-3"},
    };
    for (const auto& c : cases) {
        UpgradeInfo info;
        info.prefix = c.prefix;
        info.postfix = c.postfix;
        EXPECT_EQ(info.PrintValue(c.value), c.expected) << c.value;
    }
}

TEST(UpgradeInfoTest, TheDefaultsPrintASpaceThenThePercentSign) {
    EXPECT_EQ(UpgradeInfo{}.PrintValue(12.5f), " 12.5%");
}

// The price is basePrice plus priceIncrease for each upgrade already bought: 100 + 10 x 75 = 850.
TEST(UpgradeDataTest, PricesRiseByTheIncreaseAndNeverWrapOrGoNegative) {
    auto data = Testing::MakeUpgradeData({{}}, 100, 75);
    EXPECT_EQ(data->PriceOf(0), 100);
    EXPECT_EQ(data->PriceOf(1), 175);
    EXPECT_EQ(data->PriceOf(10), 850);
    // 2^40 purchases at 75 each go far beyond 32 bits, so the sum has to be held at the limit and
    // not cut down to its low bits.
    EXPECT_EQ(data->PriceOf(int64_t{1} << 40), INT32_MAX);
    data->priceIncrease = -200;
    // 100 - 3 x 200 is -500, which is held at 0 so that a purchase can never hand out gold.
    EXPECT_EQ(data->PriceOf(3), 0);
}

TEST(UpgradeDataTest, ProblemsNameGapsInTheKeysAndTypesThatAreNotTheirKey) {
    auto data = Testing::MakeUpgradeData({{}, {}, {}});
    EXPECT_TRUE(data->Problems().empty());
    // The two faults are independent: Damage, the middle of three keys, is removed, and
    // AttackSpeed stays under its key but carries another type. Exactly two problems means that
    // neither is reported twice.
    data->upgradeInfos.erase(Type::Damage);
    data->upgradeInfos[Type::AttackSpeed].upgradeType = Type::T1;
    auto problems = data->Problems();
    ASSERT_EQ(problems.size(), 2u);
    auto mentions = [&](const char* text) {
        return std::any_of(problems.begin(), problems.end(),
                           [&](const std::string& p) { return p.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(mentions("no entry for Damage"));
    EXPECT_TRUE(mentions("entry AttackSpeed has upgradeType T1"));
    // Copies the type from the key into the entry, which mends the second fault.
    data->SetUpgradeTypes();
    EXPECT_EQ(data->upgradeInfos[Type::AttackSpeed].upgradeType, Type::AttackSpeed);
}

// ---------------------------------------------------------------- levels and saving

class UpgradeSaveTest : public Testing::GameTest {
protected:
    // The save manager and the upgrade save created together, as the scene starts.
    UpgradeSaveData& Start(size_t entries) {
        std::vector<UpgradeSpec> specs(entries, UpgradeSpec{Effect::None, 10, 2.5f});
        auto& holder = scene->CreateObject("Managers");
        // Nothing starts while the parent is inactive. Switching it on at the end starts the save
        // manager and its child together, with the data asset already assigned, so the restored
        // list can be padded to the right length.
        holder.SetActive(false);
        holder.AddComponent<SaveManager>();
        auto& o = scene->CreateObject("UpgradeSave", &holder);
        auto& save = o.AddComponent<UpgradeSaveData>();
        save.upgradeData.asset = Testing::MakeUpgradeData(specs);
        holder.SetActive(true);
        return save;
    }
};

TEST_F(UpgradeSaveTest, TheStoredListIsPaddedToTheDataAndALongerOneKept) {
    struct Case {
        std::vector<int> stored;
        size_t entries;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {{}, 3, {0, 0, 0}},              // fresh install
        {{2}, 3, {2, 0, 0}},             // an entry added to the data after levels were saved
        {{1, 2, 3, 4}, 3, {1, 2, 3, 4}}, // longer than the data: kept
        {{-4, 1}, 2, {0, 1}},            // a hand-edited negative level reads as 0
    };
    for (const auto& c : cases) {
        // The framework has already called SetUp once, and will call TearDown once more after the
        // loop; both therefore have to bear being repeated. Running them here gives each case its
        // own start.
        SetUp();
        // The key is the object's name followed by the field's name, so renaming either would lose
        // the stored levels. The levels have to be written before Start, which reads them. An
        // empty case writes nothing, as on a fresh install.
        if (!c.stored.empty()) saves->Save("UpgradeSaveupgradeSaveDataItems", Engine::Json(c.stored));
        EXPECT_EQ(Start(c.entries).upgradeSaveDataItems, c.expected) << ::testing::PrintToString(c.stored);
        TearDown();
    }
}

TEST_F(UpgradeSaveTest, AFreshInstallWritesTheLevelsAndALevelUpIsSavedAtOnce) {
    auto& save = Start(2);
    // Written as it was restored (empty), padded in memory; the padding reaches the file with the
    // first save.
    EXPECT_EQ(saves->Load("UpgradeSaveupgradeSaveDataItems"), Engine::Json::array());
    EXPECT_EQ(save.upgradeSaveDataItems, (std::vector<int32_t>{0, 0}));
    EXPECT_FLOAT_EQ(save.GetCurrentValueOfUpgradeSaveItem(Type::Damage), 10) << "startValue at level 0";
    save.UpgradeSave(Type::Damage);
    EXPECT_EQ(saves->Load("UpgradeSaveupgradeSaveDataItems"), Engine::Json::array({0, 1}));
    // One level adds one increaseRate: 10 + 1 x 2.5.
    EXPECT_FLOAT_EQ(save.GetCurrentValueOfUpgradeSaveItem(Type::Damage), 12.5f);
    EXPECT_FALSE(saves->HasKey("UpgradeSaveupgradeData")) << "the data is not saved";

    // The next start reads them back.
    scene.reset();
    scene = std::make_unique<Engine::Scene>();
    EXPECT_EQ(Start(2).GetUpgradeSaveItem(Type::Damage), 1);
}

TEST_F(UpgradeSaveTest, ATypeOutsideTheListHasLevelZeroAndGetsOneWhenUpgraded) {
    auto& save = Start(1);
    EXPECT_EQ(save.GetUpgradeSaveItem(Type::T7), 0);
    // The list holds one entry and T1 lies beyond it, so the list has to grow first. The slots
    // added on the way stay at 0, which is why the total below is 1.
    save.UpgradeSave(Type::T1);
    EXPECT_EQ(save.GetUpgradeSaveItem(Type::T1), 1);
    EXPECT_EQ(save.UpgradesBought(), 1);
}

// ---------------------------------------------------------------- the panel

class UpgradePanelTest : public Testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Gold: a counter that stores what is spent, as the game's gold counter does.
        scene->CreateObject("Currencies").AddComponent<CurrencyManager>();
        Engine::SceneObject& goldObject = scene->CreateObject("Gold");
        gold = &goldObject.AddComponent<CurrencyController>();
        gold->currencyType = CurrencyType::Gold;

        // Different start values and rates let a test tell the tiles apart by their text. The
        // first price is 100 and each purchase adds 75.
        data = Testing::MakeUpgradeData(
            {{Effect::StartingCups, 0, 1}, {Effect::CupValue, 0, 10}, {Effect::FinishBonus, 10, 2.5f}}, 100,
            75);
        // Replaces the fixture's "+" and empty postfix, so that the labels read like " 10%".
        for (auto& [type, info] : data->upgradeInfos) {
            info.prefix = " ";
            info.postfix = "%";
        }

        // The result panel: a full-screen catcher with its labels.
        Engine::SceneObject& resultObject = MakeRect("Result", {1080, 1920});
        // Without a raycast target the panel would not catch the presses that close it.
        resultObject.AddComponent<Engine::UI::Image>().raycastTarget = true;
        result = &resultObject.AddComponent<UpgradeResultPanel>();
        result->upgradeText = &MakeText("Name", &resultObject);
        result->upgradeDescription = &MakeText("Description", &resultObject);
        result->oldValueText = &MakeText("Old", &resultObject);
        result->newValueText = &MakeText("New", &resultObject);
        result->OnPanelStateChanged.Add(&states, [this](bool shown) { states.push_back(shown); });

        save = &Testing::MakeUpgradeSave(*scene, data, {0, 0, 0});
        save->upgradePanel = result;
        // Subscribed when created; this save was created before the panel existed.
        result->OnItemUpgraded.Add(save, [this](Type type) { save->UpgradeSave(type); });

        // Created inactive so that the data, template, list parent and button are wired before the
        // panel starts; it is switched on below, once the result panel is assigned too.
        panel = &MakePanel<UpgradePanel>("Upgrades", false);
        panel->upgradeData.asset = data;
        panel->upgradeItemTemplate.asset = TileTemplate();
        panel->parent = &MakeRect("List", {900, 600}, &panel->GetObject());
        panel->parent->SetActive(true);
        panel->upgradeButton = &MakeButton("Button", &panel->GetObject(), {600, 160}, {0, -700});
        panel->priceText = &MakeText("Price", &panel->upgradeButton->GetObject());
        panel->upgradeResultPanel = result;
        resultObject.SetActive(true);
        panel->GetObject().SetActive(true);
        panel->ShowPanel();
    }

    static std::shared_ptr<Engine::Template> TileTemplate() {
        auto tile = std::make_unique<Engine::SceneObject>("Tile");
        tile->AddComponent<Engine::UI::RectTransform>().SetSizeDelta({900, 180});
        auto& item = tile->AddComponent<UpgradeItem>();
        auto focusObject = std::make_unique<Engine::SceneObject>("Focus");
        focusObject->AddComponent<Engine::UI::RectTransform>();
        // The item refers to objects that are handed to the tile only further down. Moving a
        // unique_ptr passes on ownership and leaves the object at its address, so these references
        // stay valid.
        item.focus = &focusObject->AddComponent<Engine::UI::Image>();
        auto valueObject = std::make_unique<Engine::SceneObject>("Value");
        valueObject->AddComponent<Engine::UI::RectTransform>();
        item.valueText = &valueObject->AddComponent<Engine::UI::Text>();
        tile->AdoptChild(std::move(focusObject));
        tile->AdoptChild(std::move(valueObject));
        std::vector<std::unique_ptr<Engine::SceneObject>> roots;
        roots.push_back(std::move(tile));
        return Engine::Template::FromObjects("UI/TestTile", std::move(roots));
    }

    // Adds the difference to the current amount, so the target is reached from above or below:
    // from 99 to 100 it adds 1.
    void SetGold(int32_t amount) { gold->AddCurrencyNoAnim(amount - gold->GetCurrentAmount()); }
    // A press where only the result panel catches the finger.
    void TapResult() { Tap({540, 1850}); }
    // Reads the stored preference and not the counter, so a test that checks it also proves that
    // the payment was saved.
    int32_t Gold() const { return Engine::PreferenceStore::Current().GetInt("GoldCurrency", 0); }
    const std::vector<Engine::Ref<UpgradeItem>>& Tiles() const { return panel->UpgradeItems(); }
    int Focused() const {
        int n = 0;
        for (auto& tile : Tiles())
            n += tile->IsFocused() ? 1 : 0;
        return n;
    }
    int32_t Bought() const { return static_cast<int32_t>(save->UpgradesBought()); }
    // Seconds of frames until the result panel opens (or `limit` passes).
    float SecondsUntilResult(float limit = 6) {
        // Counts frames at 60 a second. If the result never opens, the loop ends after limit x 60
        // frames and returns the limit, which then fails the caller's time check and does not hang
        // the test.
        int frames = 0;
        while (!result->IsShown() && frames < limit * 60) {
            Step();
            ++frames;
        }
        return frames / 60.0f;
    }

    std::shared_ptr<UpgradeData> data;
    CurrencyController* gold = nullptr;
    UpgradeSaveData* save = nullptr;
    UpgradeResultPanel* result = nullptr;
    UpgradePanel* panel = nullptr;
    std::vector<bool> states;
};

TEST_F(UpgradePanelTest, OneTilePerUpgradeInTheDataOrderNoneFocused) {
    ASSERT_EQ(Tiles().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Tiles()[i]->Info()->upgradeType, static_cast<Type>(i));
        EXPECT_EQ(Tiles()[i]->GetObject().Parent(), panel->parent.Get());
    }
    EXPECT_EQ(Focused(), 0);
    EXPECT_FALSE(result->IsShown()) << "hidden when the panel is created";
    // The third upgrade starts at 10, so its tile shows a value even at level 0.
    EXPECT_EQ(Tiles()[2]->valueText->GetText(), " 10%");
}

TEST_F(UpgradePanelTest, TheLotteryDrawsSixteenTilesAndLevelsUpTheLastAfter418Seconds) {
    SetGold(1000);
    Step();
    // Seeded before the press, because the first of the sixteen draws happens inside it.
    Engine::Random::Seed(77);
    panel->upgradeButton->Press();
    EXPECT_EQ(Focused(), 1) << "the first pick shows at once";
    const float seconds = SecondsUntilResult();
    // 16 picks of 0.17 s take 2.72 s, four blinks of 0.24 s take 0.96 s and the final hold 0.5 s,
    // 4.18 s in all. That is 250.8 frames, so the result can only open on a whole frame nearby;
    // the tolerance is one and a half frames.
    EXPECT_NEAR(seconds, 4.18f, 1.5f / 60);

    // Exactly 16 uniform draws over the tiles, and the 16th is the one levelled up.
    const uint32_t after = Engine::Random::NextUInt();
    Engine::Random::Seed(77);
    int last = -1;
    for (int i = 0; i < UpgradePanel::Picks; ++i)
        last = Engine::Random::Range(0, 3);
    EXPECT_EQ(Engine::Random::NextUInt(), after);
    EXPECT_EQ(save->GetUpgradeSaveItem(static_cast<Type>(last)), 1);
    EXPECT_EQ(Bought(), 1);
    EXPECT_EQ(Focused(), 0) << "the focus goes when the result shows";
    EXPECT_EQ(states, std::vector<bool>{true});
}

TEST_F(UpgradePanelTest, TheLastTileBlinksFourTimesBeforeTheResult) {
    SetGold(1000);
    Step();
    panel->upgradeButton->Press();
    // Sampled in the middle of each 0.12 s half of the blinks, from 16 x 0.17 = 2.72 s on.
    std::string seen;
    int frame = 0;
    for (float at = 2.72f + 0.06f; at < 4.1f; at += 0.12f) {
        // The frame count runs on from sample to sample and each target is rounded from the time
        // since the press. The first sample, at 2.78 s, falls on frame 167.
        while (frame < static_cast<int>(std::lround(at * 60))) {
            Step();
            ++frame;
        }
        seen += Focused() == 1 ? '1' : '0';
    }
    // The off samples lie at 2.90, 3.14, 3.38 and 3.62 s. The blinking ends at 3.68 s, and the
    // samples after that show the tile held on.
    EXPECT_EQ(seen, "101010101111") << "on for its last pick, four off-on blinks, then held";
    EXPECT_FALSE(result->IsShown());
}

TEST_F(UpgradePanelTest, TheResultShowsOldAndNewValuesAndClosesOnlyAfterHalfASecond) {
    // Level 2 gives the old value 10 + 2 x 2.5 = 15, and the next level gives 17.5. Show raises
    // the level itself through OnItemUpgraded, so the old value has to be taken before that.
    save->upgradeSaveDataItems = {0, 0, 2};
    result->Show(*Tiles()[2]); // startValue 10, increaseRate 2.5, level 2
    EXPECT_TRUE(result->IsShown());
    EXPECT_EQ(result->upgradeText->GetText(), "Upgrade 2");
    EXPECT_EQ(result->upgradeDescription->GetText(), "About upgrade 2");
    EXPECT_EQ(result->oldValueText->GetText(), " 15%");
    EXPECT_EQ(result->newValueText->GetText(), " 17.5%");
    EXPECT_EQ(save->GetUpgradeSaveItem(Type::AttackSpeed), 3) << "levelled up before it can be closed";

    // A press at once does nothing; after 0.5 s of real time one closes it, game time stopped or not.
    scene->GetTime().timeScale = 0;
    TapResult();
    EXPECT_TRUE(result->IsShown());
    // 30 frames are the 0.5 s of the wait. With the time scale at 0 a wait on game time would
    // never end, and the panel could not be closed.
    Step(30);
    TapResult();
    EXPECT_FALSE(result->IsShown());
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

TEST_F(UpgradePanelTest, TheButtonShowsThePriceAndOnlyWorksWhenTheGoldCoversIt) {
    // One gold short of the first price, to test the edge of the comparison; exactly 100 is enough
    // further down.
    SetGold(99);
    Step();
    EXPECT_EQ(panel->priceText->GetText(), "100");
    EXPECT_FALSE(panel->upgradeButton->Interactable());
    panel->upgradeButton->Press();
    EXPECT_EQ(Gold(), 99);
    EXPECT_FALSE(panel->IsLotteryRunning());

    SetGold(100);
    Step();
    EXPECT_TRUE(panel->upgradeButton->Interactable()) << "the button follows the gold";
    panel->upgradeButton->Press();
    EXPECT_EQ(Gold(), 0) << "paid when the lottery starts, through the gold counter";
    EXPECT_FALSE(panel->upgradeButton->Interactable());
    SecondsUntilResult();
    EXPECT_EQ(panel->priceText->GetText(), "175") << "one more bought: the price rises";

    // 1000 covers the new price of 175, so the open result is the only thing left that can keep
    // the button disabled.
    SetGold(1000);
    Step();
    EXPECT_FALSE(panel->upgradeButton->Interactable()) << "disabled until the result closes";
    // One frame more than the half second in which the result ignores presses.
    Step(31);
    TapResult();
    ASSERT_FALSE(result->IsShown());
    EXPECT_TRUE(panel->upgradeButton->Interactable());
}

TEST_F(UpgradePanelTest, ASecondPressDuringTheLotteryNeitherPaysNorDrawsAgain) {
    SetGold(1000);
    Step();
    panel->upgradeButton->Press();
    Step(30);
    // Calls the method directly, past the disabled button, so the guard has to be in SelectUpgrade
    // itself and not just in the button's state.
    panel->SelectUpgrade();
    EXPECT_EQ(Gold(), 900);
    SecondsUntilResult();
    // A second lottery started at 0.5 s would end about half a second after the first. Another 60
    // frames would let it finish and show up as a second level.
    Step(60);
    EXPECT_EQ(Bought(), 1);
}

TEST_F(UpgradePanelTest, LeavingThePageMidLotteryFinishesItAtOnce) {
    SetGold(100);
    Step();
    panel->upgradeButton->Press();
    // One second in, the lottery is still picking: sixteen picks take 2.72 s.
    Step(60);
    // The checks below run without a frame in between, so HidePanel has to finish the lottery
    // before it returns. Waiting for later frames would leave the gold spent and no level bought
    // if the page stayed closed.
    panel->HidePanel(true);
    EXPECT_EQ(Bought(), 1) << "the paid gold bought its level";
    EXPECT_TRUE(result->IsShown()) << "and the result is there to see";
    EXPECT_EQ(Focused(), 0);
    EXPECT_FALSE(panel->IsLotteryRunning());
    // Five seconds, longer than a whole lottery, so a leftover timer would have run out and added
    // a second level by now.
    Step(300);
    EXPECT_EQ(Bought(), 1) << "nothing more when the page comes back";
}

// ---------------------------------------------------------------- what upgrades change in play

TEST_F(UpgradeSaveTest, EachEffectAtLevelsZeroOneAndFive) {
    struct Case {
        int32_t level;
        int32_t cups;     // starting cups, +1 per level
        int32_t cupMoney; // a 5 cup with +10 % per level
        int32_t bonus;    // on a total of 212 with +5 % per level
    };
    // Results are rounded to the nearest whole number. At level 1 a cup of 5 is worth 5.5, paid as
    // 6, and 5 % of 212 is 10.6, paid as 11. At level 5 the cup is worth 7.5, paid as 8, and 25 %
    // of 212 is exactly 53.
    const Case cases[] = {{0, 0, 5, 0}, {1, 1, 6, 11}, {5, 5, 8, 53}};
    for (const auto& c : cases) {
        SetUp();
        Testing::MakeUpgradeSave(*scene, {{Effect::StartingCups, 0, 1, c.level},
                                          {Effect::CupValue, 0, 10, c.level},
                                          {Effect::FinishBonus, 0, 5, c.level}});
        EXPECT_EQ(UpgradeEffects::StartingCups(), c.cups) << c.level;
        EXPECT_EQ(UpgradeEffects::CupMoney(5), c.cupMoney) << c.level;
        EXPECT_EQ(UpgradeEffects::FinishBonus(212), c.bonus) << c.level;
        TearDown();
    }
}

TEST_F(UpgradeSaveTest, WithoutUpgradesOrWithAbsurdLevelsPlayStaysSound) {
    // No upgrade save exists in the scene yet, so each effect has to fall back to its neutral
    // value: no extra cups, the cup's own money and no bonus.
    EXPECT_EQ(UpgradeEffects::StartingCups(), 0);
    EXPECT_EQ(UpgradeEffects::CupMoney(7), 7);
    EXPECT_EQ(UpgradeEffects::FinishBonus(300), 0);
    // Two billion levels of 10 % would make a cup of 1000 worth about 2 x 10^11, far above 32
    // bits. The finish bonus comes to 30 x -5 = -150 %, which would take 450 from a total of 300
    // if it were not held at 0.
    Testing::MakeUpgradeSave(*scene, {{Effect::StartingCups, 0, 1, 2000000000},
                                      {Effect::CupValue, 0, 10, 2000000000},
                                      {Effect::FinishBonus, 0, -5, 30}});
    EXPECT_EQ(UpgradeEffects::StartingCups(), UpgradeEffects::MaxStartingCups);
    EXPECT_EQ(UpgradeEffects::CupMoney(1000), INT32_MAX) << "saturates";
    EXPECT_EQ(UpgradeEffects::FinishBonus(300), 0) << "a negative bonus takes nothing";
}

} // namespace
