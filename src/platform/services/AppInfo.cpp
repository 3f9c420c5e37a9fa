/*
 * Decides whether a requested address may be opened and passes accepted ones to the installed
 * backend, and reports internet reachability. OpenUrl checks the address, records it, stops there
 * when no window is shown, and otherwise calls LaunchBrowser or OpenOwnPage. The backend, the
 * offline switch and the window flag share one process-wide state, so the two flags stay as they
 * are when another backend is installed.
 */
#include "platform/services/AppInfo.h"

#include "platform/core/Log.h"
#include "platform/core/Statics.h"

#include <cctype>

namespace Engine {

namespace {
struct AppInfoState {
    std::shared_ptr<AppInfo> installed;
    bool offline = false;
    bool windowShown = false;
};
AppInfoState& State() {
    static AppInfoState state;
    return state;
}

// Lowers only `text`, so `prefix` must be given in lower case. The cast matters because
// std::tolower is undefined for negative char values.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return StartsWithNoCase(text.substr(text.size() - suffix.size()), suffix);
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

// All state is in one struct, so a single assignment drops the backend and clears both flags.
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

void AppInfo::SetWindowShown(bool shown) {
    State().windowShown = shown;
}
bool AppInfo::WindowShown() {
    return State().windowShown;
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
    // Checked first, so the backend is not even asked while offline is forced.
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

bool AppInfo::IsOwnPage(std::string_view path) {
    if (path.empty() || path.size() > 256) return false;
    size_t start = 0;
    std::string_view part;
    // `<=` lets a trailing slash reach the empty-part check: "docs/" sets start to 5, its length,
    // and is refused. "docs/help.html" checks "docs", then "help.html", and leaves the latter in
    // `part` for the ending test below.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Each part starts with a letter or digit: no "..", no hidden file, nothing like an option.
        if (part.empty() || !std::isalnum(static_cast<unsigned char>(part.front()))) return false;
        for (char c : part)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
                return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // A page: text a browser shows as it is.
    for (std::string_view kind : {".md", ".html", ".htm", ".txt"})
        if (part.size() > kind.size() && EndsWithNoCase(part, kind)) return true;
    return false;
}

bool AppInfo::OpenUrl(std::string_view url) {
    const bool web = IsWebAddress(url);
    if (!web && !IsOwnPage(url)) {
        Log::Warning("OpenUrl: refused \"" + Printable(url) +
                     "\": neither an http:// or https:// web address nor a page of the game's own site");
        return false;
    }
    // Recorded before the window check and the launch, so RequestedUrls also lists addresses that
    // were not opened or failed to open.
    _requested.emplace_back(url);
    // A run without a window starts nothing outside itself.
    if (!WindowShown()) {
        Log::Info("OpenUrl: " + std::string(url) + " (no window: not opened)");
        // True here means accepted, not opened.
        return true;
    }
    return web ? LaunchBrowser(std::string(url)) : OpenOwnPage(std::string(url));
}

bool AppInfo::OpenOwnPage(const std::string& path) {
    Log::Warning("OpenUrl: this build has no own site to open \"" + path + "\" from");
    return false;
}

// Reached only when the window flag is set, since OpenUrl returns earlier without it.
bool HeadlessAppInfo::LaunchBrowser(const std::string& url) {
    Log::Info("OpenUrl: " + url + " (no browser in a headless run)");
    return true;
}

} // namespace Engine
