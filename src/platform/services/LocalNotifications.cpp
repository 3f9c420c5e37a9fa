/*
 * Keeps channels and scheduled notifications in memory, behind one installed service that
 * Current() creates on demand. Scheduling fills a list sorted by id, cancelling removes from it,
 * and TakeDue() lets a derived backend pull out what it should show. The recording variant notes
 * each call first and then runs the same memory code, so its pending list behaves alike.
 */
#include "platform/services/LocalNotifications.h"

#include "platform/core/Log.h"
#include "platform/core/Statics.h"

#include <algorithm>

namespace Engine {

namespace {
std::shared_ptr<LocalNotifications>& Installed() {
    static std::shared_ptr<LocalNotifications> service;
    return service;
}
} // namespace

TR_STATIC_RESET([] { Installed().reset(); })

LocalNotifications& LocalNotifications::Current() {
    auto& service = Installed();
    // A statics reset drops the service with its channels and pending notifications, and the next
    // call starts with an empty one.
    if (!service) service = std::make_shared<MemoryNotifications>();
    return *service;
}

void LocalNotifications::Install(std::shared_ptr<LocalNotifications> service) {
    Installed() = std::move(service);
}

void MemoryNotifications::RegisterChannel(const Channel& channel) {
    Log::Debug("Notifications: channel \"" + channel.id + "\" (" + channel.name + ") registered");
    // A known id is overwritten in place, so registering a channel twice updates it and keeps its
    // position.
    auto it = std::find_if(_channels.begin(), _channels.end(),
                           [&](const Channel& c) { return c.id == channel.id; });
    if (it != _channels.end())
        *it = channel;
    else
        _channels.push_back(channel);
}

void MemoryNotifications::Schedule(const Notification& notification) {
    // An unregistered channel is just mentioned in the log; the notification is stored all the
    // same.
    bool known = std::any_of(_channels.begin(), _channels.end(),
                             [&](const Channel& c) { return c.id == notification.channelId; });
    Log::Debug("Notifications: " + std::to_string(notification.id) + " \"" + notification.title + "\" at " +
               notification.fireTime.ToIso() + (known ? "" : " (on a channel that is not registered)"));
    // Finds the first entry whose id is not smaller, which keeps the list sorted without
    // duplicates. With ids 1, 4 and 9, scheduling 4 replaces the second entry, and 5 goes in
    // before 9.
    auto it = std::lower_bound(_pending.begin(), _pending.end(), notification.id,
                               [](const Notification& n, int id) { return n.id < id; });
    if (it != _pending.end() && it->id == notification.id)
        *it = notification;
    else
        _pending.insert(it, notification);
}

void MemoryNotifications::Cancel(int id) {
    Log::Debug("Notifications: " + std::to_string(id) + " cancelled");
    std::erase_if(_pending, [id](const Notification& n) { return n.id == id; });
}

void MemoryNotifications::CancelAll() {
    Log::Debug("Notifications: all cancelled");
    _pending.clear();
}

// The pointer leads into _pending, so it must not be kept across a call that schedules, cancels or
// takes notifications.
const LocalNotifications::Notification* MemoryNotifications::Find(int id) const {
    for (const auto& n : _pending)
        if (n.id == id) return &n;
    return nullptr;
}

std::vector<LocalNotifications::Notification> MemoryNotifications::TakeDue(DateTime now) {
    std::vector<Notification> due;
    for (const auto& n : _pending)
        if (n.fireTime <= now) due.push_back(n);
    // Uses the same test and the same `now` as the loop above, so what is removed is exactly what
    // was copied out.
    std::erase_if(_pending, [now](const Notification& n) { return n.fireTime <= now; });
    return due;
}

const LocalNotifications::Channel* MemoryNotifications::FindChannel(const std::string& id) const {
    for (const auto& c : _channels)
        if (c.id == id) return &c;
    return nullptr;
}

void RecordingNotifications::RegisterChannel(const Channel& channel) {
    _calls.push_back({Call::Kind::RegisterChannel, 0, channel.id});
    MemoryNotifications::RegisterChannel(channel);
}

void RecordingNotifications::Schedule(const Notification& notification) {
    _calls.push_back({Call::Kind::Schedule, notification.id, notification.title});
    MemoryNotifications::Schedule(notification);
}

void RecordingNotifications::Cancel(int id) {
    _calls.push_back({Call::Kind::Cancel, id, ""});
    MemoryNotifications::Cancel(id);
}

void RecordingNotifications::RequestPermission() {
    ++_permissionRequests;
    // An earlier answer stands: a request after Granted or Denied is counted but changes nothing.
    if (permission == Permission::NotAsked) permission = answer;
}

void RecordingNotifications::CancelAll() {
    _calls.push_back({Call::Kind::CancelAll, 0, ""});
    MemoryNotifications::CancelAll();
}

} // namespace Engine
