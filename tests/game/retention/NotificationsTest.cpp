// Local notifications: the come-back reminder at every start (after a cancel-all, on the game's
// channel), the free-wheel and login reminders from the reminder events, replaced by id, spans
// handed over as they are, and the start order with the feature switches and the login rewards.
#include "../ui/UiFixture.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameSettings.h"
#include "game/retention/LoginRewardsController.h"
#include "game/retention/NotificationManager.h"
#include "game/retention/NotificationPermissionButton.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/services/LocalNotifications.h"
#include "support/GameTest.h"

using namespace Game;
using Engine::DateTime;
using Engine::DeviceClock;
using Call = Engine::RecordingNotifications::Call;
using Kind = Call::Kind;

namespace {

// Every expected fire time below is written as an offset from this moment, so the clock has to
// stand here when a test begins.
const DateTime kStart = DateTime::FromCivil(2026, 12, 24, 9, 30, 0);

// Puts a recorder in place of the device's notification service. It keeps the list of calls in
// order as well as the notifications still pending, so a test can check both how the manager got
// there and what is left.
class NotificationsTest : public Testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        DeviceClock::SetNow(kStart);
        notes = std::make_shared<Engine::RecordingNotifications>();
        // Has to be installed before a manager starts, since the manager calls the service during
        // its start.
        Engine::LocalNotifications::Install(notes);
    }
    void TearDown() override {
        DeviceClock::UseSystemClock();
        // The cache is shared by the whole process. ShippedNotificationsTest changes a loaded
        // GameSettings object, and without this a later test could get the changed one.
        Engine::Resources::ClearCache();
        GameTest::TearDown();
    }
    // The object is switched off while the component is added and filled, so the manager's start,
    // which already schedules the come-back reminder, finds its title and text set.
    NotificationManager& Start() {
        auto& o = scene->CreateObject("Notifications");
        o.SetActive(false);
        auto& manager = o.AddComponent<NotificationManager>();
        manager.notificationTitle = "Your cups are waiting!";
        manager.notificationText = "Come back";
        o.SetActive(true);
        return manager;
    }
    // The next start of the game: a new scene, the same notification service.
    void Restart() {
        // notes and the clock are kept on purpose: reminders of the earlier run are still pending
        // when the next manager starts, as they would be on a device.
        scene = std::make_unique<Engine::Scene>();
        // Drops the subscriptions of the earlier run, so that an event raised later reaches only
        // the new manager.
        EventManager::Clear();
    }
    // The enum's values serve as the notification ids, for example 100 for Default and 102 for
    // FreeWheel. Returns null when nothing with that id is pending.
    const Engine::LocalNotifications::Notification*
    Pending(NotificationManager::NotificationType type) const {
        return notes->Find(static_cast<int>(type));
    }

    std::shared_ptr<Engine::RecordingNotifications> notes;
};

using Type = NotificationManager::NotificationType;

TEST_F(NotificationsTest, AtStartEverythingIsCancelledThenTheChannelAndTheComeBackReminder) {
    // Stands for a reminder left by an earlier run. ClearCalls() then removes the record of this
    // call but leaves the notification pending, so the list below holds only what the manager
    // does.
    notes->Schedule({102, "zorva_1", "old", "", "", "", kStart.AddSeconds(60)});
    notes->ClearCalls();
    Start();
    // The order matters: a cancel-all after the schedule would take the new reminder with it, and
    // the channel is registered before a notification names it.
    EXPECT_EQ(notes->Calls(), (std::vector<Call>{{Kind::CancelAll, 0, ""},
                                                 {Kind::RegisterChannel, 0, "zorva_1"},
                                                 {Kind::Schedule, 100, "Your cups are waiting!"}}));
    ASSERT_EQ(notes->Channels().size(), 1u);
    EXPECT_EQ(notes->Channels()[0], (Engine::LocalNotifications::Channel{
                                        "zorva_1", "Zorva Channel", "Generic notifications",
                                        Engine::LocalNotifications::Channel::Importance::Default}));
    ASSERT_EQ(notes->Pending().size(), 1u) << "the old 102 is gone";
    const auto comeBack = notes->Pending()[0];
    EXPECT_EQ(comeBack.fireTime, kStart.AddSeconds(24 * 3600.0));
    EXPECT_EQ(comeBack.text, "Come back");
    EXPECT_EQ(comeBack.smallIcon, "icon_0");
    EXPECT_EQ(comeBack.largeIcon, "icon_1");
    EXPECT_EQ(comeBack.channelId, "zorva_1");
}

TEST_F(NotificationsTest, TwoSpinsLeaveOneFreeWheelReminderDueAtTheLaterTime) {
    Start();
    EventManager::OnFreeSpinReadyWhen(1, 0, 0);
    DeviceClock::Advance(600);
    EventManager::OnFreeSpinReadyWhen(2, 30, 15);
    auto pending = notes->Pending();
    ASSERT_EQ(std::count_if(pending.begin(), pending.end(), [](auto& n) { return n.id == 102; }), 1);
    const auto* wheel = Pending(Type::FreeWheel);
    // Counted from the clock at the second event and not from the start: 600 seconds passed plus
    // 9015 for 2h 30m 15s. The first spin's reminder, due after 3600, has been replaced.
    EXPECT_EQ(wheel->fireTime, kStart.AddSeconds(600 + 2 * 3600 + 30 * 60 + 15));
    EXPECT_EQ(wheel->title, "Free Wheel is Ready");
    EXPECT_EQ(wheel->text, "Come back and get your reward");
    // Each reminder cancels its id before it schedules it again.
    auto calls = notes->Calls();
    // The schedule is the last call, so its cancel is the one before it. Start() alone records
    // three calls, so the index cannot run below zero.
    EXPECT_EQ(calls[calls.size() - 2], (Call{Kind::Cancel, 102, ""}));
}

TEST_F(NotificationsTest, ALoginClaimSchedulesTheLoginReminderADayLater) {
    Start();
    DeviceClock::Advance(3600);
    EventManager::OnLoginRewardWhen(24, 0, 0);
    const auto* login = Pending(Type::Login);
    ASSERT_NE(login, nullptr);
    // One hour has passed before the claim, and its 24 hours are added to that.
    EXPECT_EQ(login->fireTime, kStart.AddSeconds(25 * 3600.0));
    EXPECT_EQ(login->title, "Daily Login Reward is Ready");
    EXPECT_EQ(login->text, "Come back and get your reward");
}

TEST_F(NotificationsTest, SpansWithNegativePartsOrFractionsAreHandedOverAsTheyAre) {
    Start();
    // The parts are summed with their signs: -3600 and -1800 seconds give a time 5400 seconds in
    // the past, which is neither clamped to now nor dropped.
    EventManager::OnLoginRewardWhen(-1, -30, 0);
    EXPECT_EQ(Pending(Type::Login)->fireTime, kStart.AddSeconds(-5400)) << "overdue: the service decides";
    // Half an hour and half a minute: 1800 + 30 seconds. Rounding each part to a whole number
    // first would lose this.
    EventManager::OnFreeSpinReadyWhen(0.5f, 0.5f, 0);
    EXPECT_EQ(Pending(Type::FreeWheel)->fireTime, kStart.AddSeconds(1800 + 30));
    // A sum with a NaN in it is NaN, so the huge minutes beside it make no difference. The span
    // counts as zero and the reminder falls on the current time.
    EventManager::OnFreeSpinReadyWhen(std::nanf(""), 1e30f, 0);
    EXPECT_EQ(Pending(Type::FreeWheel)->fireTime, kStart) << "a span that is no number fires at once";
}

TEST_F(NotificationsTest, ARestartCancelsTheRemindersAndSchedulesOnlyTheComeBackOneAgain) {
    Start();
    EventManager::OnLoginRewardWhen(10, 0, 0);
    EventManager::OnFreeSpinReadyWhen(3, 0, 0);
    // The come-back reminder from the start plus one for each event.
    ASSERT_EQ(notes->Pending().size(), 3u);
    Restart();
    DeviceClock::Advance(7200);
    Start();
    ASSERT_EQ(notes->Pending().size(), 1u) << "the free wheel comes back only with the next spin";
    EXPECT_EQ(Pending(Type::Default)->fireTime, kStart.AddSeconds(7200 + 24 * 3600.0));
    // Two of the first run's ten hours have passed, so eight are left. The fire time comes out at
    // kStart plus ten hours again, the same moment as before the restart.
    EventManager::OnLoginRewardWhen(8, 0, 0); // the login rewards' start-up span
    EXPECT_EQ(Pending(Type::Login)->fireTime, kStart.AddSeconds(7200 + 8 * 3600.0));
}

// ---------------------------------------------------------------- the start order

// Raises the login reminder's span from its created step, at the login rewards' order, as the
// login rewards do at every start.
class LoginSpanProbe : public Engine::Component {
public:
    // Takes the constant from the controller, so the probe moves along if the login rewards' order
    // is changed.
    int ExecutionOrder() const override { return LoginRewardsController::StartOrder; }
    // Twenty hours differ from the 24 of the come-back reminder, so the two fire times cannot be
    // mistaken for each other.
    void OnCreate() override { EventManager::OnLoginRewardWhen(20, 0, 0); }
    static void Reflect(Engine::TypeBuilder<LoginSpanProbe>&) {}
};
// Deactivates an object from its created step, at the feature switches' order.
class SwitchProbe : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> target;
    // A plain number, unlike the order in LoginSpanProbe: it has to be kept equal to the order of
    // the feature switches by hand.
    int ExecutionOrder() const override { return -500; }
    void OnCreate() override {
        // Runs while the scene is still being activated. The target's own created step must not
        // have run yet, or its calls to the service would already be recorded.
        if (target) target->SetActive(false);
    }
    static void Reflect(Engine::TypeBuilder<SwitchProbe>&) {}
};

TEST_F(NotificationsTest, TheLoginSpanRaisedAtStartFindsTheManagerReadyWhateverTheCreationOrder) {
    // The login rewards come first in the scene, the manager last: the order still holds.
    auto& root = scene->CreateObject("Scene");
    // Kept inactive until all the objects exist. The created steps then run together in one
    // activation, sorted by ExecutionOrder(); with an active root each could run as soon as its
    // component is added, and the test would show nothing about the order.
    root.SetActive(false);
    scene->CreateObject("Login", &root).AddComponent<LoginSpanProbe>();
    auto& manager = scene->CreateObject("Notifications", &root).AddComponent<NotificationManager>();
    manager.notificationTitle = "Come back";
    root.SetActive(true);
    const auto* login = Pending(Type::Login);
    ASSERT_NE(login, nullptr) << "subscribed before the span, and its cancel-all ran before it";
    EXPECT_EQ(login->fireTime, kStart.AddSeconds(20 * 3600.0));
    EXPECT_NE(Pending(Type::Default), nullptr);
}

TEST_F(NotificationsTest, AFeatureSwitchDeactivatesTheManagerBeforeItStarts) {
    auto& root = scene->CreateObject("Scene");
    root.SetActive(false);
    auto& notifications = scene->CreateObject("Notifications", &root);
    notifications.AddComponent<NotificationManager>();
    // The manager is created before the switch, so only the execution order can let the switch
    // win.
    scene->CreateObject("Switches", &root).AddComponent<SwitchProbe>().target = &notifications;
    // Raises a login span with no manager listening, which must not schedule anything either.
    scene->CreateObject("Login", &root).AddComponent<LoginSpanProbe>();
    root.SetActive(true);
    EXPECT_TRUE(notes->Calls().empty()) << "no cancel-all, no channel, nothing scheduled";
}

// The shipped scene: the login rewards' start-up span is scheduled, and the switch turns it all off.
class ShippedNotificationsTest : public NotificationsTest {
protected:
    void SetUp() override {
        NotificationsTest::SetUp();
        Engine::Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
        Engine::Layers::Load();
    }
    // Kept apart from SetUp(), so that a test can change the settings before the scene's
    // components start.
    void Load() {
        auto main = Engine::Resources::LoadTemplate("Scenes/Main");
        ASSERT_TRUE(main);
        scene->AddTemplateRoots(*main);
    }
};

TEST_F(ShippedNotificationsTest, AtStartTheComeBackAndTheLoginRemindersArePending) {
    Load();
    ASSERT_NE(Pending(Type::Default), nullptr);
    EXPECT_EQ(Pending(Type::Default)->fireTime, kStart.AddSeconds(24 * 3600.0));
    EXPECT_NE(Pending(Type::Login), nullptr) << "the login rewards' start-up span";
    // No spin has happened, and nothing at the start raises a free-wheel span.
    EXPECT_EQ(Pending(Type::FreeWheel), nullptr);
    EXPECT_EQ(notes->Calls().front(), (Call{Kind::CancelAll, 0, ""}));
}

TEST_F(ShippedNotificationsTest, SwitchedOffNothingIsScheduled) {
    auto settings = Engine::Resources::Load<GameSettings>("Data/GameSettings");
    ASSERT_TRUE(settings);
    // Changes the cached object itself. This works because the scene gets the same object from the
    // cache, and only if it is done before Load().
    settings->isNotificationActive = false;
    Load();
    EXPECT_TRUE(notes->Calls().empty());
}

// ---------------------------------------------------------------- the settings screen's switch

class ReminderSwitchTest : public Testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        notes = std::make_shared<Engine::RecordingNotifications>();
        Engine::LocalNotifications::Install(notes);
        auto& row = MakeRect("Reminders");
        button = &MakeButton("Toggle", &row);
        state = &MakeText("State", &row);
        // Keeps the label out of the hit test, so a tap goes to the button even where the two
        // overlap.
        state->raycastTarget = false;
        auto& control = row.AddComponent<NotificationPermissionButton>();
        control.button = button;
        control.stateText = state;
        control.onColor = Engine::Color(0, 1, 0, 1);
        control.offColor = Engine::Color(0.5f, 0.5f, 0.5f, 1);
        image = button->GetObject().GetComponent<Engine::UI::Image>();
        // Set before the row is activated, so that the control starts from a permission nobody has
        // asked for yet.
        notes->permission = Engine::LocalNotifications::Permission::NotAsked;
        row.SetActive(true);
    }
    std::shared_ptr<Engine::RecordingNotifications> notes;
    Engine::UI::Button* button = nullptr;
    Engine::UI::Text* state = nullptr;
    Engine::UI::Image* image = nullptr;
};

TEST_F(ReminderSwitchTest, AsksOnlyWhenTappedAndShowsTheAnswer) {
    // Thirty frames without a tap give the control time to ask by itself, which it must not do.
    Step(30);
    EXPECT_EQ(notes->PermissionRequests(), 0) << "never at load";
    EXPECT_EQ(state->GetText(), "Allow");
    EXPECT_TRUE(button->Interactable());
    // The recorder's answer is left as it is here, and it grants the permission. The control shows
    // it right after the tap, with no further Step().
    Tap(*button);
    EXPECT_EQ(notes->PermissionRequests(), 1);
    EXPECT_EQ(state->GetText(), "On");
    EXPECT_EQ(image->color, Engine::Color(0, 1, 0, 1));
    EXPECT_FALSE(button->Interactable()) << "nothing more to ask";
}

TEST_F(ReminderSwitchTest, ARefusalShowsAsBlockedAndAsksNoMore) {
    // Has to be set before the tap, because the request is answered while the tap is handled.
    notes->answer = Engine::LocalNotifications::Permission::Denied;
    Step();
    Tap(*button);
    EXPECT_EQ(state->GetText(), "Blocked");
    EXPECT_FALSE(button->Interactable());
    // The button is no longer interactable, so this tap must not reach the service: the count
    // stays at one.
    Tap(*button);
    EXPECT_EQ(notes->PermissionRequests(), 1);
}

} // namespace

// Stands outside the unnamed namespace, whose types are still visible in the rest of this file.
// Each probe gets a registered name of its own.
TR_COMPONENT(LoginSpanProbe, "TestLoginSpanProbe")
TR_COMPONENT(SwitchProbe, "TestSwitchProbe")
