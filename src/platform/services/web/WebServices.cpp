#include "platform/services/web/WebServices.h"

#include "platform/core/Log.h"
#include "platform/services/Culture.h"
#include "platform/services/Localization.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/SaveFileStore.h"
#include "platform/services/web/WebNotifications.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

namespace {

// The browser side of each service. Kept as written: the formatter would split JavaScript's
// "===". Every access is guarded, since browsers refuse some of these in privacy modes.
// clang-format off

// status: 0 missing, 1 found (the text is returned, to be freed, and its length in bytes, since
// a stored text may hold NUL characters), 2 refused.
EM_JS(char*, tumbler_storage_get, (const char* name, int* status, int* length), {
    try {
        var text = window.localStorage.getItem(UTF8ToString(name));
        if (text === null) {
            HEAP32[status >> 2] = 0;
            return 0;
        }
        var size = lengthBytesUTF8(text) + 1;
        var out = _malloc(size);
        stringToUTF8(text, out, size);
        HEAP32[status >> 2] = 1;
        HEAP32[length >> 2] = size - 1;
        return out;
    } catch (e) {
        HEAP32[status >> 2] = 2;
        return 0;
    }
});

// A text copied as the browser holds it. 0 copied, 1 full, 2 refused, 3 missing.
EM_JS(int, tumbler_storage_copy, (const char* from, const char* to), {
    try {
        var text = window.localStorage.getItem(UTF8ToString(from));
        if (text === null) return 3;
        window.localStorage.setItem(UTF8ToString(to), text);
        return 0;
    } catch (e) {
        var full = e && (e.name === "QuotaExceededError" || e.name === "NS_ERROR_DOM_QUOTA_REACHED" || e.code === 22);
        return full ? 1 : 2;
    }
});

// 0 written, 1 full, 2 refused.
EM_JS(int, tumbler_storage_set, (const char* name, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(name), UTF8ToString(text));
        return 0;
    } catch (e) {
        var full = e && (e.name === "QuotaExceededError" || e.name === "NS_ERROR_DOM_QUOTA_REACHED" || e.code === 22);
        return full ? 1 : 2;
    }
});

EM_JS(void, tumbler_storage_remove, (const char* name), {
    try {
        window.localStorage.removeItem(UTF8ToString(name));
    } catch (e) {
    }
});

// Without this the browser may evict the saves when the device runs short of space.
EM_JS(void, tumbler_storage_persist, (), {
    if (navigator.storage && navigator.storage.persist) {
        navigator.storage.persist().then(function(granted) {
            console.info(granted ? "Storage: persistent" : "Storage: best effort (the browser may evict it)");
        }, function() {});
    }
});

EM_JS(void, tumbler_console_analytics, (const char* line), {
    console.info("analytics " + UTF8ToString(line));
});

// Success, failure, light impact. 1 when the browser took the request.
EM_JS(int, tumbler_vibrate, (int kind), {
    if (!navigator.vibrate) return 0;
    var patterns = [[40, 60, 40], [80, 50, 80], [15]];
    try {
        return navigator.vibrate(patterns[kind] || [15]) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

// 0 offline, 1 on a cellular connection, 2 otherwise online.
EM_JS(int, tumbler_reachability, (), {
    if (typeof navigator.onLine === "boolean" && !navigator.onLine) return 0;
    var c = navigator.connection;
    return c && c.type === "cellular" ? 1 : 2;
});

// 1 when a window opened (pop-up blockers give none). The page gets no handle to the game. A
// page of the game's own site (a checked relative path) is found beside the game's page.
EM_JS(int, tumbler_open_page, (const char* url, int ownSite), {
    try {
        var address = UTF8ToString(url);
        if (ownSite) address = new URL(address, window.location.href).href;
        var page = window.open(address, "_blank");
        if (!page) return 0;
        page.opener = null;
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(char*, tumbler_language, (), {
    var name = (navigator.languages && navigator.languages[0]) || navigator.language || "";
    var size = lengthBytesUTF8(name) + 1;
    var out = _malloc(size);
    stringToUTF8(name, out, size);
    return out;
});

// clang-format on

std::string TakeString(char* text) {
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

} // namespace

namespace Engine {

TextStorage::ReadResult LocalTextStorage::Read(std::string_view name) {
    std::string key(name);
    int status = 0, length = 0;
    char* text = tumbler_storage_get(key.c_str(), &status, &length);
    if (status == 2) return {Status::Refused, ""};
    if (status == 0) return {Status::Missing, ""};
    std::string out(text, static_cast<size_t>(length));
    std::free(text);
    return {Status::Ok, std::move(out)};
}

TextStorage::Status LocalTextStorage::Copy(std::string_view from, std::string_view to) {
    std::string source(from), target(to);
    switch (tumbler_storage_copy(source.c_str(), target.c_str())) {
    case 0:
        return Status::Ok;
    case 1:
        return Status::Full;
    case 3:
        return Status::Missing;
    default:
        return Status::Refused;
    }
}

TextStorage::Status LocalTextStorage::Write(std::string_view name, std::string_view text) {
    std::string key(name), value(text);
    switch (tumbler_storage_set(key.c_str(), value.c_str())) {
    case 0:
        return Status::Ok;
    case 1:
        return Status::Full;
    default:
        return Status::Refused;
    }
}

void LocalTextStorage::Remove(std::string_view name) {
    std::string key(name);
    tumbler_storage_remove(key.c_str());
}

void ConsoleAnalyticsClient::Deliver(const Event& event) {
    tumbler_console_analytics(JsonLinesAnalyticsClient::ToJsonLine(event).c_str());
}

void VibrationHaptics::Vibrate(Feedback feedback) {
    if (!tumbler_vibrate(static_cast<int>(feedback)))
        Log::Debug(std::string("Haptics: ") + FeedbackName(feedback));
}

AppInfo::Reachability BrowserAppInfo::DetectReachability() {
    switch (tumbler_reachability()) {
    case 0:
        return Reachability::NotReachable;
    case 1:
        return Reachability::ViaCarrier;
    default:
        return Reachability::ViaLocalArea;
    }
}

bool BrowserAppInfo::LaunchBrowser(const std::string& url) {
    if (tumbler_open_page(url.c_str(), 0)) return true;
    Log::Warning("OpenUrl: the browser did not open a window for " + url);
    return false;
}

bool BrowserAppInfo::OpenOwnPage(const std::string& path) {
    if (tumbler_open_page(path.c_str(), 1)) return true;
    Log::Warning("OpenUrl: the browser did not open a window for " + path);
    return false;
}

void PageVisibilityMute::SetHidden(bool hidden) {
    if (hidden == _hidden) return;
    _hidden = hidden;
    NotifyChanged(hidden);
}

namespace {
std::shared_ptr<PageVisibilityMute>& PageMute() {
    static std::shared_ptr<PageVisibilityMute> mute = std::make_shared<PageVisibilityMute>();
    return mute;
}
} // namespace

void WebServices::SetPageHidden(bool hidden) {
    PageMute()->SetHidden(hidden);
}

void WebServices::Install() {
    auto storage = std::make_shared<LocalTextStorage>();
    PreferenceStore::Install(std::make_shared<TextStoragePreferenceStore>(storage, "tumbler-rush/prefs"));
    SaveFileStore::Install(std::make_shared<TextStorageSaveFileStore>(storage, "tumbler-rush/save"));
    tumbler_storage_persist();
    AnalyticsClient::Install(std::make_shared<ConsoleAnalyticsClient>());
    Haptics::Install(std::make_shared<VibrationHaptics>());
    AppInfo::Install(std::make_shared<BrowserAppInfo>());
    LocalNotifications::Install(std::make_shared<BrowserNotifications>());
    DeviceMute::Install(PageMute());

    Culture::SetCurrent(Culture::FromName(TakeString(tumbler_language())));
    Localization::Current().DetectLanguage();
}

} // namespace Engine
