// BrowserNotifications: local notifications through the browser's Notification API. The
// schedule is kept in the page (a page timer, since a hidden page gets no animation frames), and
// a notification is shown when it comes due while the page is open, hidden or not; nothing is
// shown once the page is closed. The same id again replaces the one on screen (its tag).
//
// Showing needs the user's permission, asked only from a tap (RequestPermission, from the
// settings screen), never at load. Due without it, a notification is skipped with one console
// line. Phone browsers that show notifications only through a service worker show none.
#pragma once

#include "platform/services/LocalNotifications.h"

namespace Engine {

class BrowserNotifications : public MemoryNotifications {
public:
    BrowserNotifications();
    void Schedule(const Notification& notification) override;
    void Cancel(int id) override;
    void CancelAll() override;
    Permission GetPermission() const override;
    void RequestPermission() override;
    // Keeps Pending() in step with what the page has shown.
    void Update() override;
};

} // namespace Engine
