// App info: only web addresses reach the browser; reachability and the offline switch.
#include "platform/services/AppInfo.h"
#include "platform/core/Log.h"
#include "support/TestScene.h"

using namespace Engine;
using Reachability = AppInfo::Reachability;

TEST(AppInfo, OpensOnlyHttpAndHttpsAddresses) {
    auto app = std::make_shared<RecordingAppInfo>();
    AppInfo::Install(app);
    const char* opened[] = {
        "https://example.com/privacy", "http://example.com", "HTTPS://Example.com/a?b=c&d=e#top",
        "https://example.com/path;$(reboot)`id`|x&y>z", // one argument to the browser, never a shell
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
    RecordingAppInfo app;
    app.browserStarts = false;
    EXPECT_FALSE(app.OpenUrl("https://example.com"));
    EXPECT_EQ(app.OpenedUrls().size(), 1u);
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
