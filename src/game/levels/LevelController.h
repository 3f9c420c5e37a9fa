// LevelController: the level catalogue and its play order. Turns the saved level number into the
// definition to play (ordered, wrapping, or drawn at random once the order is used up), and tears
// down and builds the level and its runner through the RuntimeLevelCreator.
//
// Bad data is mended, not trusted: an order id without a definition is reported and left out; an
// order that gives no level falls back to the whole catalogue in list order; a random pool with
// no level (every definition a tutorial) falls back to the whole catalogue. Each is one error.
#pragma once

#include "game/levels/LevelData.h"
#include "game/levels/LevelManager.h"
#include "game/levels/RuntimeLevelCreator.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Template.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Game {

class LevelController : public Engine::Component {
public:
    // --- set in the scene
    // The play order: comma-separated level ids.
    std::string levelOrder;
    // The runner, cloned for every level; its root component implements IPathFollower.
    Engine::AssetRef<Engine::Template> playerTemplate;
    Engine::Ref<RuntimeLevelCreator> runtimeLevelCreator;
    // Every definition of the game.
    std::vector<Engine::AssetRef<LevelData>> levelData;
    // Continue with random levels after the order is used up.
    bool isRandomActive = false;
    // Editor test setting; cleared when play starts, so it has no effect in the game.
    bool debugMode = false;

    // --- kept at run time
    std::vector<std::shared_ptr<LevelData>> orderedLevelData;
    std::vector<std::shared_ptr<LevelData>> levelDataRandom;
    int currentLevelIndex = 0;
    // The saved level number as last read or written here.
    int32_t levelCount = 0;
    Engine::Ref<LevelManager> activeLevel;
    std::shared_ptr<LevelData> activeLevelData;
    int32_t currentLevelID = 0;
    // The runner instance (its root object).
    Engine::Ref<Engine::SceneObject> playerController;

    void OnStart() override;

    // Destroys the current level and runner and builds the chosen definition with a new runner.
    void PrepareNewLevel();
    // Next level; with `retry` only the saved number goes up and the definition stays.
    void IncreaseLevel(bool retry);
    void DecreaseLevel();
    // Chooses the definition for the saved level number.
    void CalculateCurrentLevelIndex();

    bool IsRandom() const { return _isRandom; }
    const std::vector<int32_t>& LevelOrderIDs() const { return _levelOrderID; }
    // The definition that the next PrepareNewLevel builds; null when the catalogue is empty.
    std::shared_ptr<LevelData> ChosenLevelData() const;
    // Parses the order and builds both lists (once; later calls do nothing).
    void PrepareLists();

    static void Reflect(Engine::TypeBuilder<LevelController>& t);

private:
    void EnsureStarted();
    void DrawRandom();
    void UseOrdered(int64_t index);
    RuntimeLevelCreator* Creator();

    std::vector<int32_t> _levelOrderID;
    bool _isRandom = false;
    bool _listsReady = false;
    bool _startDone = false;
    bool _reportedNoRunner = false;
};

} // namespace Game
