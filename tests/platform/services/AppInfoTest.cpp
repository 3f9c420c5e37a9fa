// App info: only web addresses reach the browser; reachability and the offline switch.
#include "platform/services/AppInfo.h"
#include "platform/core/Log.h"
#include "support/TestScene.h"

using namespace Engine;
using Reachability = AppInfo::Reachability;

TEST(AppInfo, OpensOnlyHttpAndHttpsAddressesAndTheGamesOwnPages) {
    auto app = std::make_shared<RecordingAppInfo>();
    AppInfo::Install(app);
    AppInfo::SetWindowShown(true);
    const char* opened[] = {
        "https://example.com/privacy",
        "http://example.com",
        "HTTPS://Example.com/a?b=c&d=e#top",
        "https://example.com/path;$(reboot)`id`|x&y>z", // one argument to the browser, never a shell
        "PRIVACY.md",
        "docs/help-1.html",
    };
    for (const char* url : opened)
        EXPECT_TRUE(AppInfo::Current().OpenUrl(url)) << url;

    LogCapture log;
    const char* refused[] = {
        "",
        "example.com",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.com",
        "mailto:someone@example.com",
        "-https://example.com",
        "--help",
        " https://example.com",
        "https://",
        "https:///etc/passwd",
        "https://exa mple.com",
        "https://example.com\n--new-window",
        "http:/example.com",
        // Own pages are plain relative paths to a page.
        "../PRIVACY.md",
        "docs/../../etc/passwd.txt",
        "/etc/motd.txt",
        ".hidden.md",
        "-x.md",
        "docs//a.md",
        "PRIVACY",
        "a\\b.md",
    };
    for (const char* url : refused)
        EXPECT_FALSE(AppInfo::Current().OpenUrl(url)) << url;
    EXPECT_EQ(log.Count(Log::Level::Warning), static_cast<int>(std::size(refused)));
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;

    EXPECT_EQ(app->OpenedUrls(), std::vector<std::string>(std::begin(opened), std::end(opened)));
    Statics::ResetAll();
}

TEST(AppInfo, ABrowserThatDoesNotStartIsReported) {
    Statics::ResetAll();
    AppInfo::SetWindowShown(true);
    RecordingAppInfo app;
    app.browserStarts = false;
    EXPECT_FALSE(app.OpenUrl("https://example.com"));
    EXPECT_EQ(app.OpenedUrls().size(), 1u);
    Statics::ResetAll();
}

// A backend that would start a program (the desktop's xdg-open).
class LaunchingAppInfo : public AppInfo {
public:
    int launched = 0;

protected:
    Reachability DetectReachability() override { return Reachability::ViaLocalArea; }
    bool LaunchBrowser(const std::string&) override { return ++launched, true; }
    bool OpenOwnPage(const std::string&) override { return ++launched, true; }
};

// Headless runs and tests never start an outside program: without a window the request is only
// recorded and logged.
TEST(AppInfo, WithoutAWindowNothingIsOpened) {
    Statics::ResetAll();
    LaunchingAppInfo app;
    LogCapture log;
    EXPECT_TRUE(app.OpenUrl("https://example.com/privacy"));
    EXPECT_TRUE(app.OpenUrl("PRIVACY.md"));
    EXPECT_EQ(app.launched, 0);
    EXPECT_EQ(app.RequestedUrls(), (std::vector<std::string>{"https://example.com/privacy", "PRIVACY.md"}));
    EXPECT_EQ(log.Count(Log::Level::Info, "(no window: not opened)"), 2);
    AppInfo::SetWindowShown(true);
    EXPECT_TRUE(app.OpenUrl("PRIVACY.md"));
    EXPECT_EQ(app.launched, 1);
    Statics::ResetAll();
}

TEST(AppInfo, ForcedOfflineOverridesTheDevice) {
    Statics::ResetAll();
    RecordingAppInfo app;
    app.reachability = Reachability::ViaCarrier;
    EXPECT_EQ(app.InternetReachability(), Reachability::ViaCarrier);
    AppInfo::ForceOffline(true);
    EXPECT_EQ(app.InternetReachability(), Reachability::NotReachable);
    // The default service of headless runs reports a network, so the game plays on.
    EXPECT_EQ(AppInfo::Current().InternetReachability(), Reachability::NotReachable);
    Statics::ResetAll();
    EXPECT_FALSE(AppInfo::IsForcedOffline());
    EXPECT_EQ(AppInfo::Current().InternetReachability(), Reachability::ViaLocalArea);
}
