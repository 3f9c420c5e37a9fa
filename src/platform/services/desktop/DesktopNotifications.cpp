/*
 * Shows due reminders on the desktop while the base class holds the schedule. Update takes what is
 * due and passes it to Show, which connects on first use, so the bus is not touched until a
 * reminder comes due. Each shown notification keeps its library object in `_shown` under its id;
 * showing that id again updates the object, and cancelling closes and drops it. A failure to
 * connect or show leads to at most one warning per object.
 */
#include "platform/services/desktop/DesktopNotifications.h"

#include "platform/core/Log.h"

#include <libnotify/notify.h>

#include <cstdlib>
#include <filesystem>

namespace Engine {

// Owns one reference to the library object and releases it on destruction. Copying is disabled
// because two owners would release the same reference twice.
struct DesktopNotifications::Shown {
    NotifyNotification* notification = nullptr;
    explicit Shown(NotifyNotification* n) : notification(n) {}
    ~Shown() {
        if (notification) g_object_unref(notification);
    }
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;
};

namespace {
NotifyUrgency UrgencyOf(const LocalNotifications::Channel* channel) {
    using Importance = LocalNotifications::Channel::Importance;
    // A null channel counts as Default. The comparisons below depend on the order of the
    // Importance values.
    const Importance importance = channel ? channel->importance : Importance::Default;
    if (importance <= Importance::Low) return NOTIFY_URGENCY_LOW;
    return importance >= Importance::High ? NOTIFY_URGENCY_CRITICAL : NOTIFY_URGENCY_NORMAL;
}

// A bus to talk to: the address in the environment, or the user's bus socket. Without either
// GLib would try to start a bus of its own, which a game has no business doing.
bool HasSessionBus() {
    // A variable that is set but empty counts as missing.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}
} // namespace

DesktopNotifications::DesktopNotifications(std::string appName) : _appName(std::move(appName)) {}

DesktopNotifications::~DesktopNotifications() {
    // What is on screen stays there; only our handles go.
    _shown.clear();
    // Paired with a successful notify_init only, and done after the handles above are released.
    if (_bus == Bus::Ready) notify_uninit();
}

void DesktopNotifications::Warn(const std::string& why) {
    if (_warned) return;
    _warned = true;
    Log::Warning("Notifications: " + why + "; reminders are kept while the game runs but not shown");
}

// The first call decides and the result sticks: once Missing, the bus is not tried again by this
// object.
bool DesktopNotifications::Connect() {
    if (_bus == Bus::Unknown) {
        if (!HasSessionBus()) {
            _bus = Bus::Missing;
            Warn("no session bus");
        } else {
            _bus = notify_init(_appName.c_str()) ? Bus::Ready : Bus::Missing;
            if (_bus == Bus::Missing) Warn("the notification library did not start");
        }
    }
    return _bus == Bus::Ready;
}

void DesktopNotifications::Show(const Notification& n) {
    if (!Connect()) return;
    auto it = _shown.find(n.id);
    NotifyNotification* shown = nullptr;
    if (it != _shown.end()) {
        // The same id again: the service replaces the one on screen.
        shown = it->second->notification;
        notify_notification_update(shown, n.title.c_str(), n.text.c_str(), n.smallIcon.c_str());
    } else {
        shown = notify_notification_new(n.title.c_str(), n.text.c_str(), n.smallIcon.c_str());
        if (!shown) return;
        // The map entry takes over the reference that notify_notification_new returned, so from
        // here on erasing the entry releases it.
        it = _shown.emplace(n.id, std::make_unique<Shown>(shown)).first;
    }
    notify_notification_set_urgency(shown, UrgencyOf(FindChannel(n.channelId)));
    GError* error = nullptr;
    if (!notify_notification_show(shown, &error)) {
        // The message is copied into the warning before the error is freed below.
        Warn(std::string("no notification service answers (") + (error ? error->message : "unknown error") +
             ")");
        if (error) g_error_free(error);
        // Destroys the Shown object and its reference, so `shown` must not be used afterwards. The
        // next Show for this id starts with a new object.
        _shown.erase(it);
        return;
    }
    Log::Debug("Notifications: " + std::to_string(n.id) + " \"" + n.title + "\" shown");
}

void DesktopNotifications::Close(int id) {
    auto it = _shown.find(id);
    if (it == _shown.end()) return;
    if (_bus == Bus::Ready) notify_notification_close(it->second->notification, nullptr);
    _shown.erase(it);
}

void DesktopNotifications::Cancel(int id) {
    MemoryNotifications::Cancel(id);
    Close(id);
}

void DesktopNotifications::CancelAll() {
    MemoryNotifications::CancelAll();
    // Close erases the entry it is given, so the map shrinks by one each time and the loop ends.
    while (!_shown.empty())
        Close(_shown.begin()->first);
}

void DesktopNotifications::Update() {
    // Once a second is often enough for reminders hours away.
    const DateTime now = DeviceClock::Now();
    // Tests for a different second, not a later one, so the schedule is still looked at after the
    // clock has been set back.
    if (now.secondsSinceEpoch == _lastCheck) return;
    _lastCheck = now.secondsSinceEpoch;
    for (const Notification& due : TakeDue(now))
        Show(due);
}

} // namespace Engine
