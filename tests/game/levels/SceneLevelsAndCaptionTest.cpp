// The level caption and the scene-based level loader.
#include "game/flow/EventManager.h"
#include "game/levels/LevelTextSetter.h"
#include "game/levels/SceneLevelController.h"
#include "game/levels/Stage.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/services/PreferenceStore.h"
#include "support/TempDir.h"
#include "support/TestScene.h"

using namespace Engine;
using Game::EventManager;
using Game::GameState;
using Game::SceneLevelController;

namespace {

// Being both a component and an ICaptionLabel lets it be assigned to setter.text and still receive
// the caption. It keeps the whole sequence of texts rather than the last one, so a test can also
// see that nothing was written yet.
class RecordingLabel : public Component, public Game::ICaptionLabel {
public:
    std::vector<std::string> texts;
    void SetText(std::string_view text) override { texts.emplace_back(text); }
    static void Reflect(TypeBuilder<RecordingLabel>&) {}
};
TR_COMPONENT(RecordingLabel, "TestRecordingLabel")

using LevelCaptionTest = Testing::SceneTest;

TEST_F(LevelCaptionTest, ShowsTheSavedLevelOnEveryStateChangeOnly) {
    SceneObject& o = scene->CreateObject("Caption");
    auto& label = o.AddComponent<RecordingLabel>();
    auto& setter = o.AddComponent<Game::LevelTextSetter>();
    setter.text = &label;
    PreferenceStore::Current().SetInt("Level", 12);
    // Neither adding the setter nor saving a level writes to the label; the first text comes with
    // the first state change.
    EXPECT_TRUE(label.texts.empty());
    EventManager::OnGameStateChanged(GameState::None, GameState::Menu);
    // The leading space belongs to the caption itself, so level 12 is shown as " 12".
    EXPECT_EQ(label.texts, (std::vector<std::string>{" 12"}));
    PreferenceStore::Current().SetInt("Level", 13);
    EXPECT_EQ(setter.Caption(), " 12"); // a new level shows at the next change
    // Old and new state are equal here, yet the caption is refreshed: the event itself triggers
    // the update, not a difference between the states.
    EventManager::OnGameStateChanged(GameState::Menu, GameState::Menu);
    EXPECT_EQ(setter.Caption(), " 13");
    EXPECT_EQ(label.texts.back(), " 13");
}

TEST_F(LevelCaptionTest, ADestroyedCaptionNoLongerListens) {
    SceneObject& o = scene->CreateObject("Caption");
    o.AddComponent<Game::LevelTextSetter>();
    // Taken after the setter was added, so the count includes its listener. Comparing with before
    // - 1 keeps the test independent of how many other listeners exist.
    int before = EventManager::GameStateChanged().Count();
    scene->DestroyImmediate(o);
    EXPECT_EQ(EventManager::GameStateChanged().Count(), before - 1);
    EventManager::OnGameStateChanged(GameState::Menu, GameState::Gameplay); // touches nothing freed
}

TEST_F(LevelCaptionTest, ALabelThatIsNotATextIsReportedOnce) {
    SceneObject& o = scene->CreateObject("Caption");
    auto& setter = o.AddComponent<Game::LevelTextSetter>();
    // Stage serves as a component that can be assigned to text but does not act as a label.
    auto& other = o.AddComponent<Game::Stage>();
    setter.text = &other;
    LogCapture log;
    EventManager::OnGameStateChanged(GameState::None, GameState::Menu);
    EventManager::OnGameStateChanged(GameState::Menu, GameState::Gameplay);
    // Two state changes give one error line, so a wrong reference does not fill the log.
    EXPECT_EQ(log.Count(Log::Level::Error, "is not a text label"), 1);
    // The caption is worked out even though no label can show it. No level was saved, so it reads
    // as level 1.
    EXPECT_EQ(setter.Caption(), " 1");
}

class SceneLevelControllerTest : public Testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Resources::SetContentRoot(dir.Path());
        // Each scene gets two roots, for example OneA and OneB, so a test can tell that more than
        // the first root was added.
        for (const char* name : {"One", "Two", "Three", "Debug"})
            dir.Write(std::string("Scenes/") + name + ".json", std::string(R"({"objects": [{"name": ")") +
                                                                   name + R"(A"}, {"name": ")" + name +
                                                                   R"(B"}]})");
        SceneLevelController::OnPreLevelDestroyed().Add(this, [this] { events.push_back("destroyed"); });
        SceneLevelController::OnLevelCompleted().Add(
            this, [this](const std::string& n) { events.push_back("completed " + n); });
        SceneLevelController::OnLevelLoaded().Add(this, [this](const std::string& n) {
            // substr(7) drops the "Scenes/" prefix, so "Scenes/One" looks for the root "OneA". The
            // suffix " (present)" would appear if the roots were already in the scene when the
            // event fires; level names used here need that seven-character prefix.
            events.push_back("loaded " + n + (scene->FindRoot(n.substr(7) + "A") ? " (present)" : ""));
        });
    }
    void TearDown() override {
        // Drops what was loaded from this test's temporary directory, so a later test with the
        // same scene names reads its own files.
        Resources::ClearCache();
        SceneTest::TearDown();
    }
    SceneLevelController& Make(std::vector<std::string> levels) {
        SceneObject& o = scene->CreateObject("Loader");
        // The object stays inactive until levels is filled, because the start index is worked out
        // from the list and the saved level when the loader starts up.
        o.SetActive(false);
        auto& loader = o.AddComponent<SceneLevelController>();
        loader.levels = std::move(levels);
        o.SetActive(true);
        return loader;
    }
    Testing::TempDir dir;
    std::vector<std::string> events;
};

TEST_F(SceneLevelControllerTest, StartsFromTheSavedLevelAndWraps) {
    PreferenceStore::Current().SetInt("Level", 5);
    auto& loader = Make({"Scenes/One", "Scenes/Two", "Scenes/Three"});
    // The saved level counts from 1 and wraps over the list: (5 - 1) % 3 = 1. Two increases save 6
    // and then 7, giving the indices 2 and 0.
    EXPECT_EQ(loader.Index(), 1);
    loader.IncreaseLevel();
    EXPECT_EQ(loader.Index(), 2);
    loader.IncreaseLevel();
    EXPECT_EQ(loader.Index(), 0);
    EXPECT_EQ(PreferenceStore::Current().GetInt("Level"), 7);
    // Stepping back stops at the first entry instead of wrapping; with wrapping, two steps from 0
    // would end at 1.
    loader.DecreaseLevel();
    loader.DecreaseLevel();
    EXPECT_EQ(loader.Index(), 0);
    EXPECT_EQ(PreferenceStore::Current().GetInt("Level"), 7); // stepping back keeps the saved level
    loader.SetLevel(2);
    // SetLevel changes the saved number only. Level 2 would map to index 1, but the running loader
    // keeps its place.
    EXPECT_EQ(loader.Index(), 0);
    EXPECT_EQ(PreferenceStore::Current().GetInt("Level"), 2);
}

TEST_F(SceneLevelControllerTest, LoadsAdditivelyAndUnloadsThePreviousLevel) {
    auto& loader = Make({"Scenes/One", "Scenes/Two"});
    int finished = 0;
    loader.PrepareNewLevel([&] { ++finished; });
    EXPECT_EQ(events, (std::vector<std::string>{"loaded Scenes/One"})); // before the roots are in place
    // The callback has already run when PrepareNewLevel returns, so no frame has to pass first.
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(scene->FindRoot("OneA") && scene->FindRoot("OneB"));
    EXPECT_TRUE(scene->FindRoot("Loader")); // additive: the rest stays

    events.clear();
    loader.IncreaseLevel();
    loader.PrepareNewLevel();
    // The old level is announced as destroyed and completed, under its own name, before the new
    // one is loaded. The first load raised neither event because there was no level to leave.
    EXPECT_EQ(events, (std::vector<std::string>{"destroyed", "completed Scenes/One", "loaded Scenes/Two"}));
    // The old roots are checked after a frame has run, which gives their removal time to finish.
    Frames(1);
    EXPECT_FALSE(scene->FindRoot("OneA"));
    EXPECT_TRUE(scene->FindRoot("TwoA"));
    EXPECT_EQ(loader.LastLevel(), "Scenes/Two");
}

TEST_F(SceneLevelControllerTest, DebugModeLoadsItsOwnScene) {
    auto& loader = Make({"Scenes/One"});
    // Set after the loader has started, so the choice of scene must be made when PrepareNewLevel
    // runs.
    loader.debugMode = true;
    loader.debugLevelName = "Scenes/Debug";
    loader.PrepareNewLevel();
    EXPECT_TRUE(scene->FindRoot("DebugA"));
    EXPECT_FALSE(scene->FindRoot("OneA"));
    EXPECT_EQ(events, (std::vector<std::string>{"loaded Scenes/Debug"}));
}

TEST_F(SceneLevelControllerTest, NothingToLoadIsReportedWithoutCallingBack) {
    struct Case {
        std::vector<std::string> levels;
        const char* error;
    } cases[] = {{{}, "levels is empty"}, {{"Scenes/Nope"}, "\"Scenes/Nope\" cannot be loaded"}};
    for (auto& c : cases) {
        // Captures from before Make, so errors reported while the loader starts up count as well
        // as those from PrepareNewLevel. A fresh capture keeps the cases apart.
        LogCapture log;
        auto& loader = Make(c.levels);
        int finished = 0;
        loader.PrepareNewLevel([&] { ++finished; });
        EXPECT_EQ(finished, 0);
        EXPECT_FALSE(loader.HasLevel());
        EXPECT_GE(log.Count(Log::Level::Error, c.error), 1) << c.error;
        scene->DestroyImmediate(loader.GetObject());
    }
}

} // namespace
