// AppInfo: facts about the device and the application that the game asks for: internet
// reachability and opening a web page in the browser. (The target frame rate is on
// Engine::Time.)
//
// Only http:// and https:// addresses and pages of the game's own site (a plain relative path,
// "PRIVACY.md") are ever opened, whatever their source: anything else is refused with one
// warning before a backend sees it. Without a window on screen (headless runs, tests) nothing is
// opened and no program is started: the request is only recorded and logged.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AppInfo {
public:
    enum class Reachability { NotReachable = 0, ViaCarrier = 1, ViaLocalArea = 2 };

    virtual ~AppInfo() = default;

    // NotReachable while ForceOffline is set; otherwise what the backend detects.
    Reachability InternetReachability();
    // Opens a web page, or a page of the game's own site; false when the address is refused or
    // the browser could not be started.
    bool OpenUrl(std::string_view url);
    // Every address OpenUrl accepted, opened or (without a window) only recorded.
    const std::vector<std::string>& RequestedUrls() const { return _requested; }
    // Whether a page opens only from the handling of a tap (browsers block pages opened later).
    virtual bool OpensPagesOnlyFromATap() const { return false; }

    // An absolute http:// or https:// address with a host and no spaces or control characters.
    static bool IsWebAddress(std::string_view url);
    // A page of the game's own site: a relative path of letters, digits and "._-/", with no
    // empty or ".." part ("PRIVACY.md", "docs/help.html").
    static bool IsOwnPage(std::string_view path);
    // Whether the app shows a window (the desktop window, the browser page): only then are pages
    // opened. Set by the hosts.
    static void SetWindowShown(bool shown);
    static bool WindowShown();
    // `--offline`: report no reachability whatever the device says.
    static void ForceOffline(bool offline);
    static bool IsForcedOffline();
    static const char* ReachabilityName(Reachability reachability);

    static AppInfo& Current();
    static void Install(std::shared_ptr<AppInfo> info);

protected:
    virtual Reachability DetectReachability() = 0;
    // Called with checked web addresses only, and only while a window is shown.
    virtual bool LaunchBrowser(const std::string& url) = 0;
    // Called with checked own-site paths only, while a window is shown; the backend knows where
    // the site is. By default there is none (one warning).
    virtual bool OpenOwnPage(const std::string& path);

private:
    std::vector<std::string> _requested;
};

// Headless runs: reachable (so the game plays on), and pages are only logged.
class HeadlessAppInfo : public AppInfo {
protected:
    Reachability DetectReachability() override { return Reachability::ViaLocalArea; }
    bool LaunchBrowser(const std::string& url) override;
};

// Keeps what was asked, for tests; with a window shown, `browserStarts` says whether opening works.
class RecordingAppInfo : public AppInfo {
public:
    Reachability reachability = Reachability::ViaLocalArea;
    bool browserStarts = true;
    const std::vector<std::string>& OpenedUrls() const { return RequestedUrls(); }
    int ReachabilityQueries() const { return _queries; }

protected:
    Reachability DetectReachability() override {
        ++_queries;
        return reachability;
    }
    bool LaunchBrowser(const std::string&) override { return browserStarts; }
    bool OpenOwnPage(const std::string&) override { return browserStarts; }

private:
    int _queries = 0;
};

} // namespace Engine
