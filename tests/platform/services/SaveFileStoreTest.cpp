// Save file store: values of reflected field types come back as their type, across a restart;
// wrong stored types and damaged files are reported and fall back.
#include "platform/core/Log.h"
#include "platform/services/FileSaveFileStore.h"
#include "support/TempDir.h"
#include "support/TestScene.h"

#include <filesystem>

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// The helpers push one value of every field type in Sample through a store and compare what comes
// back. SaveSample and LoadSample use the same key names and work on the shared store interface,
// so the memory store and the file store face the same checks. File tests let a first store go out
// of scope, then open a second on the same path to stand for a restart. LogCapture is created
// after the setup, so its counts cover only the loads under test.
enum class Flavour { Lemon = 0, Straw = 1, Ice = 4 };
// The values have a gap: Ice is 4, not 2, so treating a stored number as a position in this list
// would fail.
TR_ENUM(Flavour, {"Lemon", 0}, {"Straw", 1}, {"Ice", 4})

struct Sample {
    std::vector<int32_t> levels{0, 3, 1};
    Vec3 position{1.5f, -2.0f, 0.25f};
    // 0.1f has no exact binary form, and ExpectSame compares with plain equality, so a store that
    // rounds on the way through text is caught.
    float speed = 0.1f;
    // This is 1099511627776; cut down to 32 bits it would come back as 0.
    int64_t big = 1LL << 40;
    bool flag = true;
    std::string name = "UpgradeSave";
    Flavour flavour = Flavour::Ice;
};

void SaveSample(SaveFileStore& store, const Sample& s) {
    store.SaveValue("Saveitems", s.levels);
    store.SaveValue("Playerposition", s.position);
    store.SaveValue("speed", s.speed);
    store.SaveValue("big", s.big);
    store.SaveValue("flag", s.flag);
    store.SaveValue("name", s.name);
    store.SaveValue("flavour", s.flavour);
}

// Uses EXPECT rather than ASSERT because an ASSERT returns without a value, which does not compile
// in a function that returns a Sample.
Sample LoadSample(const SaveFileStore& store) {
    // The starting values differ from Sample's defaults, so a load that returns true without
    // writing its target still fails in ExpectSame. They are given in member order and must follow
    // it if a field is added or moved.
    Sample s{{}, {}, 0, 0, false, "", Flavour::Lemon};
    EXPECT_TRUE(store.LoadValue("Saveitems", s.levels));
    EXPECT_TRUE(store.LoadValue("Playerposition", s.position));
    EXPECT_TRUE(store.LoadValue("speed", s.speed));
    EXPECT_TRUE(store.LoadValue("big", s.big));
    EXPECT_TRUE(store.LoadValue("flag", s.flag));
    EXPECT_TRUE(store.LoadValue("name", s.name));
    EXPECT_TRUE(store.LoadValue("flavour", s.flavour));
    return s;
}

void ExpectSame(const Sample& a, const Sample& b) {
    EXPECT_EQ(a.levels, b.levels);
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.speed, b.speed);
    EXPECT_EQ(a.big, b.big);
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.flavour, b.flavour);
}

class SaveFileTest : public Testing::SceneTest {
protected:
    std::string Path() const { return dir.File("save.json"); }
    Testing::TempDir dir;
};

} // namespace

TEST_F(SaveFileTest, TypedValuesRoundTripInMemoryAndAcrossARestart) {
    Sample original;
    MemorySaveFileStore memory;
    SaveSample(memory, original);
    ExpectSame(LoadSample(memory), original);

    {
        // No Flush is called: the end of this scope must put the values on disk before the next
        // store opens the same path.
        FileSaveFileStore store(Path());
        SaveSample(store, original);
    }
    LogCapture log;
    FileSaveFileStore reopened(Path());
    ExpectSame(LoadSample(reopened), original);
    EXPECT_EQ(log.Count(Log::Level::Error), 0);
}

TEST_F(SaveFileTest, MissingKeysLeaveTheTargetUnchanged) {
    MemorySaveFileStore store;
    std::vector<int32_t> levels{4, 4};
    EXPECT_FALSE(store.HasKey("UpgradeSaveupgradeSaveDataItems"));
    EXPECT_FALSE(store.LoadValue("UpgradeSaveupgradeSaveDataItems", levels));
    EXPECT_EQ(levels, (std::vector<int32_t>{4, 4}));
    EXPECT_FALSE(store.Load("anything").has_value());

    // Saving twice keeps the last value.
    store.SaveValue("k", 1);
    store.SaveValue("k", 2);
    int v = 0;
    EXPECT_TRUE(store.LoadValue("k", v));
    EXPECT_EQ(v, 2);
}

TEST_F(SaveFileTest, AStoredValueOfAnotherTypeIsReportedAndIgnored) {
    MemorySaveFileStore store;
    store.Save("count", "seven");
    // 300 is a valid integer but does not fit uint8_t, whose maximum is 255. A plain cast would
    // give 44, so the load has to check the range.
    store.Save("small", 300);
    store.Save("list", Json::array({1, "two", 3}));
    LogCapture log;

    int count = 5;
    EXPECT_FALSE(store.LoadValue("count", count));
    EXPECT_EQ(count, 5);
    uint8_t small = 9;
    EXPECT_FALSE(store.LoadValue("small", small));
    EXPECT_EQ(small, 9);
    // A list with one bad element is refused whole, not half loaded.
    std::vector<int> list{8};
    EXPECT_FALSE(store.LoadValue("list", list));
    EXPECT_EQ(list, std::vector<int>{8});

    // One line for each refused load: text for an int, 300 for a uint8_t, and the mixed list.
    EXPECT_EQ(log.Count(Log::Level::Error), 3);
    EXPECT_EQ(log.Count(Log::Level::Error, "count"), 1);
    EXPECT_TRUE(log.Contains("\"seven\""));
}

TEST_F(SaveFileTest, ADamagedFileIsSetAsideWithOneErrorLine) {
    {
        FileSaveFileStore store(Path());
        store.SaveValue("UpgradeSaveupgradeSaveDataItems", std::vector<int>{1, 2});
    }
    std::string text;
    {
        std::ifstream in(Path(), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Dropping the last 12 bytes leaves a file that starts correctly but has lost its end.
    dir.Write("save.json", text.substr(0, text.size() - 12));
    LogCapture log;
    FileSaveFileStore store(Path());
    EXPECT_FALSE(store.HasKey("UpgradeSaveupgradeSaveDataItems"));
    EXPECT_EQ(log.Count(Log::Level::Error), 1);
    int aside = 0;
    // rfind with position 0 matches only at the start of the name, so the comparison adds 1 for a
    // file with this prefix and 0 for others.
    for (auto& entry : fs::directory_iterator(dir.Path()))
        aside += entry.path().filename().string().rfind("save.json.corrupt-", 0) == 0;
    EXPECT_EQ(aside, 1);
}
