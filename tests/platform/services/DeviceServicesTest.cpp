// Notifications, social start-up, store review, haptics and the device mute: what the fakes
// record is what the game asked, and the defaults work without setup.
#include "platform/core/DeviceClock.h"
#include "platform/core/Log.h"
#include "platform/services/AppInfo.h"
#include "platform/services/DeviceMute.h"
#include "platform/services/Haptics.h"
#include "platform/services/LocalNotifications.h"
#include "platform/services/SocialService.h"
#include "platform/services/StoreReview.h"
#include "support/TestScene.h"

using namespace Engine;
using Call = RecordingNotifications::Call;

namespace {
// Exercises the small device services through recording fakes, which keep a list of what was
// asked, and through the defaults that Current returns when nothing is installed. Install swaps
// the shared instance, so tests that use Current or Install lean on Statics::ResetAll to start or
// finish with the defaults. Fakes with completeAtOnce switched off hold a request open until the
// test ends it, which lets the state before and after completion be checked. This helper fills in
// the notification fields that the tests do not vary.
LocalNotifications::Notification Reminder(int id, std::string title, DateTime fire) {
    return {id, "zorva_1", std::move(title), "Come back and get your reward", "icon_0", "icon_1", fire};
}
} // namespace

TEST(LocalNotifications, AnIdScheduledAgainReplacesTheEarlierOne) {
    // FireTimeIn counts from the device clock, so pinning it makes the fire times below exact.
    DeviceClock::SetNow(DateTime::FromCivil(2026, 12, 23, 5, 37, 0));
    RecordingNotifications n;
    n.CancelAll();
    n.RegisterChannel({"zorva_1", "Zorva Channel", "Generic notifications"});
    n.Schedule(Reminder(100, "Come back", LocalNotifications::FireTimeIn(24 * 3600)));
    // Nothing has id 102 yet. The cancel is harmless but still recorded.
    n.Cancel(102);
    n.Schedule(Reminder(102, "Free Wheel is Ready", LocalNotifications::FireTimeIn(3600)));
    n.Cancel(102);
    // The fraction of a second is dropped: 7200.9 seconds after 05:37:00 gives 07:37:00, where
    // rounding would give 07:37:01.
    n.Schedule(Reminder(102, "Free Wheel is Ready", LocalNotifications::FireTimeIn(7200.9)));
    // A fire time in the past is kept as given.
    n.Schedule(Reminder(101, "Daily Login Reward is Ready", LocalNotifications::FireTimeIn(-60)));

    // Four notifications were scheduled but 102 counts once, with its latest time. The result is
    // ordered by id, so 101 comes before 102 although it was scheduled last.
    auto pending = n.Pending();
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0].id, 100);
    EXPECT_EQ(pending[0].fireTime, DateTime::FromCivil(2026, 12, 24, 5, 37, 0));
    EXPECT_EQ(pending[1].id, 101);
    EXPECT_EQ(pending[1].fireTime, DateTime::FromCivil(2026, 12, 23, 5, 36, 0));
    EXPECT_EQ(pending[2].id, 102);
    EXPECT_EQ(pending[2].fireTime, DateTime::FromCivil(2026, 12, 23, 7, 37, 0));
    EXPECT_EQ(pending[2].largeIcon, "icon_1");
    ASSERT_EQ(n.Channels().size(), 1u);
    // The channel was registered without an importance, so this is the default, and its numeric
    // value is pinned as well.
    EXPECT_EQ(n.Channels()[0].importance, LocalNotifications::Channel::Importance::Default);
    EXPECT_EQ(static_cast<int>(n.Channels()[0].importance), 3);

    // The log keeps requests in call order, including cancels that found nothing. Its text is the
    // title for a schedule and the channel id for a registration.
    const std::vector<Call> expected = {
        {Call::Kind::CancelAll, 0, ""},
        {Call::Kind::RegisterChannel, 0, "zorva_1"},
        {Call::Kind::Schedule, 100, "Come back"},
        {Call::Kind::Cancel, 102, ""},
        {Call::Kind::Schedule, 102, "Free Wheel is Ready"},
        {Call::Kind::Cancel, 102, ""},
        {Call::Kind::Schedule, 102, "Free Wheel is Ready"},
        {Call::Kind::Schedule, 101, "Daily Login Reward is Ready"},
    };
    EXPECT_EQ(n.Calls(), expected);

    n.CancelAll();
    EXPECT_TRUE(n.Pending().empty());
    DeviceClock::UseSystemClock();
}

TEST(SocialService, LocalServiceInitialisesAtOnce) {
    // Gives an uninitialised default service even if an earlier test had already started one.
    Statics::ResetAll();
    int completions = 0;
    SocialService& social = SocialService::Current();
    EXPECT_FALSE(social.IsInitialized());
    // Completion runs inside this call, which is why the count can be checked right after it. The
    // second callback fails the test if the service ever asks to hide the game.
    social.Initialize([&] { ++completions; }, [](bool) { FAIL() << "the game is never hidden"; });
    EXPECT_TRUE(social.IsInitialized());
    EXPECT_EQ(completions, 1);
    social.ActivateApp();
}

TEST(SocialService, FakeLetsTestsEndInitialisationAndHideTheGame) {
    RecordingSocialService social;
    // Completion now waits for Complete, and succeed set to false makes it end without success.
    social.completeAtOnce = false;
    social.succeed = false;
    int completions = 0;
    std::vector<bool> shown;
    social.Initialize([&] { ++completions; }, [&](bool isShown) { shown.push_back(isShown); });
    EXPECT_TRUE(social.IsPending());
    EXPECT_EQ(completions, 0);
    // Plays the part of the service covering and uncovering the game; the flag goes straight to
    // the second callback, even while initialisation is pending.
    social.SetGameShown(false);
    social.SetGameShown(true);
    social.Complete();
    social.Complete(); // at most once
    EXPECT_EQ(completions, 1);
    // The completion callback fires on failure too, so a caller must ask IsInitialized rather than
    // take completion as success.
    EXPECT_FALSE(social.IsInitialized());
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
    EXPECT_EQ(social.InitializeCount(), 1);
}

TEST(StoreReview, RequestThenLaunchWithTheReceivedInformation) {
    RecordingStoreReview review;
    review.completeAtOnce = false;
    auto request = review.RequestReviewFlow();
    bool called = false;
    // Registered while the request is still open, so it must wait and run when CompletePending
    // ends the request.
    request->OnDone([&] { called = true; });
    EXPECT_FALSE(request->IsDone());
    review.CompletePending();
    ASSERT_TRUE(request->IsDone());
    EXPECT_TRUE(called);
    EXPECT_EQ(request->GetError(), StoreReview::Error::None);
    ASSERT_TRUE(request->Info().has_value());

    // The information from the first step is the ticket for the second. The fake records it, so
    // the id below proves that the same one was handed over.
    auto launch = review.LaunchReviewFlow(*request->Info());
    review.CompletePending();
    EXPECT_TRUE(launch->IsDone());
    ASSERT_EQ(review.Launched().size(), 1u);
    EXPECT_EQ(review.Launched()[0].id, request->Info()->id);

    // A failed request carries no information to launch with.
    review.completeAtOnce = true;
    // An error ends the request like a success does, so IsDone alone does not tell whether Info
    // holds anything.
    review.requestError = StoreReview::Error::RequestFailed;
    auto failed = review.RequestReviewFlow();
    EXPECT_TRUE(failed->IsDone());
    EXPECT_EQ(failed->GetError(), StoreReview::Error::RequestFailed);
    EXPECT_FALSE(failed->Info().has_value());
    EXPECT_EQ(review.RequestCount(), 2);
}

TEST(StoreReview, DefaultServiceCompletesAtOnceAndSaysSo) {
    Statics::ResetAll();
    LogCapture log;
    auto request = StoreReview::Current().RequestReviewFlow();
    // Fatal, because the next line dereferences the information.
    ASSERT_TRUE(request->IsDone() && request->Info());
    EXPECT_TRUE(StoreReview::Current().LaunchReviewFlow(*request->Info())->IsDone());
    EXPECT_EQ(log.Count(Log::Level::Info), 2);
}

TEST(StoreReview, APageReviewOpensItsWebAddressAndRefusesAnyOther) {
    Statics::ResetAll();
    auto pages = std::make_shared<RecordingAppInfo>();
    // The review page is opened through the shared AppInfo, so the fake has to be installed before
    // the launch.
    AppInfo::Install(pages);
    LogCapture log;
    PageStoreReview review("https://example.org/review");
    auto request = review.RequestReviewFlow();
    ASSERT_TRUE(request->IsDone()) << "ends at once, inside the tap that asked";
    ASSERT_TRUE(request->Info());
    EXPECT_TRUE(review.LaunchReviewFlow(*request->Info())->IsDone());
    EXPECT_EQ(pages->OpenedUrls(), std::vector<std::string>{"https://example.org/review"});
    EXPECT_FALSE(review.NeedsTap());

    // A bad address is refused already at the request, so no information exists to launch with.
    // That gives one warning for each of the three and leaves the opened pages at one.
    for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)"}) {
        PageStoreReview other(bad);
        EXPECT_EQ(other.RequestReviewFlow()->GetError(), StoreReview::Error::NotAvailable) << bad;
    }
    EXPECT_EQ(log.Count(Log::Level::Warning, "not an http(s) address"), 3);
    EXPECT_EQ(pages->OpenedUrls().size(), 1u);
    Statics::ResetAll();
}

TEST(Haptics, FakeRecordsAndDefaultOnlyLogs) {
    Statics::ResetAll();
    LogCapture log;
    Haptics::Current().Play(Haptics::Feedback::Success);
    EXPECT_EQ(log.Count(Log::Level::Debug, "Success"), 1);

    auto haptics = std::make_shared<RecordingHaptics>();
    Haptics::Install(haptics);
    Haptics::Current().Play(Haptics::Feedback::LightImpact);
    Haptics::Current().Play(Haptics::Feedback::Failure);
    EXPECT_EQ(haptics->Played(),
              (std::vector<Haptics::Feedback>{Haptics::Feedback::LightImpact, Haptics::Feedback::Failure}));
    Statics::ResetAll();
}

TEST(Haptics, EveryRequestPassesTheGate) {
    auto haptics = std::make_shared<RecordingHaptics>();
    Haptics::Install(haptics);
    bool allowed = false;
    // The gate captures the local flag by reference and is asked on each Play, so changing the
    // flag takes effect without setting the gate again.
    Haptics::SetGate([&] { return allowed; });
    Haptics::Current().Play(Haptics::Feedback::Success);
    EXPECT_TRUE(haptics->Played().empty());
    allowed = true;
    Haptics::Current().Play(Haptics::Feedback::Failure);
    // Success is missing: a request the gate refuses is dropped, not kept for later.
    EXPECT_EQ(haptics->Played(), std::vector<Haptics::Feedback>{Haptics::Feedback::Failure});
    // The gate refers to a local variable, so it must be removed before that variable goes out of
    // scope.
    Haptics::SetGate(nullptr);
    Statics::ResetAll();
}

TEST(DeviceMute, ChangesAreNoticedAcrossBackends) {
    Statics::ResetAll();
    std::vector<bool> notices;
    // The event belongs to the class rather than to one backend, so this listener stays connected
    // when another backend is installed.
    DeviceMute::MuteStateChanged().Add([&](bool muted) { notices.push_back(muted); });
    EXPECT_FALSE(DeviceMute::Current().IsMuted());

    auto fake = std::make_shared<FakeDeviceMute>();
    DeviceMute::Install(fake); // same state: no notice
    fake->SetMuted(true);
    fake->SetMuted(true); // no change: no notice
    fake->SetMuted(false);
    fake->SetMuted(true);
    // Replacing a muted backend by one that is never muted is a change too.
    DeviceMute::Install(std::make_shared<NeverMutedDevice>());
    // A backend that is no longer installed raises nothing.
    fake->SetMuted(false);
    // True, false and true come from the fake while installed, and the last false from replacing
    // it while muted. The repeated mute and the change after removal add nothing.
    EXPECT_EQ(notices, (std::vector<bool>{true, false, true, false}));

    Statics::ResetAll();
    EXPECT_TRUE(DeviceMute::MuteStateChanged().Empty()) << "listeners of one test never reach the next";
}
