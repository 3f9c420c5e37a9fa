// Level catalogue: the play order, wrapping and random rules against the saved level, the
// mended empty lists, and the rebuild of level and runner.
#include "LevelFixture.h"

#include "game/levels/IPathFollower.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelText.h"
#include "platform/core/Random.h"
#include "platform/services/PreferenceStore.h"

#include <algorithm>
#include <set>

using namespace Engine;
using Game::LevelController;
using Game::LevelData;

namespace {

// Stands in for the runner: keeps the paths it is handed.
class RecordingFollower : public Component, public Game::IPathFollower {
public:
    // Holds only the paths of the latest call, since each call replaces the list; the counter
    // beside it is what reveals a second handover.
    std::vector<Ref<SplinePath>> received;
    int calls = 0;
    void SetSplineList(std::vector<Ref<SplinePath>> list) override {
        received = std::move(list);
        ++calls;
    }
    static void Reflect(TypeBuilder<RecordingFollower>&) {}
};
TR_COMPONENT(RecordingFollower, "TestRecordingFollower")

class LevelControllerTest : public Testing::LevelFixture {
protected:
    // The base SetUp goes first because it points the content root at the temporary folder. The
    // runner file must exist before MakeController, which loads it as a template. One stage, "a",
    // is enough, since these tests are about which definition is chosen.
    void SetUp() override {
        LevelFixture::SetUp();
        WriteRoad("Stages/North", "North", {{0, 0, 0}, {0, 0, 10}});
        WriteStagesInfo(R"({"id": "a", "name": "North"})");
        dir.Write("Runner.json",
                  R"({"objects": [{"name": "Runner", "components": [{"type": "TestRecordingFollower"}]}]})");
    }

    // Definitions with ids 1..count; the ids in `tutorials` are tutorials.
    LevelController& MakeController(int count, std::string order, bool random,
                                    std::vector<int> tutorials = {}) {
        // The controller sits on the creator's own object, so destroying that object removes both,
        // along with a level built beneath it.
        auto& creator = MakeCreator();
        auto& controller = creator.GetObject().AddComponent<LevelController>();
        controller.runtimeLevelCreator = &creator;
        controller.playerTemplate = {"Runner", Resources::LoadTemplate("Runner")};
        controller.levelOrder = std::move(order);
        controller.isRandomActive = random;
        // Ids run without gaps from 1, so in an ordered run the definition with id n sits at index
        // n - 1. A count of 0 leaves the catalogue empty.
        for (int id = 1; id <= count; ++id) {
            bool tutorial = std::find(tutorials.begin(), tutorials.end(), id) != tutorials.end();
            controller.levelData.push_back({"Levels/L" + std::to_string(id), Definition(id, "a", tutorial)});
        }
        return controller;
    }
    // Order(3) gives "1,2,3"; Order(0) gives an empty string.
    static std::string Order(int count) {
        std::string s;
        for (int id = 1; id <= count; ++id)
            s += (id > 1 ? "," : "") + std::to_string(id);
        return s;
    }
    static void SaveLevel(int32_t level) { PreferenceStore::Current().SetInt("Level", level); }
    // The fallback -99 is a value no test saves, so a missing key cannot pass for a stored level.
    static int32_t SavedLevel() { return PreferenceStore::Current().GetInt("Level", -99); }
    // Dereferences the chosen definition, so it may be called only once one has been chosen; the
    // empty catalogue test stays away from it.
    static int32_t ChosenId(const LevelController& c) { return c.ChosenLevelData()->levelID; }
};

// A piece counts only if, once trimmed, all of it is a decimal integer that fits 32 bits. So "+1"
// reads as 1 and "-0" as 0, while "1.5", "0x3" and "3 3" are dropped whole instead of giving their
// leading digit, and 99999999999 is dropped, not clamped.
TEST_F(LevelControllerTest, OrderSkipsJunkPiecesSilentlyAndKeepsRepeats) {
    struct Case {
        const char* order;
        std::vector<int32_t> ids;
    } cases[] = {
        {" 3, 1 , x, , 2 ", {3, 1, 2}},
        {"2,2,+1, -0 ,1.5,0x3,3 3", {2, 2, 1, 0}},
        {"", {}},
        {"99999999999, 4", {4}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        std::vector<int32_t> parsed = Game::LevelText::ParseLevelOrder(c.order);
        EXPECT_EQ(parsed, c.ids) << c.order;
    }
    LogCapture log;
    // The repeated 3 must come out as two entries for the same definition, so a level can be
    // played twice in one round.
    auto& controller = MakeController(3, " 3, 1 , x, , 2 , 3", false);
    controller.PrepareLists();
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
    std::vector<int32_t> ordered;
    for (auto& d : controller.orderedLevelData)
        ordered.push_back(d->levelID);
    EXPECT_EQ(ordered, (std::vector<int32_t>{3, 1, 2, 3}));
}

// Unlike junk text, a well-formed number that matches no definition is an error: 42 is logged
// once, and 1 and 3 keep their places.
TEST_F(LevelControllerTest, UnknownOrderIdIsReportedAndLeftOut) {
    LogCapture log;
    auto& controller = MakeController(3, "1, 42, 3", false);
    controller.PrepareLists();
    ASSERT_EQ(log.Count(Log::Level::Error), 1);
    EXPECT_EQ(log.Lines()[0].text, "Invalid level id: 42");
    EXPECT_EQ(controller.orderedLevelData.size(), 2u);
}

// The index wraps as (saved - 1) modulo the order's length: saved 11 gives 10 % 10 = 0, so level
// 1, and saved 25 gives 24 % 10 = 4, so level 5. levelCount keeps the unwrapped number.
TEST_F(LevelControllerTest, WithoutRandomTheOrderWrapsForEverySavedLevel) {
    struct Case {
        int32_t saved, levelID;
    } cases[] = {{1, 1}, {9, 9}, {10, 10}, {11, 1}, {25, 5}};
    auto& controller = MakeController(10, Order(10), false);
    for (const Case& c : cases) {
        SaveLevel(c.saved);
        controller.CalculateCurrentLevelIndex();
        EXPECT_FALSE(controller.IsRandom());
        EXPECT_EQ(ChosenId(controller), c.levelID) << "saved level " << c.saved;
        EXPECT_EQ(controller.levelCount, c.saved);
    }
    // A stored level below 1 is damage: it is reported and level 1 is played.
    for (int32_t saved : {0, -5}) {
        // A new capture for each value, so the single expected error belongs to this saved level
        // alone.
        LogCapture log;
        SaveLevel(saved);
        controller.CalculateCurrentLevelIndex();
        EXPECT_EQ(ChosenId(controller), 1) << "saved level " << saved;
        EXPECT_EQ(controller.levelCount, 1);
        EXPECT_EQ(log.Count(Log::Level::Error), 1);
    }
}

// The two ways into random play have different limits. Stepping forward draws only when the new
// level passes the order's length, 11 against 10, whereas recalculating from the store draws as
// soon as the saved level equals it.
TEST_F(LevelControllerTest, WithRandomLevelTenIsOrderedAndElevenIsDrawn) {
    auto& controller = MakeController(10, Order(10), true);
    SaveLevel(9);
    controller.CalculateCurrentLevelIndex();
    EXPECT_EQ(ChosenId(controller), 9);
    controller.IncreaseLevel(false); // level 9 finished
    EXPECT_FALSE(controller.IsRandom());
    // The index counts from 0, so 9 is the tenth and last entry of the order.
    EXPECT_EQ(controller.currentLevelIndex, 9);
    EXPECT_EQ(SavedLevel(), 10);
    controller.IncreaseLevel(false); // level 10 finished
    EXPECT_TRUE(controller.IsRandom());
    EXPECT_EQ(SavedLevel(), 11);
    EXPECT_EQ(controller.levelCount, 11);
    // A restart at saved level 10 already counts as past the order.
    SaveLevel(10);
    controller.CalculateCurrentLevelIndex();
    EXPECT_TRUE(controller.IsRandom());
}

// Saved level 50 is far past the three-entry order, so each calculation draws. The pool is the
// whole catalogue, not just the order: ten ids less the tutorials 2, 5 and 6 leave seven. Two
// hundred seeds are plenty for each of the seven to turn up, and fixed seeds make the result
// repeatable.
TEST_F(LevelControllerTest, RandomDrawsUseTheSeededSourceAndNeverATutorial) {
    auto& controller = MakeController(10, "1, 2, 3", true, {2, 5, 6});
    SaveLevel(50);
    std::set<int32_t> drawn;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        Random::Seed(seed);
        controller.CalculateCurrentLevelIndex();
        ASSERT_TRUE(controller.IsRandom());
        int32_t first = ChosenId(controller);
        drawn.insert(first);
        // Seeding again puts the source back where it was before the first draw; a draw taken from
        // another source would show up as a difference here.
        Random::Seed(seed);
        controller.CalculateCurrentLevelIndex();
        EXPECT_EQ(ChosenId(controller), first); // same seed, same draw
    }
    EXPECT_EQ(drawn, (std::set<int32_t>{1, 3, 4, 7, 8, 9, 10}));
    // Tutorials may still be played from the order.
    SaveLevel(2);
    controller.CalculateCurrentLevelIndex();
    EXPECT_EQ(ChosenId(controller), 2);
}

// A retry moves the saved number from 4 to 5 but leaves the definition at 4. The step back then
// lowers each by one, to definition 3 and saved level 4, so the gap between them remains.
TEST_F(LevelControllerTest, RetryKeepsTheDefinitionAndDecreaseStepsBack) {
    auto& controller = MakeController(10, Order(10), false);
    SaveLevel(4);
    controller.CalculateCurrentLevelIndex();
    controller.IncreaseLevel(true);
    EXPECT_EQ(ChosenId(controller), 4);
    EXPECT_EQ(SavedLevel(), 5);
    controller.DecreaseLevel();
    EXPECT_EQ(ChosenId(controller), 3);
    EXPECT_EQ(SavedLevel(), 4);
    SaveLevel(1);
    controller.CalculateCurrentLevelIndex();
    controller.DecreaseLevel(); // never below the first level or index 0
    EXPECT_EQ(ChosenId(controller), 1);
    EXPECT_EQ(SavedLevel(), 1);
    // Past the order a step back draws at random, whatever isRandomActive says.
    SaveLevel(12);
    controller.CalculateCurrentLevelIndex();
    controller.DecreaseLevel();
    EXPECT_TRUE(controller.IsRandom());
    EXPECT_EQ(SavedLevel(), 11);
}

// Nothing is stored until the first frame runs the start step, which must write level 1 itself and
// not merely assume it.
TEST_F(LevelControllerTest, FreshInstallStartsAtLevelOneAndStoresIt) {
    auto& controller = MakeController(3, "1,2,3", false);
    EXPECT_FALSE(PreferenceStore::Current().HasKey("Level"));
    Frames(1); // the start step
    EXPECT_EQ(SavedLevel(), 1);
    EXPECT_EQ(ChosenId(controller), 1);
}

// Two lists can end up empty. An order without one usable id is replaced by the whole catalogue,
// so saved level 2 plays id 2. A random pool emptied by the tutorial filter also takes the whole
// catalogue, so in the third row any of the three tutorials may come up.
TEST_F(LevelControllerTest, EmptyListsFallBackToTheWholeCatalogueWithOneError) {
    struct Case {
        const char* order;
        bool random;
        std::vector<int> tutorials;
        int32_t saved;
        const char* error;
        std::set<int32_t> possible;
    } cases[] = {
        {"x, 77", false, {}, 2, "gives no level", {2}},
        {"", true, {}, 1, "gives no level", {1}},
        {"1, 2", true, {1, 2, 3}, 9, "nothing to draw at random", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto& controller = MakeController(3, c.order, c.random, c.tutorials);
        SaveLevel(c.saved);
        controller.CalculateCurrentLevelIndex();
        // Counts only the errors containing this text, so the separate report about the unknown id
        // 77 does not disturb the first row.
        EXPECT_EQ(log.Count(Log::Level::Error, c.error), 1) << c.order;
        EXPECT_TRUE(c.possible.count(ChosenId(controller))) << c.order << " chose " << ChosenId(controller);
        controller.PrepareNewLevel();
        EXPECT_TRUE(controller.activeLevel) << c.order;
        // Clears the scene for the next row. The runner is a root object of its own, so it does
        // not go with the controller's object and has to be destroyed separately.
        scene->DestroyImmediate(controller.GetObject());
        if (auto* runner = scene->FindRoot("Runner")) scene->DestroyImmediate(*runner);
    }
}

// The capture covers the start step and three further calls, yet the empty catalogue may be
// reported only once. The failed build has its own message, which may repeat.
TEST_F(LevelControllerTest, AnEmptyCatalogueBuildsNothingAndDoesNotCrash) {
    auto& controller = MakeController(0, "1", true);
    LogCapture log;
    Frames(1);
    controller.IncreaseLevel(false);
    controller.DecreaseLevel();
    controller.PrepareNewLevel();
    EXPECT_FALSE(controller.activeLevel);
    EXPECT_EQ(log.Count(Log::Level::Error, "holds no level definition"), 1);
    EXPECT_GE(log.Count(Log::Level::Error, "no level definition to build"), 1);
}

TEST_F(LevelControllerTest, PrepareNewLevelReplacesLevelAndRunnerAndHandsOverThePaths) {
    auto& controller = MakeController(10, Order(10), false);
    // Saved before the first frame, because the start step reads the stored level.
    SaveLevel(3);
    Frames(1);
    controller.PrepareNewLevel();
    // These references read as empty once their objects are destroyed, which is how the test later
    // sees that the old level and runner are gone.
    Ref<Game::LevelManager> first = controller.activeLevel;
    Ref<SceneObject> firstRunner = controller.playerController;
    ASSERT_TRUE(first && firstRunner);
    EXPECT_EQ(first->GetObject().Name(), "Level 3");
    EXPECT_EQ(controller.currentLevelID, 3);
    EXPECT_EQ(controller.activeLevelData->levelID, 3);
    auto* follower = firstRunner->GetComponent<RecordingFollower>();
    ASSERT_TRUE(follower);
    EXPECT_EQ(follower->calls, 1);
    ASSERT_EQ(follower->received.size(), 2u); // the stage road, then the finish
    EXPECT_EQ(follower->received[0].Get(), first->splineList[0].Get());

    controller.IncreaseLevel(false);
    controller.PrepareNewLevel();
    Frames(1); // destruction is deferred to the end of the frame
    EXPECT_FALSE(first);
    EXPECT_FALSE(firstRunner);
    ASSERT_TRUE(controller.activeLevel);
    EXPECT_EQ(controller.activeLevel->GetObject().Name(), "Level 4");
    // A count of 1 on the new runner's follower shows that it received the paths itself, exactly
    // once.
    EXPECT_EQ(controller.playerController->GetComponent<RecordingFollower>()->calls, 1);
}

} // namespace
