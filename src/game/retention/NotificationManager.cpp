/*
 * Turns time spans into scheduled local notifications, with at most one pending per kind. Events
 * raised elsewhere reach Remind, which converts hours, minutes and seconds to a fire time; the
 * come-back reminder goes through SendAndroidNotification instead. Both end in Send, where the
 * kind becomes the notification id.
 */
#include "game/retention/NotificationManager.h"

#include "game/flow/EventManager.h"
#include "game/retention/LoginRewardsController.h"

#include <algorithm>
#include <cmath>

namespace Game {

// The feature switches (GameSettingsHandler) start at -500.
static_assert(NotificationManager::StartOrder > -500,
              "after the feature switches, so they can keep the manager from starting");
static_assert(
    NotificationManager::StartOrder < LoginRewardsController::StartOrder,
    "before the login rewards, so their start-up span finds the subscription and the cancel-all done");

namespace {
constexpr const char* ReminderText = "Come back and get your reward";
// A span beyond this (or not a number) is a fault of its sender: kept within ten years.
constexpr double MaxSpanSeconds = 10 * 365 * 86400.0;
} // namespace

void NotificationManager::Reflect(Engine::TypeBuilder<NotificationManager>& t) {
    t.Field("notificationTitle", &NotificationManager::notificationTitle)
        .Field("notificationText", &NotificationManager::notificationText)
        .Field("hours", &NotificationManager::hours);
}

// The order matters: cancelling comes before scheduling, or the come-back reminder would be wiped
// as well, and the channel is registered before the first notification that names it.
void NotificationManager::OnCreate() {
    EventManager::FreeSpinReadyWhen().Add(this, [this](float h, float m, float s) {
        Remind(NotificationType::FreeWheel, "Free Wheel is Ready", h, m, s);
    });
    EventManager::LoginRewardWhen().Add(this, [this](float h, float m, float s) {
        Remind(NotificationType::Login, "Daily Login Reward is Ready", h, m, s);
    });
    _subscribed = true;
    auto& service = Engine::LocalNotifications::Current();
    // This also drops a pending free-spin reminder, which returns only when its event is raised
    // again.
    service.CancelAll();
    service.RegisterChannel({_channelId, "Zorva Channel", "Generic notifications",
                             Engine::LocalNotifications::Channel::Importance::Default});
    SendAndroidNotification(notificationTitle, notificationText, hours, NotificationType::Default);
}

void NotificationManager::OnDestroy() {
    // The flag is set in OnCreate, so an instance that was never created leaves the events
    // untouched.
    if (!_subscribed) return;
    EventManager::FreeSpinReadyWhen().Remove(this);
    EventManager::LoginRewardWhen().Remove(this);
}

void NotificationManager::SendAndroidNotification(const std::string& title, const std::string& text,
                                                  int hours, NotificationType notificationType) {
    // The double factor keeps the product out of integer arithmetic: 24 hours give 86400.0 s.
    Send(title, text, Engine::DeviceClock::Now().AddSeconds(hours * 3600.0), notificationType);
}

void NotificationManager::Remind(NotificationType type, const char* title, float hours, float minutes,
                                 float seconds) {
    double span = static_cast<double>(seconds) + 60.0 * minutes + 3600.0 * hours;
    // The finite test comes first because clamping does not remove a NaN. NaN and infinity become
    // 0, meaning now; finite spans are limited to 315360000 s either way, so negative ones stay
    // negative.
    span = std::isfinite(span) ? std::clamp(span, -MaxSpanSeconds, MaxSpanSeconds) : 0.0;
    // Cancels by id, so reminders of the other kinds stay scheduled.
    Engine::LocalNotifications::Current().Cancel(static_cast<int>(type));
    Send(title, ReminderText, Engine::DeviceClock::Now().AddSeconds(span), type);
}

void NotificationManager::Send(const std::string& title, const std::string& text, Engine::DateTime fireTime,
                               NotificationType type) {
    Engine::LocalNotifications::Current().Schedule(
        {static_cast<int>(type), _channelId, title, text, "icon_0", "icon_1", fireTime});
}

} // namespace Game

TR_COMPONENT(Game::NotificationManager, "NotificationManager")
