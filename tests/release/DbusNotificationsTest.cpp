// DesktopNotifications against a fake freedesktop notification daemon on the test's own session
// bus (run under dbus-run-session): what comes due is shown once with its title, body and icon;
// the same id again replaces the notification on screen; a cancel closes it; without a service
// or without a bus, one warning line and the schedule is kept.
#include "platform/core/DeviceClock.h"
#include "platform/core/Log.h"
#include "platform/services/desktop/DesktopNotifications.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Engine;

namespace {

// Run() parses this XML to register the object. GDBus turns away calls whose arguments do not fit
// these signatures before they reach HandleCall(), so the g_variant_get() formats there must stay
// in step with the argument types here.
const char* const kInterface = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

// The notification service, on its own connection and thread, writing down every call.
class FakeDaemon {
public:
    // Only Notify and CloseNotification are recorded; the two Get... queries are answered without
    // a trace. Tests can therefore compare the exact number of calls even if the client asks about
    // the server first.
    struct Call {
        std::string method;
        uint32_t id = 0;         // the id answered (Notify) or closed (CloseNotification)
        uint32_t replacesId = 0; // Notify
        std::string summary, body, icon;
        // -1 stands for a Notify that carried no byte-typed "urgency" hint, which keeps it apart
        // from a real urgency of 0.
        int urgency = -1;
    };

    // Blocks until the service thread reports success or failure, so that no test talks to the bus
    // before the name is decided. It returns void because ASSERT_TRUE needs that.
    void Start() {
        _thread = std::thread([this] { Run(); });
        std::unique_lock lock(_mutex);
        // The predicate covers a report that came before this wait began as well as a spurious
        // wakeup.
        _changed.wait(lock, [this] { return _owned || _failed; });
        ASSERT_TRUE(_owned) << "the fake daemon could not take its name on the bus";
    }
    // Ends the loop from within its own context and waits for the thread. The joinable() test
    // makes a second call, or a call without Start(), do nothing. After a successful Start() the
    // loop is already running, since the name callback is dispatched from it, so the quit cannot
    // come too early.
    void Stop() {
        if (!_thread.joinable()) return;
        g_main_context_invoke(
            _context,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            _loop);
        _thread.join();
    }
    // Also covers a test that returns early from a failed ASSERT: destroying a std::thread that is
    // still joinable would terminate the program.
    ~FakeDaemon() { Stop(); }

    // Returns a copy made under the lock, as the service thread may append to _calls at the same
    // moment.
    std::vector<Call> Calls() {
        std::lock_guard lock(_mutex);
        return _calls;
    }

private:
    // The thread's whole life: make a private main context, connect, register the object, claim
    // the name, serve until Stop() quits the loop, then release everything.
    void Run() {
        _context = g_main_context_new();
        // GDBus delivers method calls and name callbacks to the context that is the thread default
        // when they are registered. Without this push they would go to the global context, which
        // nobody here runs, and Start() would wait forever.
        g_main_context_push_thread_default(_context);
        _loop = g_main_loop_new(_context, FALSE);
        GError* error = nullptr;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        // A connection of its own instead of the shared one that g_bus_get_sync() hands out within
        // a process, so the daemon is a separate client of the bus. The MESSAGE_BUS flag makes
        // GDBus say Hello, which a client must do before it can own a name.
        GDBusConnection* connection =
            address ? g_dbus_connection_new_for_address_sync(
                          address,
                          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                          nullptr, nullptr, &error)
                    : nullptr;
        g_free(address);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
        // The property getter and setter stay null because the interface declares no properties.
        static const GDBusInterfaceVTable vtable = {&FakeDaemon::HandleCall, nullptr, nullptr, {}};
        guint owner = 0;
        if (connection) {
            // The object is registered before the name is claimed, so a client that sees the name
            // appear finds the object already there.
            g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications",
                                              node->interfaces[0], &vtable, this, nullptr, nullptr);
            // If somebody else holds the name, the second callback (name lost) runs and Start()
            // fails instead of hanging.
            owner = g_bus_own_name_on_connection(
                connection, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
                [](GDBusConnection*, const gchar*, gpointer self) {
                    static_cast<FakeDaemon*>(self)->Owned(true);
                },
                [](GDBusConnection*, const gchar*, gpointer self) {
                    static_cast<FakeDaemon*>(self)->Owned(false);
                },
                this, nullptr);
            g_main_loop_run(_loop);
            g_bus_unown_name(owner);
            // Sends out replies that are still queued before the connection is let go.
            g_dbus_connection_flush_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        } else {
            // Without a connection no name callback will ever come, so the failure is reported by
            // hand to wake Start().
            Owned(false);
        }
        if (error) g_error_free(error);
        g_dbus_node_info_unref(node);
        g_main_loop_unref(_loop);
        g_main_context_pop_thread_default(_context);
        g_main_context_unref(_context);
    }
    // Sets one of the two flags and never clears either; both false means that nothing is decided
    // yet.
    void Owned(bool owned) {
        std::lock_guard lock(_mutex);
        (owned ? _owned : _failed) = true;
        _changed.notify_all();
    }

    // Runs on the service thread, dispatched by its loop. Each branch must answer the invocation
    // exactly once: the return functions take it over, and an unanswered call would leave the
    // client waiting for its timeout.
    static void HandleCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer user) {
        auto* self = static_cast<FakeDaemon*>(user);
        const std::string name = method;
        if (name == "GetCapabilities") {
            const gchar* caps[] = {"body", nullptr};
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
        } else if (name == "GetServerInformation") {
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(ssss)", "fake", "test", "1", "1.2"));
        } else if (name == "Notify") {
            const gchar *app, *icon, *summary, *body;
            guint32 replaces;
            gint32 timeout;
            GVariant* actions = nullptr;
            GVariant* hints = nullptr;
            // "&s" lends pointers into `parameters`, which Call then copies into strings; "@"
            // hands out new references, hence the two unrefs below.
            g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body,
                          &actions, &hints, &timeout);
            Call call{"Notify", 0, replaces, summary, body, icon, -1};
            guchar urgency = 0;
            if (g_variant_lookup(hints, "urgency", "y", &urgency)) call.urgency = urgency;
            g_variant_unref(actions);
            g_variant_unref(hints);
            {
                std::lock_guard lock(self->_mutex);
                // A non-zero replaces id is answered unchanged, otherwise a fresh one is taken.
                // Calls with replaces 0, 1, 0 are thus answered 1, 1, 2. Counting starts at 1
                // because 0 means "replaces nothing".
                call.id = replaces ? replaces : self->_nextId++;
                // Recorded before the reply is sent, so once the client has its answer the call is
                // visible in Calls().
                self->_calls.push_back(call);
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", call.id));
        } else if (name == "CloseNotification") {
            guint32 id = 0;
            g_variant_get(parameters, "(u)", &id);
            {
                std::lock_guard lock(self->_mutex);
                Call call;
                call.method = "CloseNotification";
                call.id = id;
                self->_calls.push_back(call);
            }
            g_dbus_method_invocation_return_value(invocation, nullptr);
        } else {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                       method);
        }
    }

    std::thread _thread;
    // Created by the service thread. Its later locking of _mutex in Owned() is what makes both
    // pointers visible to the thread that returns from Start() and calls Stop().
    GMainContext* _context = nullptr;
    GMainLoop* _loop = nullptr;
    // Guards the two flags, _calls and _nextId, which the service thread and the test thread
    // share.
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _owned = false, _failed = false;
    std::vector<Call> _calls;
    uint32_t _nextId = 1;
};

// The due time is counted from the device clock at the moment of the call, so a reminder made
// after Run(n, 1) with 0 seconds is due at that later time.
LocalNotifications::Notification Reminder(int id, const std::string& title, double inSeconds) {
    return {id,
            "zorva_1",
            title,
            "Come back and get your reward",
            "icon_0",
            "icon_1",
            DeviceClock::Now().AddSeconds(inSeconds)};
}

class DbusNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp() keeps the test body from running, which is why the first test may
        // build a string straight from getenv().
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus: run under dbus-run-session";
        DeviceClock::SetNow(DateTime::FromCivil(2026, 12, 24, 10, 0, 0));
    }
    void TearDown() override { DeviceClock::UseSystemClock(); }
    // Frames of the game loop over `seconds` of the device clock.
    static void Run(DesktopNotifications& n, double seconds) {
        // Ten updates per second of device time: Run(n, 4) makes 40 steps of 0.1 s without waiting
        // in real time. A remainder below 0.1 s is cut off.
        for (int i = 0; i < static_cast<int>(seconds * 10); ++i) {
            DeviceClock::Advance(0.1);
            n.Update();
        }
    }
};

// First: libnotify keeps its connection once made, and this case needs none.
TEST_F(DbusNotificationsTest, WithoutASessionBusOneWarningAndTheScheduleIsKept) {
    // Copied because the pointer from getenv() need not survive unsetenv().
    std::string address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string runtimeDir = runtime ? runtime : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // GLib falls back to the "bus" socket in this directory when the address variable is missing,
    // so both have to go.
    unsetenv("XDG_RUNTIME_DIR");
    {
        LogCapture log;
        DesktopNotifications n("Tumbler Rush test");
        n.Schedule(Reminder(100, "Soon", 1));
        n.Schedule(Reminder(101, "Later", 3));
        // Both reminders come due within these 4 seconds, at 1 and at 3, yet one warning is
        // expected for the two.
        Run(n, 4);
        EXPECT_EQ(log.Count(Log::Level::Warning), 1);
        EXPECT_EQ(log.Count(Log::Level::Warning, "no session bus"), 1);
        EXPECT_EQ(n.ShownCount(), 0);
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    // Put back only if it was set before; otherwise an unset variable would turn into an empty one
    // for the later tests.
    if (runtime) setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
}

// The bus is there but no FakeDaemon is started, so nothing in this test owns the name. Two
// reminders come due and the warning must still appear once.
TEST_F(DbusNotificationsTest, WithoutANotificationServiceOneWarningAndTheGameGoesOn) {
    LogCapture log;
    DesktopNotifications n("Tumbler Rush test");
    n.Schedule(Reminder(101, "Daily Login Reward is Ready", 0));
    n.Schedule(Reminder(102, "Free Wheel is Ready", 1));
    Run(n, 2);
    EXPECT_EQ(log.Count(Log::Level::Warning), 1);
    EXPECT_EQ(log.Count(Log::Level::Warning, "no notification service answers"), 1);
    EXPECT_EQ(n.ShownCount(), 0);
    EXPECT_TRUE(n.Pending().empty()) << "what came due was handed over, shown or not";
}

TEST_F(DbusNotificationsTest, WhatComesDueIsShownOnceWithItsTextsAndIcon) {
    FakeDaemon daemon;
    daemon.Start();
    DesktopNotifications n("Tumbler Rush test");
    n.RegisterChannel({"zorva_1", "Zorva Channel", "Generic notifications"});
    n.Schedule(Reminder(102, "Free Wheel is Ready", 5));
    Run(n, 4);
    EXPECT_TRUE(daemon.Calls().empty()) << "not due yet";
    // The clock goes from 4 to 6 seconds and passes the due time of 5. The ten seconds after that
    // would reveal a second showing.
    Run(n, 2);
    Run(n, 10);
    auto calls = daemon.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "Notify");
    EXPECT_EQ(calls[0].summary, "Free Wheel is Ready");
    EXPECT_EQ(calls[0].body, "Come back and get your reward");
    EXPECT_EQ(calls[0].icon, "icon_0");
    EXPECT_EQ(calls[0].urgency, 1) << "the channel's default importance is the normal urgency";
    EXPECT_EQ(calls[0].replacesId, 0u);
    EXPECT_EQ(n.ShownCount(), 1);
    EXPECT_TRUE(n.Pending().empty());
}

TEST_F(DbusNotificationsTest, TheSameIdAgainReplacesTheNotificationOnScreen) {
    FakeDaemon daemon;
    daemon.Start();
    DesktopNotifications n("Tumbler Rush test");
    n.Schedule(Reminder(101, "Daily Login Reward is Ready", 0));
    Run(n, 1);
    // Scheduled again after 101 was shown, so the second Notify has to carry the id the daemon
    // gave to the first one.
    n.Schedule(Reminder(101, "Daily Login Reward is Ready", 0));
    Run(n, 1);
    n.Schedule(Reminder(100, "Come back!", 0));
    Run(n, 1);
    auto calls = daemon.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].replacesId, calls[0].id) << "101 replaced";
    EXPECT_EQ(calls[2].replacesId, 0u) << "100 is another notification";
    EXPECT_NE(calls[2].id, calls[0].id);
}

TEST_F(DbusNotificationsTest, ACancelClosesAShownNotificationAndDropsAScheduledOne) {
    FakeDaemon daemon;
    daemon.Start();
    DesktopNotifications n("Tumbler Rush test");
    n.Schedule(Reminder(101, "Daily Login Reward is Ready", 0));
    Run(n, 1);
    n.Schedule(Reminder(102, "Free Wheel is Ready", 60));
    n.Cancel(101);
    // 101 is closed already, so CancelAll() must not close it again: exactly two calls are
    // expected, one Notify and one CloseNotification. It also has to drop 102, whose 60 seconds
    // run out within the 120 that follow.
    n.CancelAll();
    Run(n, 120);
    auto calls = daemon.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].method, "CloseNotification");
    EXPECT_EQ(calls[1].id, calls[0].id);
    EXPECT_EQ(n.ShownCount(), 0);
}

} // namespace
