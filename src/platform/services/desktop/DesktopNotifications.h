// DesktopNotifications: local notifications through the freedesktop notification service on the
// session bus (libnotify). The schedule is kept here while the game runs; Update shows what has
// come due, under the notification's id, so a reminder shown again replaces the one on screen,
// and a cancel takes a shown one off the screen too. Nothing is kept on disk, so nothing is shown
// while the game is closed (the game cancels everything at every start anyway).
//
// Without a session bus, or without a notification service on it, one warning line; the schedule
// is kept and the game goes on.
#pragma once

#include "platform/services/LocalNotifications.h"

#include <map>
#include <memory>
#include <string>

namespace Engine {

class DesktopNotifications : public MemoryNotifications {
public:
    explicit DesktopNotifications(std::string appName);
    ~DesktopNotifications() override;
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    void Cancel(int id) override;
    void CancelAll() override;
    void Update() override;

    // Shown and not closed by us, by id.
    int ShownCount() const { return static_cast<int>(_shown.size()); }

private:
    struct Shown; // the libnotify object of one id
    bool Connect();
    void Show(const Notification& notification);
    void Close(int id);
    void Warn(const std::string& why);

    std::string _appName;
    std::map<int, std::unique_ptr<Shown>> _shown;
    enum class Bus { Unknown, Ready, Missing } _bus = Bus::Unknown;
    bool _warned = false;
    int64_t _lastCheck = -1; // the second Update last looked at the schedule
};

} // namespace Engine
