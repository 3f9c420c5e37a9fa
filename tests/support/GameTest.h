// Fixture for game tests: a fresh scene, statics reset, recording fakes of every device service
// installed (analytics, haptics, social start-up, app info) and in-memory stores.
#pragma once

#include "platform/services/Analytics.h"
#include "platform/services/AppInfo.h"
#include "platform/services/Haptics.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/SaveFileStore.h"
#include "platform/services/SocialService.h"
#include "support/TestScene.h"

namespace Testing {

// Gives each game test its own recording services and empty in-memory stores, installed as the
// ones the game reaches through its static entry points. A derived fixture calls this SetUp before
// loading content, so that the game starts up against the fakes.
class GameTest : public SceneTest {
protected:
    void SetUp() override {
        // Has to come first: it resets the statics, which would otherwise undo the installs below.
        SceneTest::SetUp();
        analytics = std::make_shared<Engine::RecordingAnalyticsClient>();
        haptics = std::make_shared<Engine::RecordingHaptics>();
        social = std::make_shared<Engine::RecordingSocialService>();
        appInfo = std::make_shared<Engine::RecordingAppInfo>();
        prefs = std::make_shared<Engine::MemoryPreferenceStore>();
        saves = std::make_shared<Engine::MemorySaveFileStore>();
        Engine::AnalyticsClient::Install(analytics);
        Engine::Haptics::Install(haptics);
        Engine::SocialService::Install(social);
        Engine::AppInfo::Install(appInfo);
        Engine::PreferenceStore::Install(prefs);
        Engine::SaveFileStore::Install(saves);
    }

    // The same objects that were installed, kept under their concrete types so a test can read
    // what was recorded or stored.
    std::shared_ptr<Engine::RecordingAnalyticsClient> analytics;
    std::shared_ptr<Engine::RecordingHaptics> haptics;
    std::shared_ptr<Engine::RecordingSocialService> social;
    std::shared_ptr<Engine::RecordingAppInfo> appInfo;
    std::shared_ptr<Engine::MemoryPreferenceStore> prefs;
    std::shared_ptr<Engine::MemorySaveFileStore> saves;
};

} // namespace Testing
