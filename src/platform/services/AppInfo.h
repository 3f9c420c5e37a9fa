// AppInfo: facts about the device and the application that the game asks for: internet
// reachability and opening a web page in the browser. (The target frame rate is on
// Engine::Time.)
//
// Only http:// and https:// addresses are ever opened, whatever their source: anything else is
// refused with one warning before a backend sees it.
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
    // Opens a web page; false when the address is refused or the browser could not be started.
    bool OpenUrl(std::string_view url);
    // Whether a page opens only from the handling of a tap (browsers block pages opened later).
    virtual bool OpensPagesOnlyFromATap() const { return false; }

    // An absolute http:// or https:// address with a host and no spaces or control characters.
    static bool IsWebAddress(std::string_view url);
    // `--offline`: report no reachability whatever the device says.
    static void ForceOffline(bool offline);
    static bool IsForcedOffline();
    static const char* ReachabilityName(Reachability reachability);

    static AppInfo& Current();
    static void Install(std::shared_ptr<AppInfo> info);

protected:
    virtual Reachability DetectReachability() = 0;
    // Called with checked web addresses only.
    virtual bool LaunchBrowser(const std::string& url) = 0;
};

// Headless runs: reachable (so the game plays on), and pages are only logged.
class HeadlessAppInfo : public AppInfo {
protected:
    Reachability DetectReachability() override { return Reachability::ViaLocalArea; }
    bool LaunchBrowser(const std::string& url) override;
};

// Keeps what was asked, for tests.
class RecordingAppInfo : public AppInfo {
public:
    Reachability reachability = Reachability::ViaLocalArea;
    bool browserStarts = true;
    const std::vector<std::string>& OpenedUrls() const { return _opened; }
    int ReachabilityQueries() const { return _queries; }

protected:
    Reachability DetectReachability() override {
        ++_queries;
        return reachability;
    }
    bool LaunchBrowser(const std::string& url) override {
        _opened.push_back(url);
        return browserStarts;
    }

private:
    std::vector<std::string> _opened;
    int _queries = 0;
};

} // namespace Engine
