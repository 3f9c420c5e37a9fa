/*
 * Shows reminders from inside a web page, with the schedule held twice: by the base class in C++
 * and by a JavaScript object on the page. Schedule, Cancel and CancelAll change both. The page's
 * own timer does the showing, while Update only takes due entries out of the C++ side. The
 * constructor creates the page object, which the other calls need.
 */
#include "platform/services/web/WebNotifications.h"

#include "platform/core/Log.h"

#include <emscripten/emscripten.h>

#include <algorithm>

namespace {

// The page's side, kept as written: the formatter would split JavaScript's "===".
// clang-format off

// Module.tumblerNotes: the schedule, checked once a second while anything is pending, the
// notifications shown and the permission requests made (the page's test hook reads them;
// `offsetMs` moves its clock for tests).
EM_JS(void, tumbler_notes_init, (), {
    if (Module.tumblerNotes) return;
    var notes = Module.tumblerNotes = {
        pending: {}, open: {}, shown: [], requests: 0, offsetMs: 0, timer: 0, failed: false,
        now: function() { return Date.now() + notes.offsetMs; },
        permission: function() {
            // `typeof` works on an undeclared name, where reading Notification directly would
            // throw.
            return typeof Notification === "undefined" ? "unsupported" : Notification.permission;
        },
        schedule: function(id, title, body, delayMs) {
            // Keyed by id, so scheduling an id again replaces its pending entry. The due time is
            // absolute: at 1000000 ms, a delay of 5000 gives 1005000.
            notes.pending[id] = {id: id, title: title, body: body, at: notes.now() + delayMs};
            // One interval serves all pending entries, so a second is started only when none is
            // running.
            if (!notes.timer) notes.timer = setInterval(notes.check, 1000);
        },
        close: function(id) {
            if (notes.open[id]) {
                try { notes.open[id].close(); } catch (e) {}
                // Dropped even if close() threw, so the id is free for a new notification.
                delete notes.open[id];
            }
        },
        cancel: function(id) {
            delete notes.pending[id];
            notes.close(id);
        },
        cancelAll: function() {
            notes.pending = {};
            for (var id in notes.open) notes.close(id);
        },
        check: function() {
            var now = notes.now();
            for (var id in notes.pending) {
                var due = notes.pending[id];
                if (due.at > now) continue;
                // Taken out before showing, so a reminder that lacks permission or fails to show
                // is not tried again every second.
                delete notes.pending[id];
                notes.show(due);
            }
            // Also catches entries removed by a cancel, which leaves the timer running until this
            // check. The next schedule call starts it again.
            if (Object.keys(notes.pending).length === 0 && notes.timer) {
                clearInterval(notes.timer);
                notes.timer = 0;
            }
        },
        show: function(due) {
            var permission = notes.permission();
            if (permission !== "granted") {
                console.info("Notifications: " + due.id + " is due but not shown (permission: " + permission + ")");
                return;
            }
            try {
                notes.close(due.id);
                // The tag is built from the id, such as "tumbler-7" for 7, so the browser lets a
                // new notification replace an earlier one with the same tag.
                notes.open[due.id] = new Notification(due.title, {body: due.body, tag: "tumbler-" + due.id});
                notes.shown.push({id: due.id, title: due.title, body: due.body, at: notes.now()});
            } catch (e) {
                // The constructor can throw where a browser does not allow notifications from a
                // page; this is logged once, not for every reminder.
                if (!notes.failed) console.warn("Notifications: this browser shows none from a page (" + e.message + ")");
                notes.failed = true;
            }
        }
    };
});

// UTF8ToString makes JavaScript copies, so the C++ strings need to live only for the duration of
// this call.
EM_JS(void, tumbler_notes_schedule, (int id, const char* title, const char* body, double delayMs), {
    Module.tumblerNotes.schedule(id, UTF8ToString(title), UTF8ToString(body), delayMs);
});

EM_JS(void, tumbler_notes_cancel, (int id), { Module.tumblerNotes.cancel(id); });

EM_JS(void, tumbler_notes_cancel_all, (), { Module.tumblerNotes.cancelAll(); });

// 0 granted, 1 denied (or no Notification API), 2 not asked yet.
EM_JS(int, tumbler_notes_permission, (), {
    var p = Module.tumblerNotes.permission();
    return p === "granted" ? 0 : p === "default" ? 2 : 1;
});

EM_JS(void, tumbler_notes_request, (), {
    if (typeof Notification === "undefined" || !Notification.requestPermission) return;
    Module.tumblerNotes.requests++;
    try {
        // Older browsers report through the callback and return nothing, newer ones return a
        // promise; hence the empty function here and the test of `asked` below.
        var asked = Notification.requestPermission(function() {});
        if (asked && asked.then) asked.then(function(p) { console.info("Notifications: permission " + p); }, function() {});
    } catch (e) {
        console.warn("Notifications: the permission request failed (" + e.message + ")");
    }
});

// clang-format on

} // namespace

namespace Engine {

BrowserNotifications::BrowserNotifications() {
    // Does nothing when the page object already exists, so a second instance shares the same
    // page-side schedule.
    tumbler_notes_init();
}

void BrowserNotifications::Schedule(const Notification& notification) {
    MemoryNotifications::Schedule(notification);
    // A time already past becomes 0 and is shown at the page's next check. The page gets a delay
    // in milliseconds, not a date, so 2.5 seconds is passed as 2500.
    const double delay = std::max(0.0, notification.fireTime.SecondsSince(DeviceClock::Now()));
    tumbler_notes_schedule(notification.id, notification.title.c_str(), notification.text.c_str(),
                           delay * 1000);
}

void BrowserNotifications::Cancel(int id) {
    MemoryNotifications::Cancel(id);
    tumbler_notes_cancel(id);
}

void BrowserNotifications::CancelAll() {
    MemoryNotifications::CancelAll();
    tumbler_notes_cancel_all();
}

LocalNotifications::Permission BrowserNotifications::GetPermission() const {
    switch (tumbler_notes_permission()) {
    case 0:
        return Permission::Granted;
    case 2:
        return Permission::NotAsked;
    // Covers a browser without the Notification API too, which is therefore not asked for
    // permission.
    default:
        return Permission::Denied;
    }
}

void BrowserNotifications::RequestPermission() {
    // Once the user has answered, either way, no further request is made.
    if (GetPermission() != Permission::NotAsked) return;
    tumbler_notes_request();
}

void BrowserNotifications::Update() {
    // The result is dropped on purpose: the page shows these reminders, and this call keeps the
    // C++ schedule from holding entries that are past.
    TakeDue(DeviceClock::Now());
}

} // namespace Engine
