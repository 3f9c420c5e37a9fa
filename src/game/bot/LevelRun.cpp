/*
 * Swaps the process-wide services for in-memory and recording ones, builds the scene on top of
 * them, and lets a bot session play through the loop's two frame hooks. The outcome travels from
 * the session's callback into a local that outlives the scene, the loop and the session. Because
 * the services are global state, two runs in one process must follow each other and never overlap.
 */
#include "game/bot/LevelRun.h"

#include "game/app/GameApp.h"
#include "game/levels/LevelController.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "platform/app/GameLoop.h"
#include "platform/core/DeviceClock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Statics.h"
#include "platform/input/Input.h"
#include "platform/services/Analytics.h"
#include "platform/services/AppInfo.h"
#include "platform/services/Haptics.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/services/SaveFileStore.h"
#include "platform/services/SocialService.h"

namespace Game {

AutoplayLevelResult PlayLevel(const LevelRun& run) {
    Engine::Statics::ResetAll();
    Engine::PreferenceStore::Install(std::make_shared<Engine::MemoryPreferenceStore>());
    Engine::SaveFileStore::Install(std::make_shared<Engine::MemorySaveFileStore>());
    Engine::AnalyticsClient::Install(std::make_shared<Engine::RecordingAnalyticsClient>());
    Engine::Haptics::Install(std::make_shared<Engine::RecordingHaptics>());
    Engine::SocialService::Install(std::make_shared<Engine::RecordingSocialService>());
    Engine::AppInfo::Install(std::make_shared<Engine::RecordingAppInfo>());
    Engine::Random::Seed(run.seed);
    Engine::DeviceClock::SetNow(Engine::DateTime::FromCivil(2026, 6, 1, 12, 0, 0));
    // Written after the in-memory store is installed and before the scene exists, so the value
    // lands in the new store and is there when the scene starts. Levels below 1 are raised: 0 or
    // -3 plays level 1.
    PlayerPrefKeys::SetLevel(std::max(1, run.level));

    // Declared outside the block so that the session, loop and scene are destroyed before the
    // final reset clears the statics.
    AutoplayLevelResult result;
    {
        auto scene = CreateGameScene();
        // The saved level always names its ordered definition here, the last one included.
        if (auto* levels = scene->FindComponent<LevelController>(true)) levels->isRandomActive = false;
        scene->SetFramesDrawn(false);
        Engine::GameLoop loop(*scene);
        AutoplaySession::Settings settings;
        settings.levels = 1;
        settings.claimDelayFrames = 0;
        settings.bot.skill = run.skill;
        settings.bot.seed = run.seed;
        AutoplaySession session(*scene, settings);
        bool done = false;
        session.onLevelDone = [&](const AutoplayLevelResult& r) {
            result = r;
            done = true;
        };
        loop.beforeFrame = [&](int64_t) { session.BeforeFrame(); };
        loop.afterFrame = [&](int64_t) {
            DriveLaunchWithoutPanels(*scene);
            session.AfterFrame();
        };
        // Stops on the level's callback or on the session's own end; in the second case the result
        // keeps its default values.
        Engine::RunHeadless(loop, -1, [&] { return !done && !session.Done(); });
    }
    Engine::Statics::ResetAll();
    return result;
}

} // namespace Game
