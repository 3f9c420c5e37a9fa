// LevelController: order parsing, list building, the index rules and the level rebuild.
#include "game/levels/LevelController.h"

#include "game/levels/IPathFollower.h"
#include "game/levels/LevelText.h"
#include "game/levels/SavedLevel.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"

#include <algorithm>

namespace Game {

using Engine::Log;

namespace {
// Index wrapped into [0, count) also for negative values (a saved level of 0 or below).
int WrapIndex(int64_t value, size_t count) {
    int64_t n = static_cast<int64_t>(count);
    // The remainder takes the sign of the dividend in C++, so negatives need the correction: with
    // 5 entries, 7 gives 2, while -1 gives -1 and then 4. count must not be 0; the callers test
    // for an empty list first.
    int64_t r = value % n;
    return static_cast<int>(r < 0 ? r + n : r);
}
} // namespace

void LevelController::Reflect(Engine::TypeBuilder<LevelController>& t) {
    // The last three fields are worked out at run time from the saved level and the lists, hence
    // NotSaved.
    t.Field("levelOrder", &LevelController::levelOrder)
        .Field("playerTemplate", &LevelController::playerTemplate)
        .Field("runtimeLevelCreator", &LevelController::runtimeLevelCreator)
        .Field("levelData", &LevelController::levelData)
        .Field("isRandomActive", &LevelController::isRandomActive)
        .Field("debugMode", &LevelController::debugMode)
        .Field("currentLevelIndex", &LevelController::currentLevelIndex, Engine::NotSaved)
        .Field("levelCount", &LevelController::levelCount, Engine::NotSaved)
        .Field("currentLevelID", &LevelController::currentLevelID, Engine::NotSaved);
    t.Action("PrepareNewLevel", &LevelController::PrepareNewLevel)
        .Action("CalculateCurrentLevelIndex", &LevelController::CalculateCurrentLevelIndex);
}

void LevelController::OnStart() {
    EnsureStarted();
}

void LevelController::EnsureStarted() {
    // The start steps, also when a caller needs the catalogue before this component's first frame.
    if (_startDone) return;
    // Set before the work, so a nested call returns at once. The lists must exist before the
    // index, which is wrapped to their length.
    _startDone = true;
    PrepareLists();
    debugMode = false;
    CalculateCurrentLevelIndex();
}

void LevelController::PrepareLists() {
    // Has a flag of its own because CalculateCurrentLevelIndex can be called from outside before
    // the start steps have run.
    if (_listsReady) return;
    _listsReady = true;
    const std::string where = "LevelController '" + GetObject().Path() + "'";
    _levelOrderID = LevelText::ParseLevelOrder(levelOrder);

    // The catalogue without entries whose asset did not load (the loader reported those).
    std::vector<std::shared_ptr<LevelData>> catalogue;
    for (const auto& ref : levelData)
        if (ref.asset) catalogue.push_back(ref.asset);

    // Tutorials are left out of the random pool only; levelOrder can still place them in the
    // ordered list.
    levelDataRandom.clear();
    for (const auto& data : catalogue)
        if (!data->isTutorial) levelDataRandom.push_back(data);

    orderedLevelData.clear();
    // An id that occurs twice in the order is played twice, and if two definitions share an id the
    // first in the catalogue wins. An unknown id is skipped, so the levels after it move up one
    // place.
    for (int32_t id : _levelOrderID) {
        auto found =
            std::find_if(catalogue.begin(), catalogue.end(), [id](auto& d) { return d->levelID == id; });
        if (found == catalogue.end()) {
            Log::Error("Invalid level id: " + std::to_string(id));
            continue;
        }
        orderedLevelData.push_back(*found);
    }

    // Leaves before the fallbacks below, which would only copy an empty catalogue.
    if (catalogue.empty()) {
        Log::Error(where + ": levelData holds no level definition; no level can be built");
        return;
    }
    if (orderedLevelData.empty()) {
        Log::Error(where + ": levelOrder \"" + levelOrder +
                   "\" gives no level; playing the whole catalogue in list order");
        orderedLevelData = catalogue;
    }
    // With random play off the pool may stay empty: the code that draws tests for that and uses
    // the ordered list.
    if (levelDataRandom.empty() && isRandomActive) {
        Log::Error(where + ": every level is a tutorial, so there is nothing to draw at random; drawing from "
                           "the whole catalogue");
        levelDataRandom = catalogue;
    }
}

// Needs a non-empty levelDataRandom, which the callers check. The previous index is not excluded,
// so the same level can come up twice in a row.
void LevelController::DrawRandom() {
    _isRandom = true;
    currentLevelIndex = Engine::Random::Range(0, static_cast<int>(levelDataRandom.size()));
}

// Accepts an index past either end and wraps it, so the ordered levels repeat in a cycle. An empty
// list gives 0, which keeps WrapIndex from dividing by zero.
void LevelController::UseOrdered(int64_t index) {
    _isRandom = false;
    currentLevelIndex = orderedLevelData.empty() ? 0 : WrapIndex(index, orderedLevelData.size());
}

// Levels count from 1 and indices from 0. With ten ordered levels and isRandomActive off, level 1
// gives index 0, level 10 gives 9, and level 11 gives 10, which wraps to 0. A saved level of 0
// gives -1, which wraps to 9.
void LevelController::CalculateCurrentLevelIndex() {
    PrepareLists();
    levelCount = SavedLevel::Get();
    int64_t n = static_cast<int64_t>(orderedLevelData.size());
    if (isRandomActive && levelCount >= n && !levelDataRandom.empty())
        DrawRandom();
    else
        UseOrdered(static_cast<int64_t>(levelCount) - 1);
}

void LevelController::IncreaseLevel(bool retry) {
    EnsureStarted();
    // With retry the chosen definition stays and only the level number moves on.
    if (!retry) {
        int64_t n = static_cast<int64_t>(orderedLevelData.size());
        // levelCount is still the level being left. With ten ordered levels, leaving level 9 steps
        // to index 9, the last ordered one, and leaving level 10 makes the first random draw.
        if (isRandomActive && levelCount >= n && !levelDataRandom.empty())
            DrawRandom();
        else
            UseOrdered(static_cast<int64_t>(currentLevelIndex) + 1);
    }
    levelCount = SavedLevel::Increase();
}

void LevelController::DecreaseLevel() {
    EnsureStarted();
    // Stops at 0, so going back from the first level stays there instead of wrapping to the last.
    int index = std::max(currentLevelIndex - 1, 0);
    // This rule looks at the level number only, not at isRandomActive.
    if (levelCount < static_cast<int64_t>(orderedLevelData.size()) || levelDataRandom.empty())
        UseOrdered(index);
    else
        DrawRandom();
    levelCount = SavedLevel::Decrease();
}

std::shared_ptr<LevelData> LevelController::ChosenLevelData() const {
    // currentLevelIndex means nothing without _isRandom, which says which list it counts in.
    // DrawRandom and UseOrdered set the two together; keep it so in new code.
    const auto& list = _isRandom ? levelDataRandom : orderedLevelData;
    if (list.empty()) return nullptr;
    return list[WrapIndex(currentLevelIndex, list.size())];
}

RuntimeLevelCreator* LevelController::Creator() {
    if (runtimeLevelCreator) return runtimeLevelCreator.Get();
    if (RuntimeLevelCreator* found = GetScene().FindComponent<RuntimeLevelCreator>(true)) {
        Log::Error("LevelController '" + GetObject().Path() +
                   "': runtimeLevelCreator is not set; using the one found in the scene");
        // Remembered, so later levels neither search the scene nor log the error again.
        runtimeLevelCreator = found;
        return found;
    }
    return nullptr;
}

// Builds the level already chosen and does not move the index, so calling it again without
// IncreaseLevel or DecreaseLevel rebuilds the same definition.
void LevelController::PrepareNewLevel() {
    EnsureStarted();
    Engine::Scene& scene = GetScene();
    if (activeLevel) scene.Destroy(activeLevel->GetObject());
    if (playerController) scene.Destroy(*playerController);
    // Cleared by hand because the steps below may not set them again: without a template or a
    // creator they would go on referring to the destroyed objects.
    activeLevel.Reset();
    playerController.Reset();
    // Unused assets stay in the resource cache; the next level reuses most of them.

    if (playerTemplate) {
        playerController = scene.Instantiate(*playerTemplate);
    } else if (!_reportedNoRunner) {
        // This method runs for every level, so the flag limits the message to one.
        _reportedNoRunner = true;
        Log::Error("LevelController '" + GetObject().Path() +
                   "': playerTemplate is not set; levels have no runner");
    }

    activeLevelData = ChosenLevelData();
    RuntimeLevelCreator* creator = Creator();
    if (!activeLevelData || !creator) {
        Log::Error("LevelController '" + GetObject().Path() + "': " +
                   (creator ? "no level definition to build" : "no RuntimeLevelCreator to build the level"));
        return;
    }
    activeLevel = creator->CreateLevel(*activeLevelData);
    // Reached only when there was a definition to build, so a failed attempt leaves the previous
    // id in place.
    currentLevelID = activeLevelData->levelID;

    if (playerController) {
        IPathFollower* follower = nullptr;
        // Looks at the components of the runner's root object only and takes the first that
        // implements IPathFollower; one on a child object is not found.
        for (const auto& component : playerController->Components())
            if ((follower = dynamic_cast<IPathFollower*>(component.get()))) break;
        // Called even when CreateLevel gave no level: the follower then gets an empty list, which
        // its interface requires it to accept by standing still.
        if (follower)
            follower->SetSplineList(activeLevel ? activeLevel->splineList
                                                : std::vector<Engine::Ref<Engine::SplinePath>>{});
        else
            Log::Error("content/" + playerTemplate.path + ": the runner's root has no path follower");
    }
}

} // namespace Game

TR_COMPONENT(Game::LevelController, "LevelController")
