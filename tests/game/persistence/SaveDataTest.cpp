/*
 * Checks how a SaveData component loads and stores its reflected fields with the help of a
 * SaveManager. A test may seed the store first; Build then assembles the component under an
 * inactive holder and activates it, which is when values are read or first written. Entries are
 * keyed by the object's name followed directly by the field's name, so the same name must be used
 * for seeding, building and checking.
 */
#include "game/persistence/SaveData.h"
#include "support/GameTest.h"

using namespace Game;

namespace {

class CounterSave : public SaveData {
public:
    std::vector<int> levels{1, 2};
    // The defaults matter: 5 is what a first run writes, and what remains when nothing usable is
    // stored.
    int32_t count = 5;
    std::string note = "n";
    int32_t scratch = 7;
    static void Reflect(Engine::TypeBuilder<CounterSave>& t) {
        t.Field("levels", &CounterSave::levels)
            .Field("count", &CounterSave::count)
            .Field("note", &CounterSave::note)
            .Field("scratch", &CounterSave::scratch, Engine::NotSaved);
    }
};
TR_COMPONENT(CounterSave, "TestCounterSave")

class SaveDataTest : public Testing::GameTest {
protected:
    // A manager and a save component created together, in the scene's start-up order.
    CounterSave& Build(const std::string& objectName, bool withManager = true) {
        auto& holder = scene->CreateObject("Holder");
        // Inactive while the tree is assembled, so both components start together when the holder
        // is switched on.
        holder.SetActive(false);
        // Added first but created after the manager: execution order decides.
        auto& saveObject = scene->CreateObject(objectName, &holder);
        auto& save = saveObject.AddComponent<CounterSave>();
        if (withManager) holder.AddComponent<SaveManager>();
        holder.SetActive(true);
        return save;
    }
};

TEST_F(SaveDataTest, FirstRunWritesEverySavedFieldButNotTheSkippedOnes) {
    Build("Upgrades");
    EXPECT_EQ(saves->Load("Upgradeslevels"), Engine::Json::array({1, 2}));
    EXPECT_EQ(saves->Load("Upgradescount"), Engine::Json(5));
    EXPECT_EQ(saves->Load("Upgradesnote"), Engine::Json("n"));
    EXPECT_FALSE(saves->HasKey("Upgradesscratch"));
}

TEST_F(SaveDataTest, StoredValuesComeBackAsTheirTypesAndSkippedFieldsAreNotRead) {
    saves->Save("Upgradeslevels", Engine::Json::array({4, 5, 6}));
    saves->Save("Upgradescount", 9);
    saves->Save("Upgradesscratch", 99);
    auto& save = Build("Upgrades");
    EXPECT_EQ(save.levels, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(save.count, 9);
    EXPECT_EQ(save.scratch, 7);
}

TEST_F(SaveDataTest, SaveWritesNowAndDestructionSavesAgain) {
    auto& save = Build("Upgrades");
    save.count = 11;
    save.Save();
    // Saving twice with nothing changed in between must leave the same entry.
    save.Save();
    EXPECT_EQ(saves->Load("Upgradescount"), Engine::Json(11));
    save.count = 12;
    scene->Destroy(save.GetObject());
    Frames(1);
    EXPECT_EQ(saves->Load("Upgradescount"), Engine::Json(12));
}

TEST_F(SaveDataTest, RenamedObjectStartsANewSetOfEntries) {
    saves->Save("Upgradescount", 9);
    // The seeded 9 sits under "Upgradescount", while this object looks for "Upgrades2count", so
    // the default 5 stays and is written under the new key.
    auto& save = Build("Upgrades2");
    EXPECT_EQ(save.count, 5);
    EXPECT_EQ(saves->Load("Upgrades2count"), Engine::Json(5));
}

TEST_F(SaveDataTest, WithoutAManagerNothingIsLoadedOrSaved) {
    auto& save = Build("Upgrades", /*withManager*/ false);
    save.Save();
    EXPECT_FALSE(saves->HasKey("Upgradescount"));
}

TEST_F(SaveDataTest, StoredValueOfTheWrongTypeKeepsTheFieldAndReports) {
    saves->Save("Upgradescount", "lots");
    // Installed before Build, because the load that reports the error runs inside it.
    Engine::LogCapture log;
    auto& save = Build("Upgrades");
    EXPECT_EQ(save.count, 5);
    EXPECT_EQ(log.Count(Engine::Log::Level::Error), 1);
}

} // namespace
