// LocalNotifications: the operating system's scheduled local notifications. Notifications go out
// on a registered channel under an explicit id; scheduling an id again replaces the earlier one.
// A fire time at or before now is handed over unchanged: the service decides what to do.
//
// Backends: MemoryNotifications (headless runs, the default: kept, never shown), the desktop's
// freedesktop notification service (DesktopNotifications) and the browser's Notification API
// (BrowserNotifications). The last two keep the schedule while the game runs and show what comes
// due then: nothing is shown while the game is closed.
#pragma once

#include "platform/core/DeviceClock.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class LocalNotifications {
public:
    struct Channel {
        // The service's importance levels; Default is what a channel gets unless told otherwise.
        enum class Importance { None = 0, Min = 1, Low = 2, Default = 3, High = 4 };
        std::string id;
        std::string name;
        std::string description;
        Importance importance = Importance::Default;
        bool operator==(const Channel&) const = default;
    };

    struct Notification {
        int id = 0;
        std::string channelId;
        std::string title;
        std::string text;
        std::string smallIcon;
        std::string largeIcon;
        DateTime fireTime; // device local time
        bool operator==(const Notification&) const = default;
    };

    // Whether notifications may be shown; NotAsked until the user has been asked, where the
    // platform asks at all.
    enum class Permission { Granted = 0, Denied = 1, NotAsked = 2 };

    virtual ~LocalNotifications() = default;
    virtual void RegisterChannel(const Channel& channel) = 0;
    virtual void Schedule(const Notification& notification) = 0;
    virtual void Cancel(int id) = 0;
    virtual void CancelAll() = 0;
    // Scheduled and not cancelled, in id order.
    virtual std::vector<Notification> Pending() const = 0;

    virtual Permission GetPermission() const { return Permission::Granted; }
    // Asks the user where the platform needs it. Call it from the handling of a tap: browsers
    // refuse a request made otherwise (and never ask at load).
    virtual void RequestPermission() {}
    // Shows what has come due (backends that keep the schedule); the game loop calls it every
    // frame, so it returns at once when nothing is due.
    virtual void Update() {}

    // The device time `seconds` from now (fractions of a second are dropped).
    static DateTime FireTimeIn(double seconds) { return DeviceClock::Now().AddSeconds(seconds); }

    static LocalNotifications& Current();
    static void Install(std::shared_ptr<LocalNotifications> service);
};

// Keeps channels and notifications in memory and logs each request at debug level (desktop and
// headless: there is no notification service to hand them to). Nothing ever fires.
class MemoryNotifications : public LocalNotifications {
public:
    void RegisterChannel(const Channel& channel) override;
    void Schedule(const Notification& notification) override;
    void Cancel(int id) override;
    void CancelAll() override;
    std::vector<Notification> Pending() const override { return _pending; }
    const std::vector<Channel>& Channels() const { return _channels; }
    const Notification* Find(int id) const;

protected:
    // Takes out and returns the notifications due at `now` (fire time at or before it), in id order.
    std::vector<Notification> TakeDue(DateTime now);
    const Channel* FindChannel(const std::string& id) const;

private:
    std::vector<Channel> _channels;
    std::vector<Notification> _pending; // sorted by id
};

// The memory service plus a log of every request in order, for tests.
class RecordingNotifications : public MemoryNotifications {
public:
    struct Call {
        enum class Kind { RegisterChannel, Schedule, Cancel, CancelAll };
        Kind kind;
        int id = 0;         // Schedule and Cancel
        std::string detail; // the channel id for RegisterChannel, the title for Schedule
        bool operator==(const Call&) const = default;
    };

    // What GetPermission reports; a request turns NotAsked into `answer`.
    Permission permission = Permission::Granted;
    Permission answer = Permission::Granted;

    void RegisterChannel(const Channel& channel) override;
    void Schedule(const Notification& notification) override;
    void Cancel(int id) override;
    void CancelAll() override;
    Permission GetPermission() const override { return permission; }
    void RequestPermission() override;
    int PermissionRequests() const { return _permissionRequests; }
    const std::vector<Call>& Calls() const { return _calls; }
    void ClearCalls() { _calls.clear(); }

private:
    std::vector<Call> _calls;
    int _permissionRequests = 0;
};

} // namespace Engine
