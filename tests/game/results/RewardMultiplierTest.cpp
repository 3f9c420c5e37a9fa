// The reward multiplier: the slot under the arrow, the shown multiplier and amount, truncation,
// the free claim that is used once per installation, the skip, and the way back to the menu.
#include "game/results/RewardMultiplier.h"
#include "ResultsFixture.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "platform/services/Culture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

using namespace Game;

namespace {

// The limits mirror around zero and belong to the inner slot: 12 is still slot 2, 40 still slot 1
// and 50 still slot 0, with 3 and 4 on the negative side. Beyond 50 either way, and for a NaN, the
// previous slot is returned unchanged.
TEST(RewardMultiplierRules, TheSlotUnderTheArrow) {
    // Not a slot the dial has, so a kept value cannot be mistaken for a computed one from 0 to 4.
    const int keep = -7; // the slot before
    struct Case {
        float angle;
        int slot;
    } cases[] = {
        {0, 2},
        {-0.0f, 2},
        {12, 2},
        {-12, 2},
        {12.5f, 1},
        {-12.5f, 3},
        {40, 1},
        {-40, 3},
        {40.5f, 0},
        {45, 0},
        {-45, 4},
        {50, 0},
        {-50, 4},
        {50.01f, keep},
        {55, keep},
        {-90, keep},
        {std::numeric_limits<float>::quiet_NaN(), keep},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RewardMultiplier::SlotForAngle(c.angle, keep), c.slot) << c.angle;
}

TEST(RewardMultiplierRules, MultiplierTextAndTruncatedReward) {
    // Rewards are cut, not rounded: 100 x 0.999 is 99.9 and pays 99. The 1.15 row depends on float
    // arithmetic: 1.15f lies slightly below 1.15, and its product with 100 becomes 115 only when
    // rounded to float. Computed in double it would stay just under 115 and pay 114. The last row
    // limits the text to seven significant digits.
    struct Case {
        float multiplier;
        const char* text;
        int32_t reward;
    } cases[] = {
        {2, "2X", 200},
        {1.5f, "1.5X", 150},
        {2.25f, "2.25X", 225},
        {1.234f, "1.234X", 123},
        {1.15f, "1.15X", 115},
        {0.999f, "0.999X", 99},
        {3.3333333f, "3.333333X", 333},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RewardMultiplier::FormatMultiplier(c.multiplier), c.text);
        EXPECT_EQ(RewardMultiplier::Reward(100, c.multiplier), c.reward) << c.multiplier;
    }
    // Converting a float outside the int32 range is undefined in C++, so the result has to be
    // clamped first. A NaN has no nearest limit and pays 0.
    EXPECT_EQ(RewardMultiplier::Reward(100, 1e30f), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(RewardMultiplier::Reward(100, -1e30f), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(RewardMultiplier::Reward(100, std::nanf("")), 0);
}

TEST(RewardMultiplierRules, TheDecimalSeparatorIsTheCulturesOwn) {
    Engine::Culture::SetCurrent(Engine::Culture::FromName("de-DE"));
    EXPECT_EQ(RewardMultiplier::FormatMultiplier(1.5f), "1,5X");
    // The culture is shared by the whole process. Without this line later tests would format with
    // a comma; a failed EXPECT does not end the test, so the line is still reached.
    Engine::Culture::SetCurrent(Engine::Culture::Invariant());
}

// Builds a complete dial with arrow, labels, buttons and five slot items, and leaves it hidden on
// a won level. Tests open it themselves, either through Open or step by step when the opening is
// what they check.
class RewardMultiplierTest : public Testing::ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        Engine::SceneObject& dial = MakeRect("Multiplier", {900, 700});
        multiplier = &dial.AddComponent<RewardMultiplier>();
        Engine::SceneObject& arrow = MakeRect("Arrow", {40, 300}, &dial);
        multiplier->arrow = &arrow.AddComponent<Engine::UI::Image>();
        arrow.SetActive(true);
        Engine::SceneObject& icon = MakeRect("Rewarded", {80, 80}, &dial);
        multiplier->rewardedIcon = &icon.AddComponent<Engine::UI::Image>();
        icon.SetActive(true);
        multiplier->freeText = &MakeText("Free", &dial);
        multiplier->multiplierText = &MakeText("Current", &dial);
        multiplier->claimButton = &MakeButton("Claim", &dial);
        multiplier->claimButtonText = &MakeText("Amount", &multiplier->claimButton->GetObject());
        multiplier->skipButton = &MakeButton("Skip", &dial);
        multiplier->skipButtonText = &MakeText("Label", &multiplier->skipButton->GetObject());
        multiplier->goldEarned = &MakeText("Gold", &dial);
        for (int i = 0; i < 5; ++i) {
            Engine::SceneObject& slot = MakeRect("Slot" + std::to_string(i), {120, 80}, &dial);
            auto& item = slot.AddComponent<RewardMultiplierItem>();
            item.multiplierText = &MakeText("Label", &slot);
            slot.SetActive(true);
            multiplier->items.emplace_back(&item);
        }
        // On the base of 100 these pay 300, 200, 150, 225 and 123. All five differ, so an amount
        // identifies its slot, and the last one also shows the truncation.
        multiplier->rewardMultipliers = {3, 2, 1.5f, 2.25f, 1.234f};
        // Both ends lie outside the 50 degrees the slots cover, so each swing begins and ends in
        // the range where the slot is merely kept.
        multiplier->rotateAngle = {60, -60};
        dial.SetActive(true);
        Step(); // first frame: hides itself, fills the slots, binds the buttons
        FinishLevel(true);
    }

    // Opens the dial as the success screen does and waits for the swing to start.
    void Open() {
        // The amount is filled in before the animation starts, so the label already reads 100
        // while the dial pops in.
        multiplier->FillData();
        multiplier->AnimateOpen();
        // 26 frames are 0.43 s, just over the 0.4 s pop that comes before the swing.
        Step(26);
        ASSERT_TRUE(multiplier->IsSwinging());
    }
    // Runs frames until the arrow's slot is `slot`.
    void SwingTo(int slot) {
        // 600 frames are 10 s, more than two round trips of 4.5 s, so each slot comes by in that
        // time. The limit turns a stuck arrow into a failed check and not an endless loop.
        for (int i = 0; i < 600 && multiplier->Slot() != slot; ++i)
            Step();
        ASSERT_EQ(multiplier->Slot(), slot);
    }

    RewardMultiplier* multiplier = nullptr;
};

TEST_F(RewardMultiplierTest, TheDialWaitsHiddenWithItsSlotsFilled) {
    EXPECT_FALSE(multiplier->GetObject().ActiveSelf());
    const char* labels[] = {"3X", "2X", "1.5X", "2.25X", "1.234X"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(multiplier->items[static_cast<size_t>(i)]->multiplierText->GetText(), labels[i]);
}

TEST_F(RewardMultiplierTest, TheSwingShowsTheSlotUnderTheArrowAndWhatAClaimWouldPay) {
    // Not through Open, because the zero scale can only be seen before the first frame of the pop.
    multiplier->FillData();
    multiplier->AnimateOpen();
    EXPECT_EQ(multiplier->goldEarned->GetText(), "100");
    EXPECT_FLOAT_EQ(multiplier->GetObject().LocalScale().x, 0.0f) << "the dial pops in from nothing";
    Step(26);
    ASSERT_TRUE(multiplier->IsSwinging());
    // Starting beyond the dial, slot 0 shows until the arrow enters it.
    EXPECT_EQ(multiplier->multiplierText->GetText(), "3X");
    EXPECT_EQ(multiplier->claimButtonText->GetText(), "300");
    int lastSlot = multiplier->Slot();
    std::vector<int> visited{lastSlot};
    // Five seconds cover the 4.5 s round trip. In the half second left the arrow is back around
    // its starting end and slot 0 still holds, so the list gets no further entry.
    for (int i = 0; i < 60 * 5; ++i) {
        Step();
        const float angle = multiplier->arrow->GetObject().LocalEulerAngles().z;
        // The angle is read back as a value from 0 to 360, while the slot rule takes signed
        // angles: 330 becomes -30, which is slot 3.
        const float signedAngle = angle > 180 ? angle - 360 : angle;
        // The previous slot has to be passed in, since at 55 degrees, for example, the rule has no
        // slot of its own and returns that one.
        EXPECT_EQ(multiplier->Slot(), RewardMultiplier::SlotForAngle(signedAngle, lastSlot)) << signedAngle;
        EXPECT_EQ(multiplier->multiplierText->GetText(),
                  RewardMultiplier::FormatMultiplier(multiplier->Multiplier()));
        EXPECT_EQ(multiplier->claimButtonText->GetText(),
                  std::to_string(RewardMultiplier::Reward(100, multiplier->Multiplier())));
        if (multiplier->Slot() != lastSlot) visited.push_back(multiplier->Slot());
        lastSlot = multiplier->Slot();
    }
    // There and back: 0 1 2 3 4 3 2 1 0 (2.25 s each way).
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4, 3, 2, 1, 0}));
}

TEST_F(RewardMultiplierTest, TheFirstClaimIsFreeAndLaterOnesTakeTheRewardedPath) {
    Open();
    EXPECT_TRUE(multiplier->freeText->IsEnabled());
    EXPECT_FALSE(multiplier->rewardedIcon->IsEnabled());
    // 100 x 1.234 is 123.4, so this slot shows that the fraction is dropped all the way to the
    // stored gold.
    SwingTo(4); // 1.234
    multiplier->claimButton->Press();
    EXPECT_EQ(counter->GetCurrentAmount(), 0) << "nothing goes to the in-level counter";
    EXPECT_TRUE(DesignEvents().empty()) << "the free claim sends no design event";
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), AudioType::MultiplierClaimed), 1);
    // The stored flag decides between the free label and the rewarded icon, so it must already be
    // set when the dial opens again.
    EXPECT_TRUE(PlayerPrefKeys::GetDidClaimRewardMultiplier());
    EXPECT_FALSE(multiplier->GetObject().ActiveSelf()) << "hidden at once; a second press is impossible";
    EXPECT_TRUE(multiplier->IsSwinging()) << "the swing runs on until the return";

    // The count runs while hidden: 100 -> 123 over 0.5 s, then 1 s, then the menu.
    Step(15);
    // 15 frames are 0.25 s, half of the count, so the label must be strictly between both ends.
    const int midway = std::atoi(multiplier->goldEarned->GetText().c_str());
    EXPECT_GT(midway, 100);
    EXPECT_LT(midway, 123);
    Step(16);
    EXPECT_EQ(multiplier->goldEarned->GetText(), "123");
    EXPECT_EQ(gameManager->CurrentGameState(), GameState::FinishSuccess);
    // That makes 89 frames since the press, or 1.48 s, just short of the return at 1.5 s. The next
    // three reach 1.53 s.
    Step(58);
    EXPECT_EQ(gameManager->CurrentGameState(), GameState::FinishSuccess);
    Step(3); // 1.5 s after the press
    EXPECT_EQ(gameManager->CurrentGameState(), GameState::Menu);
    EXPECT_FALSE(multiplier->IsSwinging());
    // Back in the menu the claim is paid as gold: its coins fly into the gold counter, which
    // stores the full multiplied amount, truncated, as they land.
    EXPECT_EQ(StoredGold(), 0);
    // Gives the coins 1.83 s to land; up to then the stored gold stays at 0, as checked just
    // before.
    Step(110);
    EXPECT_EQ(StoredGold(), 123);
    EXPECT_EQ(gold->GetCurrentAmount(), 123);

    // The next level: the rewarded path, paying the same.
    gameManager->StartGameplay();
    // Play starts from the menu reached above, so FinishLevel with its loading steps is not used.
    EventManager::OnGameplayFinished(true);
    counter->SetCurrentAmount(0);
    Open();
    EXPECT_FALSE(multiplier->freeText->IsEnabled());
    EXPECT_TRUE(multiplier->rewardedIcon->IsEnabled());
    SwingTo(2); // 1.5
    multiplier->claimButton->Press();
    EXPECT_EQ(DesignEvents(), (std::vector<std::string>{"GoldMultiplierRewardedClaimed"}));
    // The first 100 frames cover the 1.5 s until the menu, the other 110 the flight of the coins.
    Step(100 + 110);
    EXPECT_EQ(gameManager->CurrentGameState(), GameState::Menu);
    EXPECT_EQ(StoredGold(), 123 + 150);
}

TEST_F(RewardMultiplierTest, TheSkipShowsAfterTwoSecondsAndPaysTheBaseAtOnce) {
    multiplier->FillData();
    multiplier->AnimateOpen();
    EXPECT_FALSE(multiplier->skipButton->GetObject().ActiveSelf());
    EXPECT_FLOAT_EQ(multiplier->skipButtonText->Alpha(), 0.0f);
    // 119 frames are 1.98 s and 121 are 2.02 s, so the two checks enclose the moment the button
    // appears.
    Step(119);
    EXPECT_FALSE(multiplier->skipButton->GetObject().ActiveSelf());
    Step(2);
    EXPECT_TRUE(multiplier->skipButton->GetObject().ActiveSelf());
    // Half a second into the fade; with the 31 frames that follow, 182 have passed, or 3.03 s, and
    // the fade is complete.
    Step(30);
    EXPECT_GT(multiplier->skipButtonText->Alpha(), 0.2f);
    EXPECT_LT(multiplier->skipButtonText->Alpha(), 1.0f) << "the label fades in over a second";
    Step(31);
    EXPECT_FLOAT_EQ(multiplier->skipButtonText->Alpha(), 1.0f);

    std::vector<std::string> shown;
    // Attached just before the press, so the list holds only what the skip itself does to the
    // counter.
    counter->onTextChanged = [&](const std::string& text) { shown.push_back(text); };
    multiplier->skipButton->Press();
    EXPECT_EQ(gameManager->CurrentGameState(), GameState::Menu) << "a skip returns at once";
    // The in-level counter is only set back to 0 for the next level; the base is paid as gold.
    EXPECT_EQ(shown, (std::vector<std::string>{"0"}));
    Step(110);
    EXPECT_EQ(StoredGold(), 100);
    EXPECT_FALSE(multiplier->IsSwinging());
    EXPECT_FALSE(PlayerPrefKeys::GetDidClaimRewardMultiplier()) << "a skip leaves the free claim";
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), AudioType::MultiplierClaimed), 0) << "nothing claimed";
}

TEST_F(RewardMultiplierTest, TooFewMultipliersIsReportedAndMissingSlotsPayTheBase) {
    Engine::SceneObject& dial = MakeRect("Short", {900, 700});
    auto& shortDial = dial.AddComponent<RewardMultiplier>();
    shortDial.rewardMultipliers = {2};
    // Start and end are equal, so the arrow rests at 0 degrees and the slot is always 2, an index
    // the single multiplier does not cover. The factor falls back to 1, which pays the base. No
    // label, button or arrow is set on this dial either, so it must also open without them.
    shortDial.rotateAngle = {0, 0};
    // In place before activation, since the report comes as the dial starts up.
    Engine::LogCapture log;
    dial.SetActive(true);
    Step();
    EXPECT_EQ(log.Count(Engine::Log::Level::Error, "rewardMultipliers"), 1);
    shortDial.AnimateOpen();
    Step(26);
    EXPECT_EQ(shortDial.Slot(), 2);
    EXPECT_FLOAT_EQ(shortDial.Multiplier(), 1.0f);
}

} // namespace
