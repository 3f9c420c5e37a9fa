// SceneLevelController: an alternative level source that adds each level as a scene file from
// content (Scene::AddTemplateRoots) to the running scene, from a list of scene names in play
// order. The game builds its levels with LevelController instead; placed in a scene, this only
// computes its index when created.
//
// Loading completes within PrepareNewLevel (content is read synchronously), so its callback runs
// before it returns; OnLevelLoaded is raised before the roots are added.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Reflection.h"

#include <functional>
#include <string>
#include <vector>

namespace Game {

class SceneLevelController : public Engine::Component {
public:
    // Level scene names (content paths) in play order.
    std::vector<std::string> levels;
    // Load debugLevelName instead of the list.
    bool debugMode = false;
    std::string debugLevelName;

    // The loaded level is about to be unloaded.
    static Engine::Event<>& OnPreLevelDestroyed();
    // The level with that scene name is being left.
    static Engine::Event<const std::string&>& OnLevelCompleted();
    // Loading of that scene is starting.
    static Engine::Event<const std::string&>& OnLevelLoaded();

    void OnCreate() override;

    void CalculateCurrentLevelIndex();
    // Stores `lv` as the saved level; the index is not recomputed.
    void SetLevel(int32_t lv);
    void IncreaseLevel();
    void DecreaseLevel();
    // Unloads the loaded level scene, if any, and adds the one at the index (or the debug one).
    // `onFinishCallback` runs once the scene is in place; not when it could not be loaded.
    void PrepareNewLevel(std::function<void()> onFinishCallback = nullptr);

    int Index() const { return _index; }
    int32_t LevelCount() const { return _levelCount; }
    bool HasLevel() const { return _hasLevel; }
    const std::string& LastLevel() const { return _lastLevel; }

    static void Reflect(Engine::TypeBuilder<SceneLevelController>& t);

private:
    int _index = 0;
    int32_t _levelCount = 0;
    bool _hasLevel = false;
    std::string _lastLevel;
    std::vector<Engine::Ref<Engine::SceneObject>> _loadedRoots;
};

} // namespace Game
