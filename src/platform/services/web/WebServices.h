// WebServices: the browser backends of the device services, installed in one call.
//   preference store, save file   localStorage ("tumbler-rush/prefs", "tumbler-rush/save"),
//                                 with persistent storage asked for so saves are not evicted
//   analytics                     one JSON line per event on the browser console
//   haptics                       the vibration API where the browser has one
//   reachability, open a page     navigator.onLine; window.open (http and https, and the game's
//                                 own pages beside its page)
//   culture, language             navigator.language
//   local notifications           the Notification API, scheduled by a page timer (WebNotifications.h)
//   mute state                    a hidden page (another tab, the phone locked) counts as muted
// Services without a browser counterpart keep their defaults (local social start-up); the game
// installs the store review itself.
#pragma once

#include "platform/services/Analytics.h"
#include "platform/services/AppInfo.h"
#include "platform/services/DeviceMute.h"
#include "platform/services/Haptics.h"
#include "platform/services/TextStorage.h"

namespace Engine {

class WebServices {
public:
    static void Install();
    // The page's visibility, from the host's visibility callback.
    static void SetPageHidden(bool hidden);
};

// Browsers have no mute switch a page can read; a page nobody sees is treated as muted, so the
// game goes quiet with it and sounds again on return.
class PageVisibilityMute : public DeviceMute {
public:
    bool IsMuted() const override { return _hidden; }
    void SetHidden(bool hidden);

private:
    bool _hidden = false;
};

// window.localStorage; every access guarded, since browsers refuse it in some privacy modes.
class LocalTextStorage : public TextStorage {
public:
    ReadResult Read(std::string_view name) override;
    Status Write(std::string_view name, std::string_view text) override;
    void Remove(std::string_view name) override;
    Status Copy(std::string_view from, std::string_view to) override;
    std::string Describe() const override { return "localStorage"; }
};

class ConsoleAnalyticsClient : public AnalyticsClient {
protected:
    void Deliver(const Event& event) override;
};

class VibrationHaptics : public Haptics {
protected:
    void Vibrate(Feedback feedback) override;
};

class BrowserAppInfo : public AppInfo {
public:
    bool OpensPagesOnlyFromATap() const override { return true; }

protected:
    Reachability DetectReachability() override;
    bool LaunchBrowser(const std::string& url) override;
    bool OpenOwnPage(const std::string& path) override;
};

} // namespace Engine
