// SceneLevelController: index rules and the additive load / unload of level scene files.
#include "game/levels/SceneLevelController.h"

#include "game/levels/SavedLevel.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Statics.h"
#include "platform/core/Template.h"

#include <algorithm>

namespace Game {

using Engine::Log;

// Each of the three events is a function-local static, built on the first call, so code that
// subscribes during static initialization gets a finished object. All controllers share them.
Engine::Event<>& SceneLevelController::OnPreLevelDestroyed() {
    static Engine::Event<> event;
    return event;
}
Engine::Event<const std::string&>& SceneLevelController::OnLevelCompleted() {
    static Engine::Event<const std::string&> event;
    return event;
}
Engine::Event<const std::string&>& SceneLevelController::OnLevelLoaded() {
    static Engine::Event<const std::string&> event;
    return event;
}

// The events outlive any controller, so subscribers left from earlier use have to be cleared here.
// An event added to this class needs its own line.
TR_STATIC_RESET([] {
    SceneLevelController::OnPreLevelDestroyed().Clear();
    SceneLevelController::OnLevelCompleted().Clear();
    SceneLevelController::OnLevelLoaded().Clear();
})

void SceneLevelController::Reflect(Engine::TypeBuilder<SceneLevelController>& t) {
    t.Field("levels", &SceneLevelController::levels)
        .Field("debugMode", &SceneLevelController::debugMode)
        .Field("debugLevelName", &SceneLevelController::debugLevelName);
}

void SceneLevelController::OnCreate() {
    CalculateCurrentLevelIndex();
}

void SceneLevelController::CalculateCurrentLevelIndex() {
    _levelCount = SavedLevel::Get();
    if (levels.empty()) {
        Log::Error("SceneLevelController '" + GetObject().Path() + "': levels is empty; index 0 is used");
        _index = 0;
        return;
    }
    // Wrapped so that a saved level of 0 or below still gives an index in the list.
    int64_t n = static_cast<int64_t>(levels.size());
    // The saved level counts from 1, the list from 0. With 3 levels, saved 5 gives 4 % 3 = 1;
    // saved 0 gives -1, which the next line lifts to 2. The 64-bit type keeps the subtraction from
    // overflowing at the lowest int32_t.
    int64_t r = (static_cast<int64_t>(_levelCount) - 1) % n;
    _index = static_cast<int>(r < 0 ? r + n : r);
}

void SceneLevelController::SetLevel(int32_t lv) {
    SavedLevel::Set(lv);
}

void SceneLevelController::IncreaseLevel() {
    _index += 1;
    _levelCount = SavedLevel::Increase();
    // The saved number keeps growing while the index wraps: with 3 levels, index 2 becomes 3 and
    // then 0. The empty check avoids a modulo by zero.
    _index = levels.empty() ? 0 : _index % static_cast<int>(levels.size());
}

void SceneLevelController::DecreaseLevel() {
    _index = std::max(_index - 1, 0);
}

void SceneLevelController::PrepareNewLevel(std::function<void()> onFinishCallback) {
    Engine::Scene& scene = GetScene();
    if (_hasLevel) {
        // Both events go out before the roots are destroyed, so handlers can still reach the old
        // level's objects.
        OnPreLevelDestroyed().Invoke();
        OnLevelCompleted().Invoke(_lastLevel);
        for (auto& root : _loadedRoots)
            if (root) scene.Destroy(*root);
        _loadedRoots.clear();
        _hasLevel = false;
    }
    std::string name;
    if (debugMode) {
        name = debugLevelName;
    } else if (!levels.empty()) {
        // The list is public and may have changed since the index was computed, so the index is
        // clamped again before use.
        name = levels[std::clamp(_index, 0, static_cast<int>(levels.size()) - 1)];
    }
    if (name.empty()) {
        Log::Error("SceneLevelController '" + GetObject().Path() + "': no level scene to load (" +
                   (debugMode ? "debugLevelName is empty" : "levels is empty") + ")");
        return;
    }
    // Set before OnLevelLoaded is raised, so its handlers already read the new name from
    // LastLevel().
    _hasLevel = true;
    _lastLevel = name;
    OnLevelLoaded().Invoke(name);
    auto level = Engine::Resources::LoadTemplate(name);
    if (!level) {
        Log::Error("SceneLevelController '" + GetObject().Path() + "': level scene \"" + name +
                   "\" cannot be loaded");
        _hasLevel = false; // nothing to unload next time
        return;
    }
    // Kept so that the next call can destroy exactly the objects this level added.
    _loadedRoots = scene.AddTemplateRoots(*level);
    if (onFinishCallback) onFinishCallback();
}

} // namespace Game

TR_COMPONENT(Game::SceneLevelController, "SceneLevelController")
