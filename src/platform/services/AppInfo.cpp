#include "platform/services/AppInfo.h"

#include "platform/core/Log.h"
#include "platform/core/Statics.h"

#include <cctype>

namespace Engine {

namespace {
struct AppInfoState {
    std::shared_ptr<AppInfo> installed;
    bool offline = false;
};
AppInfoState& State() {
    static AppInfoState state;
    return state;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// For the warning: the address as given, but never a control character in the log.
std::string Printable(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 200))
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    if (text.size() > 200) out += "...";
    return out;
}
} // namespace

TR_STATIC_RESET([] { State() = AppInfoState{}; })

AppInfo& AppInfo::Current() {
    auto& info = State().installed;
    if (!info) info = std::make_shared<HeadlessAppInfo>();
    return *info;
}

void AppInfo::Install(std::shared_ptr<AppInfo> info) {
    State().installed = std::move(info);
}

void AppInfo::ForceOffline(bool offline) {
    State().offline = offline;
}
bool AppInfo::IsForcedOffline() {
    return State().offline;
}

const char* AppInfo::ReachabilityName(Reachability reachability) {
    switch (reachability) {
    case Reachability::NotReachable:
        return "NotReachable";
    case Reachability::ViaCarrier:
        return "ViaCarrier";
    case Reachability::ViaLocalArea:
        return "ViaLocalArea";
    }
    return "Unknown";
}

AppInfo::Reachability AppInfo::InternetReachability() {
    if (State().offline) return Reachability::NotReachable;
    return DetectReachability();
}

bool AppInfo::IsWebAddress(std::string_view url) {
    size_t schemeLength;
    if (StartsWithNoCase(url, "https://"))
        schemeLength = 8;
    else if (StartsWithNoCase(url, "http://"))
        schemeLength = 7;
    else
        return false;
    if (url.size() > 4096) return false;
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    // A host must follow the scheme.
    std::string_view rest = url.substr(schemeLength);
    return !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#';
}

bool AppInfo::OpenUrl(std::string_view url) {
    if (!IsWebAddress(url)) {
        Log::Warning("OpenUrl: refused \"" + Printable(url) + "\": not an http:// or https:// web address");
        return false;
    }
    return LaunchBrowser(std::string(url));
}

bool HeadlessAppInfo::LaunchBrowser(const std::string& url) {
    Log::Info("OpenUrl: " + url + " (no browser in a headless run)");
    return true;
}

} // namespace Engine
