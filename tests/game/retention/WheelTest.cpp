// Wheel of fortune: the gift of a final angle, the free spin and its waiting time, a spin of
// four seconds that pays once it stops, spins between free ones paid in gems, the clock set
// back, and, on the shipped wheel, that the gift paid is always the sector drawn under the
// pointer.
#include "RetentionFixture.h"
#include "game/flow/EventManager.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/retention/WheelController.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"

#include <array>
#include <cmath>

using namespace Game;
using GiftType = WheelController::GiftType;

namespace {

// Fixture and tests that drive the wheel through its button presses, a hand-set device clock and
// stepped frames. The two subscriptions made in SetUp gather reminder times and spent gems while
// the base fixture's payout list shows what was won, so a test reads results instead of looking
// inside the controller. Build wires a small wheel of four equal sectors. A tick must follow a
// change of clock or gems before labels and buttons are read, and frames must run before a payout
// can appear. The last test swaps the hand-made wheel for the shipped template and compares
// payouts with the drawn geometry.
class WheelTest : public Testing::RetentionTest {
protected:
    void SetUp() override {
        RetentionTest::SetUp();
        EventManager::FreeSpinReadyWhen().Add(this, [this](float h, float m, float s) {
            reminders.push_back({h, m, s});
        });
        // Counts what spins cost, and fails the test at once if a spin is ever charged in
        // something other than gems.
        CurrencyManager::CurrencySpent().Add(this, [this](CurrencyType type, int32_t amount) {
            EXPECT_EQ(type, CurrencyType::Gem);
            spent += amount;
        });
    }

    void Build() {
        wheelButton = &MakeButton("WheelButton");
        buttonText = &MakeText("Label", &wheelButton->GetObject());
        badge = &MakeRect("Badge", {60, 60}, &wheelButton->GetObject());
        Engine::SceneObject& popup = MakeRect("Wheel", {1080, 1920});
        wheel = &popup.AddComponent<WheelController>();
        wheel->mainMenu = mainMenu;
        wheel->wheelButton = wheelButton;
        wheel->wheelButtonText = buttonText;
        wheel->wheelButtonBadge = badge;
        wheel->quitButton = &MakeButton("Close", &popup);
        wheel->spinButton = &MakeButton("Spin", &popup);
        Engine::SceneObject& freeGroup = MakeRect("Free", {300, 100}, &wheel->spinButton->GetObject());
        wheel->spinButtonText = &MakeText("Label", &freeGroup);
        freeGroup.SetActive(true);
        wheel->freeText = &freeGroup;
        Engine::SceneObject& paid = MakeRect("Paid", {300, 100}, &wheel->spinButton->GetObject());
        wheel->spinPriceText = &MakeText("Price", &paid);
        paid.SetActive(true);
        wheel->rwIcon = &paid;
        Engine::SceneObject& next = MakeRect("NextSpin", {600, 100}, &popup);
        wheel->nextSpinTime = &MakeText("Time", &next);
        next.SetActive(true);
        wheel->nextSpinTimeParent = &next;
        Engine::SceneObject& pin = MakeRect("Pin", {800, 800}, &popup);
        pin.SetActive(true);
        wheel->pin = pin.GetComponent<Engine::UI::RectTransform>();
        // Hours, minutes, seconds: the eight hours that the reminder carries as {8, 0, 0} and that
        // the waiting tests count down from.
        wheel->freeSpinTime = Engine::Vec3(8, 0, 0);
        // Start angles, index for index with giftData. Both lists must keep the same length and
        // order, since the sector found by angle picks the gift.
        wheel->angles = {0, 90, 180, 270};
        wheel->giftData = {{nullptr, GiftType::Gold, 100},
                           {nullptr, GiftType::Gem, 5},
                           {nullptr, GiftType::Gold, 250},
                           {nullptr, GiftType::Gem, 45}};
        wheel->spinPrice = 10;
        // Activation comes last, when the references and settings above are in place. The popup
        // does not stay open: right after Build a test finds it inactive again, until the wheel
        // button is pressed.
        popup.SetActive(true);
    }

    void Open() { wheelButton->Press(); }
    void Spin() { wheel->spinButton->Press(); }
    void RunSeconds(float seconds) { Step(static_cast<int>(std::ceil(seconds * 60))); }
    bool Free() const { return wheel->IsFreeSpinReady(); }
    bool SpinShown() const { return wheel->spinButton->GetObject().ActiveSelf(); }
    float PinAngle() const { return wheel->pin->GetObject().LocalEulerAngles().z; }
    // Places the clock relative to the stored date of the last spin rather than to the present, so
    // successive calls do not add up. The tick afterwards is what brings the labels and the ready
    // state up to date.
    void SpinAfterSeconds(double seconds) {
        Engine::DeviceClock::SetNow(PlayerPrefKeys::GetLastWheelRewardDate().AddSeconds(seconds));
        Tick();
    }

    WheelController* wheel = nullptr;
    Engine::UI::Button* wheelButton = nullptr;
    Engine::UI::Text* buttonText = nullptr;
    Engine::SceneObject* badge = nullptr;
    std::vector<std::array<float, 3>> reminders;
    int32_t spent = 0;
};

// Full turns are dropped first, then the comparison is strict. 1170 is 90 past three turns and
// does not exceed the start at 90, so it stays gift 0, while 1171 leaves 91 and gives gift 1. A
// negative angle wraps round as well: -10 counts as 350 and gives gift 3.
TEST_F(WheelTest, TheGiftIsTheLastSectorWhoseStartTheAngleExceeds) {
    Build();
    const struct {
        float angle;
        int gift;
    } cases[] = {{1170, 0}, {1171, 1}, {0, 0},   {0.5f, 0}, {90, 0},   {90.5f, 1},
                 {270, 2},  {271, 3},  {359, 3}, {360, 0},  {1439, 3}, {-10, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(wheel->GetGift(c.angle), c.gift) << c.angle;
    // With the first start above zero, an angle of 5 exceeds no start at all, and the lookup must
    // still return a valid index.
    wheel->angles = {10, 100, 190, 280};
    EXPECT_EQ(wheel->GetGift(5), 0) << "below every start angle: the first gift";
}

TEST_F(WheelTest, AFreshInstallShowsTheFreeSpinAtTheFirstTick) {
    Build();
    EXPECT_FALSE(wheel->GetObject().ActiveSelf()) << "the popup waits for its button";
    Tick();
    EXPECT_TRUE(Free());
    EXPECT_EQ(buttonText->GetText(), "Free");
    EXPECT_EQ(wheel->spinButtonText->GetText(), "Free");
    EXPECT_TRUE(wheel->freeText->ActiveSelf());
    EXPECT_FALSE(wheel->rwIcon->ActiveSelf());
    EXPECT_FALSE(wheel->nextSpinTimeParent->ActiveSelf());
    EXPECT_TRUE(badge->ActiveSelf());
    EXPECT_EQ(wheel->spinPriceText->GetText(), "10");
    EXPECT_EQ(PlayerPrefKeys::GetLastWheelRewardDate(), Now().AddDays(-3))
        << "a fresh install spun three days ago";
}

TEST_F(WheelTest, ASpinTurnsForFourSecondsThenPaysAndRestartsTheWait) {
    Build();
    Tick();
    Open();
    wheel->rotateRange = Engine::Vec2(1080 + 45, 1080 + 45); // three turns and 45 degrees: gift 0
    Spin();
    EXPECT_FALSE(SpinShown()) << "hidden while it turns";
    // The reminder, the new spin date and the end of the free state are all due at the press,
    // before the wheel has stopped, so quitting in mid-spin cannot bring the free spin back.
    EXPECT_EQ(reminders, (std::vector<std::array<float, 3>>{{8, 0, 0}}));
    EXPECT_EQ(PlayerPrefKeys::GetLastWheelRewardDate(), Now());
    EXPECT_FALSE(Free());
    EXPECT_FALSE(badge->ActiveSelf());
    RunSeconds(2);
    const float half = PinAngle();
    EXPECT_GT(half, 0.0f) << "turning";
    // That makes 3.9 of the four seconds; the next 0.2 carry the spin past its end.
    RunSeconds(1.9f);
    EXPECT_TRUE(payouts.empty()) << "nothing before it stops";
    // Euler angles wrap at 360, so the later reading may be the smaller one. Adding a turn before
    // the remainder keeps the difference positive, for example from 300 to 20 gives 80.
    EXPECT_GT(std::fmod(PinAngle() - half + 360.0f, 360.0f), 0.0f);
    RunSeconds(0.2f);
    EXPECT_EQ(payouts, (std::vector<Testing::Payout>{{CurrencyType::Gold, 30, 100}}));
    EXPECT_NEAR(PinAngle(), 45, 0.01f);
    // The result keeps the full turns, 1080 + 45, while the pin itself reads 45.
    EXPECT_FLOAT_EQ(wheel->ResultAngle(), 1125);
    EXPECT_TRUE(SpinShown());
    EXPECT_TRUE(wheel->nextSpinTimeParent->ActiveSelf());
    EXPECT_EQ(spent, 0) << "the free spin costs nothing";

    // The next spin starts from where the wheel stopped.
    wheel->rotateRange = Engine::Vec2(90, 90);
    prefs->SetInt("DiamondCurrency", 10);
    Tick(); // a spin leaves the button off until the next tick
    Spin();
    RunSeconds(4.1f);
    // The start is the resting angle without its full turns: 45 + 90 = 135, not 1125 + 90. 135
    // lies past the start at 90, so gift 1 pays 5 gems.
    EXPECT_FLOAT_EQ(wheel->ResultAngle(), 135);
    EXPECT_EQ(payouts.back(), (Testing::Payout{CurrencyType::Gem, 5, 5}));
}

TEST_F(WheelTest, TheFreeSpinReturnsWhenOneSecondOrLessIsLeft) {
    Build();
    Tick();
    Open();
    Spin();
    RunSeconds(4.1f);
    const double wait = 8 * 3600;
    // The wait is 28800 seconds. After 5 of them 28795 are left, which is 7h 59m 55s, and the
    // label drops the seconds. At exactly 3600 left it still shows hours; at 3599 it changes to
    // minutes and seconds.
    const struct {
        double after;
        bool free;
        const char* label;
    } cases[] = {{5, false, "7h 59m"},
                 {wait - 3600, false, "1h 0m"},
                 {wait - 3599, false, "59m 59s"},
                 {wait - 2, false, "0m 2s"},
                 {wait - 1, true, "Free"}};
    for (const auto& c : cases) {
        SpinAfterSeconds(c.after);
        EXPECT_EQ(Free(), c.free) << c.after;
        EXPECT_EQ(buttonText->GetText(), c.label) << c.after;
        if (!c.free) {
            EXPECT_EQ(wheel->nextSpinTime->GetText(), c.label) << c.after;
            EXPECT_TRUE(wheel->rwIcon->ActiveSelf()) << "the price shows while it cools down";
        }
    }
    // The two checks differ on purpose at this point: IsFreeSpinReady, behind Free, already says
    // yes with one second left, while CheckFreeSpinReady says yes only later, here tested one
    // second past the full wait.
    EXPECT_FALSE(wheel->CheckFreeSpinReady()) << "exactly one second left is shown free, but not over yet";
    SpinAfterSeconds(wait + 1);
    EXPECT_TRUE(wheel->CheckFreeSpinReady());
}

TEST_F(WheelTest, BetweenFreeSpinsASpinCostsGemsAndNeedsThem) {
    Build();
    Tick();
    Open();
    Spin();
    RunSeconds(4.1f);
    SpinAfterSeconds(60);
    EXPECT_FALSE(wheel->spinButton->Interactable()) << "no gems: the button is off";
    // Both ways in are tried, the press on the disabled button and the direct call, because
    // StartWheel has to refuse by itself when the gems are short. The payout count stays at the
    // one from the free spin.
    Spin();
    wheel->StartWheel();
    EXPECT_FALSE(wheel->IsSpinning());
    EXPECT_EQ(payouts.size(), 1u);

    // 25 gems cover the price of 10, but the button only turns on at the tick that follows.
    prefs->SetInt("DiamondCurrency", 25);
    Tick();
    EXPECT_TRUE(wheel->spinButton->Interactable());
    Spin();
    EXPECT_EQ(spent, 10);
    EXPECT_EQ(reminders.size(), 2u) << "a paid spin restarts the wait too";
    RunSeconds(4.1f);
    EXPECT_EQ(payouts.size(), 2u);
}

TEST_F(WheelTest, ASpinDateInTheFutureWaitsTheFullTimeFromNow) {
    Build();
    // Left alone, a date one day ahead would mean a wait of 24 + 8 = 32 hours. The tick replaces
    // it with the present time, so the label reads 8h 0m, and logs one warning.
    PlayerPrefKeys::SetLastWheelRewardDate(Now().AddDays(1)); // the clock was set back
    Engine::LogCapture log;
    Tick();
    EXPECT_FALSE(Free());
    EXPECT_EQ(buttonText->GetText(), "8h 0m");
    EXPECT_EQ(PlayerPrefKeys::GetLastWheelRewardDate(), Now());
    EXPECT_EQ(log.Count(Engine::Log::Level::Warning, "LastWheelRewardDate"), 1);
}

TEST_F(WheelTest, ARestartBetweenEveryStepKeepsTheWait) {
    Build();
    Tick();
    Open();
    Spin();
    RunSeconds(4.1f);
    ASSERT_EQ(payouts.size(), 1u);
    // Kept to show that neither the restart nor the new controller's first tick rewrites the
    // stored date.
    const Engine::DateTime spun = PlayerPrefKeys::GetLastWheelRewardDate();
    Restart();
    Advance(3 * 3600);
    // The new controller has only the saved date to go by: 8 hours less the 3 that passed leaves
    // 5h 0m.
    Build();
    Tick();
    EXPECT_FALSE(Free()) << "the wait runs on from the spin";
    EXPECT_EQ(buttonText->GetText(), "5h 0m");
    EXPECT_EQ(PlayerPrefKeys::GetLastWheelRewardDate(), spun);
    Restart();
    Engine::DeviceClock::SetNow(spun.AddSeconds(8 * 3600 - 1));
    Build();
    Tick();
    EXPECT_TRUE(Free()) << "one second left already counts as free";
    Open();
    Spin();
    EXPECT_EQ(spent, 0) << "the free spin is free after a restart too";
}

// ---------------------------------------------------------------- the shipped wheel

// Clockwise degrees from the pin's up direction to a point, in the pin's own frame.
float ClockwiseInPin(const Engine::SceneObject& pin, Engine::Vec3 world) {
    // Going into the pin's frame cancels its rotation, so a fixed pointer gives a different angle
    // as the wheel turns. Passing x before y to atan2 measures from up and clockwise: a point to
    // the right gives 90, one to the left gives -90, which becomes 270.
    Engine::Vec3 p = pin.InverseTransformPoint(world);
    float c = std::atan2(p.x, p.y) * 180.0f / 3.14159265f;
    return c < 0 ? c + 360.0f : c;
}
Engine::Vec3 Centre(const Engine::SceneObject& o) {
    // The midpoint of two opposite corners is the centre whatever the pivot or rotation, which the
    // object's position alone would not be.
    auto c = o.GetComponent<Engine::UI::RectTransform>()->WorldCorners();
    return (c[0] + c[2]) * 0.5f;
}

TEST_F(WheelTest, OnTheShippedWheelTheGiftPaidIsTheSectorUnderThePointer) {
    auto source = Engine::Resources::LoadTemplate("UI/WheelOfFortune");
    ASSERT_TRUE(source);
    Engine::Ref<Engine::SceneObject> root = scene->Instantiate(*source, &CanvasObject());
    ASSERT_TRUE(root);
    wheel = root->GetComponent<WheelController>();
    ASSERT_NE(wheel, nullptr);
    // Only the first spin can be free, so a price of zero lets the many spins below run without
    // gems. The short duration is about 3 frames at 60 a second, well within the 10 stepped for
    // each.
    wheel->spinPrice = 0;
    wheel->rotateDuration = 0.05f;
    root->SetActive(true);
    Engine::SceneObject& pin = wheel->pin->GetObject();
    const Engine::SceneObject* pointer = root->Find("Wheel/Pointer");
    ASSERT_NE(pointer, nullptr);

    // The sectors as drawn: each a radial fill from its top, clockwise, turned by its rotation.
    struct Drawn {
        float start, size;
        bool Holds(float clockwise) const {
            // Degrees past the sector's start. The added 720 keeps the value positive across the
            // top: for a start of 350 and an angle of 10 it is 380, so 20 degrees in. Points
            // exactly on either edge belong to no sector.
            float rel = std::fmod(clockwise - start + 720.0f, 360.0f);
            return rel > 0 && rel < size;
        }
    };
    std::vector<Drawn> drawn;
    // Sectors are numbered without gaps, so the first missing name ends the list. The size checks
    // below then catch a sector without an angle or a gift.
    for (int i = 0;; ++i) {
        const Engine::SceneObject* s = pin.Find("Sector" + std::to_string(i));
        if (!s) break;
        auto* image = s->GetComponent<Engine::UI::Image>();
        // Euler z grows counterclockwise, so the clockwise start is 360 minus it; the remainder
        // turns 360 back into 0. A z of 270 starts at 90, and a fill of 0.25 spans 90 degrees.
        drawn.push_back({std::fmod(360.0f - s->LocalEulerAngles().z, 360.0f), image->fillAmount * 360.0f});
    }
    ASSERT_EQ(drawn.size(), wheel->angles.size());
    ASSERT_EQ(wheel->giftData.size(), wheel->angles.size());

    for (size_t i = 0; i < drawn.size(); ++i) {
        const WheelController::GiftData& gift = wheel->giftData[i];
        ASSERT_TRUE(gift.wheelGift) << i;
        Step(); // the layout places the labels
        EXPECT_TRUE(drawn[i].Holds(ClockwiseInPin(pin, Centre(gift.wheelGift->GetObject()))))
            << "gift " << i << "'s label sits in its sector";
        EXPECT_EQ(gift.wheelGift->amountText->GetText(), std::to_string(gift.amount));
        // Land near both edges of the sector and in its middle.
        for (float into : {0.5f, drawn[i].size / 2, drawn[i].size - 0.5f}) {
            // A spin starts from where the pin rests, so it goes back to zero to make the turn
            // below also the final angle. Turning the pin counterclockwise by some angle brings
            // the point that many degrees clockwise on it to the top.
            pin.SetLocalEulerAngles(Engine::Vec3(0));
            const float turn = 1080 + drawn[i].start + into;
            wheel->rotateRange = Engine::Vec2(turn, turn);
            // Emptied for each spin, so that a size of 1 means this spin paid exactly once.
            payouts.clear();
            wheel->StartWheel();
            Step(10);
            ASSERT_EQ(payouts.size(), 1u) << i << " " << into;
            const auto type = gift.giftType == GiftType::Gem ? CurrencyType::Gem : CurrencyType::Gold;
            EXPECT_EQ(payouts[0].currency, type) << i << " " << into;
            EXPECT_EQ(payouts[0].amount, gift.amount) << i << " " << into;
            EXPECT_TRUE(drawn[i].Holds(ClockwiseInPin(pin, Centre(*pointer))))
                << "sector " << i << " is under the pointer, " << into << " degrees in";
        }
    }
}

} // namespace
