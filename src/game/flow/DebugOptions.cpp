/*
 * Keeps one options object and offers it to the debug console as actions and an editable level
 * number. The level commands look up the gameplay controller anew at each use, so the object can
 * outlive a scene, and they do nothing while there is no controller.
 */
#include "game/flow/DebugOptions.h"

#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "platform/core/Statics.h"
#include "platform/services/DebugConsole.h"

#include <limits>

namespace Game {

namespace {
std::shared_ptr<DebugOptions> g_current;

GameplayController* Controller() {
    GameManager* manager = GameManager::Instance();
    return manager ? manager->gameplayController.Get() : nullptr;
}
} // namespace

// The console entry is removed before this file's reference to the options is dropped.
TR_STATIC_RESET([] {
    Engine::DebugConsole::Unregister(DebugOptions::ConsoleTitle);
    g_current.reset();
})

DebugOptions* DebugOptions::Current() {
    return g_current.get();
}

// A second call replaces the object that Current() returns and registers again under the same
// title.
DebugOptions& DebugOptions::Create() {
    g_current = std::make_shared<DebugOptions>();
    Engine::DebugConsole::Register(ConsoleTitle, Engine::DebugOptionSet::Of(g_current));
    return *g_current;
}

void DebugOptions::Reflect(Engine::TypeBuilder<DebugOptions>& t) {
    t.Action("NextLevel", &DebugOptions::NextLevel)
        .Action("RestartLevel", &DebugOptions::RestartLevel)
        .Action("PrevLevel", &DebugOptions::PrevLevel)
        .Action("ClearPreferences", &DebugOptions::ClearPreferences)
        .Property(
            "GoToLevel", [](DebugOptions& o) { return o.GetGoToLevel(); },
            [](DebugOptions& o, int v) { o.SetGoToLevel(v); }, 1, std::numeric_limits<int32_t>::max());
}

// Ends the running level as won, while RestartLevel ends it as lost.
void DebugOptions::NextLevel() {
    if (auto* c = Controller()) c->FinishGameplay(true, 0);
}

void DebugOptions::RestartLevel() {
    if (auto* c = Controller()) c->FinishGameplay(false, 0);
}

void DebugOptions::PrevLevel() {
    if (auto* c = Controller()) c->PrevLevel();
}

void DebugOptions::ClearPreferences() {
    PlayerPrefKeys::ResetGameData();
}

int32_t DebugOptions::GetGoToLevel() const {
    return LevelSaveData::GetLevel();
}

void DebugOptions::SetGoToLevel(int32_t level) {
    if (level < 1) return; // there is no level before the first (and level - 1 must not overflow)
    // GotoLevel is given one less than the number entered: 5 passes 4.
    if (auto* c = Controller()) c->GotoLevel(level - 1);
}

} // namespace Game
