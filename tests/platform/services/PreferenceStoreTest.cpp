// Preference store: typed values, defaults, the durable file (atomic replace, corrupt and
// truncated files set aside) and a writer killed at random moments.
#include "platform/core/Log.h"
#include "platform/services/DataDirectory.h"
#include "platform/services/FilePreferenceStore.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "support/TempDir.h"
#include "support/TestScene.h"

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Engine;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Writes the same values into any store, and checks them back.
void WriteSample(PreferenceStore& store) {
    store.SetInt("Level", 7);
    store.SetInt("Min", std::numeric_limits<int32_t>::min());
    store.SetInt("Max", std::numeric_limits<int32_t>::max());
    store.SetFloat("Volume", 0.1f);
    store.SetFloat("Tiny", 1.0e-38f);
    store.SetFloat("Negative", -12345.678f);
    store.SetFloat("Inf", std::numeric_limits<float>::infinity());
    store.SetFloat("NaN", std::numeric_limits<float>::quiet_NaN());
    store.SetString("PlayerName", "Zoë \"the\" ⚡ runner\n");
    store.SetString("Empty", "");
    store.SetString("LastWheelRewardDate", "12/23/2026 5:37:00 AM");
}

void ExpectSample(const PreferenceStore& store) {
    EXPECT_EQ(store.GetInt("Level"), 7);
    EXPECT_EQ(store.GetInt("Min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store.GetInt("Max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store.GetFloat("Volume"), 0.1f); // exact: no rounding through text
    EXPECT_EQ(store.GetFloat("Tiny"), 1.0e-38f);
    EXPECT_EQ(store.GetFloat("Negative"), -12345.678f);
    EXPECT_EQ(store.GetFloat("Inf"), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(store.GetFloat("NaN")));
    EXPECT_EQ(store.GetString("PlayerName"), "Zoë \"the\" ⚡ runner\n");
    EXPECT_TRUE(store.HasKey("Empty"));
    EXPECT_EQ(store.GetString("Empty", "default"), "");
    EXPECT_EQ(store.GetString("LastWheelRewardDate"), "12/23/2026 5:37:00 AM");
}

class PreferenceFileTest : public Testing::SceneTest {
protected:
    std::string Path() const { return dir.File("prefs.json"); }
    // A valid file holding Level = 5.
    void WriteValidFile() {
        FilePreferenceStore store(Path());
        store.SetInt("Level", 5);
        store.SetString("PlayerName", "Ann");
    }
    Testing::TempDir dir;
};

} // namespace

TEST(PreferenceStore, ValuesRoundTripInMemory) {
    MemoryPreferenceStore store;
    WriteSample(store);
    ExpectSample(store);
}

TEST(PreferenceStore, AbsentKeysAndOtherTypesGiveTheDefault) {
    MemoryPreferenceStore store;
    EXPECT_FALSE(store.HasKey("Level"));
    EXPECT_EQ(store.GetInt("Level", 1), 1);
    EXPECT_EQ(store.GetFloat("Quality", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("PlayerName", "You"), "You");
    // Reading never writes.
    EXPECT_FALSE(store.HasKey("Level"));
    EXPECT_FALSE(store.IsDirty());

    store.SetInt("Level", 3);
    EXPECT_EQ(store.GetFloat("Level", -1), -1);
    EXPECT_EQ(store.GetString("Level", "x"), "x");
    // A key holds one value: setting another type replaces it.
    store.SetString("Level", "three");
    EXPECT_EQ(store.GetInt("Level", -1), -1);
    EXPECT_EQ(store.GetString("Level"), "three");

    store.DeleteKey("Level");
    EXPECT_FALSE(store.HasKey("Level"));
    store.SetInt("A", 1);
    store.SetInt("B", 2);
    store.DeleteAll();
    EXPECT_TRUE(store.Values().empty());
}

TEST(PreferenceStore, CurrentIsInMemoryUntilInstalledAndResetBetweenTests) {
    PreferenceStore::Current().SetInt("Level", 9);
    EXPECT_EQ(PreferenceStore::Current().GetInt("Level"), 9);
    auto mine = std::make_shared<MemoryPreferenceStore>();
    PreferenceStore::Install(mine);
    EXPECT_FALSE(PreferenceStore::Current().HasKey("Level"));
    EXPECT_EQ(&PreferenceStore::Current(), mine.get());
    Statics::ResetAll();
    EXPECT_NE(&PreferenceStore::Current(), mine.get());
    EXPECT_FALSE(PreferenceStore::Current().HasKey("Level"));
}

TEST_F(PreferenceFileTest, ValuesSurviveARestart) {
    {
        FilePreferenceStore store(Path());
        WriteSample(store);
        store.SetInt("Gone", 1);
        store.Flush();
        store.DeleteKey("Gone"); // written by the destructor's flush
    }
    LogCapture log;
    FilePreferenceStore reopened(Path());
    ExpectSample(reopened);
    EXPECT_FALSE(reopened.HasKey("Gone"));
    EXPECT_EQ(log.Count(Log::Level::Error), 0);
}

TEST_F(PreferenceFileTest, FlushWritesOnlyWhenSomethingChanged) {
    FilePreferenceStore store(Path());
    store.Flush();
    EXPECT_FALSE(fs::exists(Path())) << "nothing to write yet";

    store.SetInt("Level", 2);
    store.Flush();
    struct stat first {};
    ASSERT_EQ(::stat(Path().c_str(), &first), 0);

    // Setting the same values again is no change, so the file is not replaced.
    store.SetInt("Level", 2);
    store.Flush();
    struct stat second {};
    ASSERT_EQ(::stat(Path().c_str(), &second), 0);
    EXPECT_EQ(first.st_ino, second.st_ino);

    // A change replaces the file (a new inode: written beside it and renamed over it), and no
    // temporary file is left.
    store.SetInt("Level", 3);
    store.Flush();
    struct stat third {};
    ASSERT_EQ(::stat(Path().c_str(), &third), 0);
    EXPECT_NE(first.st_ino, third.st_ino);
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"prefs.json"});
}

TEST_F(PreferenceFileTest, AWriteCutShortLeavesThePreviousVersion) {
    WriteValidFile();
    // What a kill between writing the temporary file and renaming it leaves behind.
    dir.Write("prefs.json.tmp", "{\"format\": \"tumbler-prefs\", \"values\": {\"Level\": {\"int\": 9");
    LogCapture log;
    FilePreferenceStore store(Path());
    EXPECT_EQ(store.GetInt("Level"), 5);
    EXPECT_EQ(log.Count(Log::Level::Error), 0);
    EXPECT_FALSE(fs::exists(dir.File("prefs.json.tmp")));
}

TEST_F(PreferenceFileTest, AFailedWriteKeepsTheOldFileAndRetries) {
    WriteValidFile();
    std::string before = ReadFile(Path());
    FilePreferenceStore store(Path());
    // A folder where the temporary file must go makes every write fail.
    fs::create_directory(dir.File("prefs.json.tmp"));
    LogCapture log;
    store.SetInt("Level", 6);
    store.Flush();
    store.SetInt("Level", 7);
    store.Flush();
    EXPECT_EQ(ReadFile(Path()), before);
    EXPECT_EQ(log.Count(Log::Level::Error), 1) << "reported once, not every frame";
    EXPECT_TRUE(log.Contains("prefs.json"));
    EXPECT_TRUE(store.IsDirty());

    fs::remove(dir.File("prefs.json.tmp"));
    store.Flush();
    EXPECT_EQ(FilePreferenceStore(Path()).GetInt("Level"), 7);
}

TEST_F(PreferenceFileTest, ACorruptFileIsSetAsideAndTheGameStartsOnDefaults) {
    WriteValidFile();
    const std::string valid = ReadFile(Path());
    const std::string body = valid.substr(0, valid.rfind("\n#crc32"));
    auto resealed = [](const std::string& b) { return DurableFile::Seal(b); };
    std::string flipped = valid;
    flipped[valid.find("Ann") + 1] = 'x'; // one byte changed inside the checksummed body

    struct Case {
        const char* name;
        std::string contents;
    };
    const Case cases[] = {
        {"empty", ""},
        {"garbage", "\x01\x02not a preference file at all"},
        {"cut in the middle", valid.substr(0, valid.size() / 2)},
        {"cut inside the end marker", valid.substr(0, valid.size() - 5)},
        {"end marker without its newline", valid.substr(0, valid.size() - 1)},
        {"body without an end marker", body},
        {"one byte changed", flipped},
        {"sealed but not JSON", resealed("{\"format\": \"tumbler-prefs\", \"values\": ")},
        {"sealed JSON of another kind", resealed("{\"format\": \"tumbler-save\", \"values\": {}}")},
        // A field of the wrong type is damage like any other, not a crash at every start.
        {"format is a number", resealed("{\"format\": 1, \"version\": 1, \"values\": {}}")},
        {"format is null", resealed("{\"format\": null, \"values\": {}}")},
        {"format is a list", resealed("{\"format\": [\"tumbler-prefs\"], \"values\": {}}")},
        {"version is text", resealed("{\"format\": \"tumbler-prefs\", \"version\": \"1\", \"values\": {}}")},
        {"values is a list", resealed("{\"format\": \"tumbler-prefs\", \"version\": 1, \"values\": [1]}")},
        {"nested 100k deep", resealed(std::string(100000, '[') + std::string(100000, ']'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& entry : fs::directory_iterator(dir.Path()))
            fs::remove(entry.path());
        dir.Write("prefs.json", c.contents);

        LogCapture log;
        FilePreferenceStore store(Path());
        EXPECT_FALSE(store.HasKey("Level"));
        EXPECT_EQ(store.GetInt("Level", 1), 1);
        ASSERT_EQ(log.Count(Log::Level::Error), 1);
        EXPECT_TRUE(log.Contains(Path()));

        // The damaged file is kept, byte for byte, beside the new one.
        std::vector<std::string> files = FilesIn(dir.Path());
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].rfind("prefs.json.corrupt-", 0), 0u) << files[0];
        EXPECT_EQ(ReadFile(dir.File(files[0])), c.contents);
        EXPECT_TRUE(log.Contains(files[0]));

        // And the game writes a fresh file from its defaults.
        store.SetInt("Level", 1);
        store.Flush();
        EXPECT_EQ(FilePreferenceStore(Path()).GetInt("Level"), 1);
    }
}

TEST_F(PreferenceFileTest, BadEntriesInAnIntactFileAreSkippedOneLineEach) {
    dir.Write("prefs.json", DurableFile::Seal(R"({"format": "tumbler-prefs", "version": 1, "values": {
        "Level": {"int": 4}, "Big": {"int": 3000000000}, "Odd": {"bool": true}, "Name": {"string": 5},
        "Volume": {"float": 0.5}}})"));
    LogCapture log;
    FilePreferenceStore store(Path());
    EXPECT_EQ(store.GetInt("Level"), 4);
    EXPECT_EQ(store.GetFloat("Volume"), 0.5f);
    EXPECT_FALSE(store.HasKey("Big"));
    EXPECT_FALSE(store.HasKey("Odd"));
    EXPECT_FALSE(store.HasKey("Name"));
    EXPECT_EQ(log.Count(Log::Level::Error), 3);
    EXPECT_EQ(log.Count(Log::Level::Error, "\"Big\": out-of-range integer 3000000000; left out"), 1);
    EXPECT_TRUE(fs::exists(Path())) << "an intact file with a few bad entries is not set aside";
    // but a copy is kept before the next write drops them.
    std::vector<std::string> files = FilesIn(dir.Path());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(ReadFile(dir.File(files[1])), ReadFile(Path()));
    EXPECT_EQ(log.Count(Log::Level::Error, files[1]), 3) << "every line names the copy";
}

// Integers beyond the signed 64-bit range, of either sign, are out of range, not -1.
TEST_F(PreferenceFileTest, OutOfRangeIntegersAreLeftOutWhateverTheirSign) {
    dir.Write("prefs.json", DurableFile::Seal(R"({"format": "tumbler-prefs", "version": 1, "values": {
        "Level": {"int": 18446744073709551615}, "Low": {"int": -9223372036854775809},
        "Wide": {"int": 1e19}, "Float": {"float": 1e300}, "Ok": {"int": -2147483648}}})"));
    LogCapture log;
    FilePreferenceStore store(Path());
    EXPECT_FALSE(store.HasKey("Level"));
    EXPECT_FALSE(store.HasKey("Low"));
    EXPECT_FALSE(store.HasKey("Wide"));
    EXPECT_FALSE(store.HasKey("Float"));
    EXPECT_EQ(store.GetInt("Ok"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(log.Count(Log::Level::Error), 4);
    EXPECT_TRUE(log.Contains("\"Level\": out-of-range integer 18446744073709551615"));
}

// What cannot be read is moved aside before anything new is written.
TEST_F(PreferenceFileTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    fs::create_directory(Path()); // a folder in place of the file: reads fail with EISDIR
    dir.Write("prefs.json/inside", "kept");
    LogCapture log;
    {
        FilePreferenceStore store(Path());
        EXPECT_FALSE(store.HasKey("Level"));
        store.SetInt("Level", 1);
    }
    ASSERT_EQ(log.Count(Log::Level::Error), 1);
    EXPECT_TRUE(log.Contains("cannot be read (Is a directory); kept as"));
    std::vector<std::string> files = FilesIn(dir.Path());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(ReadFile(dir.File(files[1] + "/inside")), "kept");
    EXPECT_EQ(FilePreferenceStore(Path()).GetInt("Level"), 1);
}

// A store that may not write (a data folder another game owns) reads the file, and never writes,
// moves or removes anything, even what looks like a write cut short.
TEST_F(PreferenceFileTest, AReadOnlyStoreReadsAndLeavesEveryFileAlone) {
    WriteValidFile();
    dir.Write("prefs.json.tmp", "another game's write in progress");
    const std::string before = ReadFile(Path());
    {
        FilePreferenceStore store(Path(), true);
        EXPECT_EQ(store.GetInt("Level"), 5);
        store.SetInt("Level", 6);
        store.Flush();
    }
    EXPECT_EQ(ReadFile(Path()), before);
    EXPECT_EQ(ReadFile(dir.File("prefs.json.tmp")), "another game's write in progress");

    dir.Write("prefs.json", "damaged");
    LogCapture log;
    FilePreferenceStore damaged(Path(), true);
    EXPECT_EQ(log.Count(Log::Level::Error), 1);
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"prefs.json", "prefs.json.tmp"}));
}

TEST_F(PreferenceFileTest, OpensInTheDataDirectory) {
    DataDirectory::SetOverride(dir.File("nested/data/"));
    {
        auto store = FilePreferenceStore::OpenInDataDirectory();
        store->SetInt("Level", 12);
    } // the destructor flushes
    EXPECT_TRUE(fs::exists(dir.File("nested/data/prefs.json")));
    EXPECT_EQ(FilePreferenceStore(dir.File("nested/data/prefs.json")).GetInt("Level"), 12);
}

TEST(DataDirectory, FollowsXdgThenHomeUnlessOverridden) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

    ::setenv("XDG_DATA_HOME", "/data/xdg/", 1);
    ::setenv("HOME", "/home/ann", 1);
    EXPECT_EQ(DataDirectory::Path(), "/data/xdg/tumbler-rush");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(DataDirectory::Path(), "/home/ann/.local/share/tumbler-rush");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DataDirectory::Path(), "/home/ann/.local/share/tumbler-rush");
    DataDirectory::SetOverride("/tmp/run-1");
    EXPECT_EQ(DataDirectory::File("prefs.json"), "/tmp/run-1/prefs.json");
    Statics::ResetAll();
    EXPECT_EQ(DataDirectory::Path(), "/home/ann/.local/share/tumbler-rush");

    if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

// A writer changes three related values and flushes, over and over, and is killed with SIGKILL
// at random moments. Every time, the file must load without an error and hold one consistent
// generation of values, never older than the one seen before.
TEST_F(PreferenceFileTest, AWriterKilledAtAnyMomentLeavesOldOrNewValues) {
    std::mt19937 random(20261223);
    int lastCounter = 0;
    for (int round = 0; round < 50; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            Log::SetPrintLevel(static_cast<Log::Level>(99));
            FilePreferenceStore store(Path());
            for (int32_t i = store.GetInt("Counter") + 1;; ++i) {
                store.SetInt("Counter", i);
                store.SetFloat("Half", static_cast<float>(i) * 0.5f);
                store.SetString("Text", "generation " + std::to_string(i));
                store.Flush();
                // After the first write of the round the parent starts its random countdown.
                if (ready[1] >= 0) {
                    char byte = 1;
                    (void)!::write(ready[1], &byte, 1);
                    ::close(ready[1]);
                    ready[1] = -1;
                }
            }
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the writer never wrote";
        ::close(ready[0]);
        ::usleep(random() % 8000);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        LogCapture log;
        FilePreferenceStore store(Path());
        ASSERT_EQ(log.Count(Log::Level::Error), 0) << "round " << round;
        int32_t counter = store.GetInt("Counter");
        // Each round wrote at least once on top of what the previous round left.
        EXPECT_GT(counter, lastCounter) << "round " << round;
        EXPECT_EQ(store.GetFloat("Half"), static_cast<float>(counter) * 0.5f);
        EXPECT_EQ(store.GetString("Text"), "generation " + std::to_string(counter));
        lastCounter = counter;
    }
}
