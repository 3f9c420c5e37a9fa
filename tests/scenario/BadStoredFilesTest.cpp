// The real game started on a data folder holding a bad store file (damaged, of the wrong shape,
// with values it cannot use, unreadable, or on a disk that refuses writes). Every time the game
// starts and reaches the menu, the good store is never overwritten by the bad one, the bad bytes
// are kept (set aside, copied, or left in place), and one error line says what happened.
#include "platform/services/DurableFile.h"
#include "platform/services/FilePreferenceStore.h"
#include "platform/services/FileSaveFileStore.h"
#include "support/GameProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const std::string kGoodPrefs = Engine::DurableFile::Seal(
    R"({"format": "tumbler-prefs", "version": 1, "values": {"Level": {"int": 7}, "GoldCurrency": {"int": 500}}})");
const std::string kGoodSave = Engine::DurableFile::Seal(
    R"({"format": "tumbler-save", "version": 1, "values": {"UpgradeSaveupgradeSaveDataItems": [1, 2, 3]}})");

std::string Prefs(const std::string& values) {
    return Engine::DurableFile::Seal(R"({"format": "tumbler-prefs", "version": 1, "values": {)" + values +
                                     "}}");
}

std::string RandomBytes(size_t n) {
    std::mt19937 random(7);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// What becomes of the bad file.
enum class Kept {
    SetAside,   // moved to "<file>.corrupt-*"; the game writes a fresh file
    Copied,     // copied to "<file>.corrupt-*" before a bad value is written over
    LeftInPlace // unreadable or unwritable: the file is exactly as it was
};

// Runs the game as a user that file permissions apply to (root ignores them).
void AsUnprivilegedUser() {
    if (::geteuid() != 0) return;
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(126);
}

struct Case {
    const char* name;
    const char* file; // the bad one: "prefs.json" or "save.json"
    std::string contents;
    Kept kept;
    const char* line; // expected in the one error line, which names the file or the data folder
    // Extra set-up of the data folder, and what runs in the game's process before it starts.
    std::function<void(const std::string& dir)> prepare = {};
    std::function<void()> inChild = {};
    // Frames to run: the menu is reached after about 260.
    std::vector<std::string> extraArgs = {"--frames", "400"};
    // Needs the file to belong to another user than the game's (the tests run as root).
    bool needsRoot = false;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const std::string kTruncatedBody = kGoodPrefs.substr(0, kGoodPrefs.size() / 2);

std::vector<Case> Cases() {
    std::vector<Case> cases = {
        {"Empty", "prefs.json", "", Kept::SetAside, "the file is empty"},
        {"TruncatedAtAQuarter", "prefs.json", kGoodPrefs.substr(0, kGoodPrefs.size() / 4), Kept::SetAside,
         "truncated"},
        {"TruncatedInTheMiddle", "prefs.json", kTruncatedBody, Kept::SetAside, "truncated"},
        {"TruncatedInTheEndMarker", "prefs.json", kGoodPrefs.substr(0, kGoodPrefs.size() - 4), Kept::SetAside,
         "truncated"},
        {"RandomBytes", "prefs.json", RandomBytes(3000), Kept::SetAside, "corrupt"},
        {"SaveOfRandomBytes", "save.json", RandomBytes(200), Kept::SetAside, "corrupt"},
        {"WrongJsonShape", "prefs.json", Engine::DurableFile::Seal("[1, 2, 3]"), Kept::SetAside,
         "expected an object"},
        {"FormatIsANumber", "prefs.json",
         Engine::DurableFile::Seal(R"({"format": 1, "version": 1, "values": {}})"), Kept::SetAside,
         "\"format\" is integer 1"},
        {"FormatIsNull", "save.json", Engine::DurableFile::Seal(R"({"format": null, "values": {}})"),
         Kept::SetAside, "\"format\" is null"},
        {"FormatIsAList", "prefs.json",
         Engine::DurableFile::Seal(R"({"format": ["tumbler-prefs"], "values": {}})"), Kept::SetAside,
         "\"format\" is array"},
        {"ValuesIsAList", "prefs.json",
         Engine::DurableFile::Seal(R"({"format": "tumbler-prefs", "version": 1, "values": [7]})"),
         Kept::SetAside, "\"values\" is array"},
        {"SaveValuesIsAString", "save.json",
         Engine::DurableFile::Seal(R"({"format": "tumbler-save", "version": 1, "values": "x"})"),
         Kept::SetAside, "\"values\" is string"},
        {"NestedTooDeeply", "prefs.json",
         Engine::DurableFile::Seal(std::string(100000, '[') + std::string(100000, ']')), Kept::SetAside,
         "nested deeper than"},
        {"IntegerAboveTheSigned64BitRange", "prefs.json",
         Prefs(R"("GoldCurrency": {"int": 500}, "Level": {"int": 18446744073709551615})"), Kept::Copied,
         "\"Level\": out-of-range integer 18446744073709551615"},
        {"IntegerBelowThe32BitRange", "prefs.json",
         Prefs(R"("GoldCurrency": {"int": 500}, "Level": {"int": -2147483649})"), Kept::Copied,
         "out-of-range integer -2147483649"},
        {"LevelStoredAsAString", "prefs.json",
         Prefs(R"("GoldCurrency": {"int": 500}, "Level": {"string": "7"})"), Kept::Copied,
         "\"Level\": stored as a string"},
        {"LevelStoredAsAFloat", "prefs.json",
         Prefs(R"("GoldCurrency": {"int": 500}, "Level": {"float": 7.0})"), Kept::Copied,
         "\"Level\": stored as a float (7.0)"},
        {"IntegerWithAFraction", "prefs.json",
         Prefs(R"("GoldCurrency": {"int": 500}, "Level": {"int": 7.5})"), Kept::Copied,
         "\"Level\": not an integer 7.5"},
        {"NegativeLevel", "prefs.json", Prefs(R"("GoldCurrency": {"int": 500}, "Level": {"int": -5})"),
         Kept::Copied, "stored level -5 is below 1"},
        {"LevelZero", "prefs.json", Prefs(R"("GoldCurrency": {"int": 500}, "Level": {"int": 0})"),
         Kept::Copied, "stored level 0 is below 1"},
        {"LowestLevel", "prefs.json", Prefs(R"("GoldCurrency": {"int": 500}, "Level": {"int": -2147483648})"),
         Kept::Copied, "stored level -2147483648 is below 1"},
        {"LowestGold", "prefs.json", Prefs(R"("Level": {"int": 7}, "GoldCurrency": {"int": -2147483648})"),
         Kept::Copied, "stored balance -2147483648 is below 0"},
        {"AFolderInPlaceOfTheFile", "prefs.json", "", Kept::SetAside, "cannot be read",
         [](const std::string& dir) {
             fs::remove(dir + "/prefs.json");
             fs::create_directory(dir + "/prefs.json");
         }},
        {"UnreadableFile", "prefs.json", kGoodPrefs, Kept::SetAside, "cannot be read (Permission denied)",
         [](const std::string& dir) { ::chmod((dir + "/prefs.json").c_str(), 0); }, AsUnprivilegedUser},
        {"UnreadableAndUnmovableFile",
         "prefs.json",
         kGoodPrefs,
         Kept::LeftInPlace,
         "cannot be read (Permission denied) nor moved aside",
         [](const std::string& dir) {
             // In a sticky folder only the owner moves a file, and the game's user is not it.
             ::chmod((dir + "/prefs.json").c_str(), 0);
             ::chmod(dir.c_str(), 01777);
         },
         AsUnprivilegedUser,
         {"--frames", "400"},
         true},
        {"ReadOnlyDataFolder",
         "prefs.json",
         kGoodPrefs,
         Kept::LeftInPlace,
         "the data folder cannot be written",
         [](const std::string& dir) { ::chmod(dir.c_str(), 0555); },
         AsUnprivilegedUser,
         {"--autoplay", "1"}},
        {"FullDisk",
         "prefs.json",
         kGoodPrefs,
         Kept::LeftInPlace,
         "cannot be written",
         {},
         [] {
             // Every write that makes a file larger fails as on a full disk.
             ::signal(SIGXFSZ, SIG_IGN);
             rlimit limit{0, 0};
             ::setrlimit(RLIMIT_FSIZE, &limit);
         },
         {"--autoplay", "1"}},
    };
    return cases;
}

class BadStoredFilesTest : public ::testing::TestWithParam<Case> {};

TEST_P(BadStoredFilesTest, TheGameStartsKeepsTheBadBytesAndSaysSoOnce) {
    const Case& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "needs to run as root";
    Testing::TempDir dir;
    ::chmod(dir.Path().c_str(), 0777); // reachable by the unprivileged user of some cases
    const std::string bad = dir.File(c.file);
    const bool prefsBad = std::string(c.file) == "prefs.json";
    dir.Write("prefs.json", prefsBad ? c.contents : kGoodPrefs);
    dir.Write("save.json", prefsBad ? kGoodSave : c.contents);
    for (const char* name : {"prefs.json", "save.json"})
        ::chmod(dir.File(name).c_str(), 0666);
    if (c.prepare) c.prepare(dir.Path());

    std::vector<std::string> args = {"--headless", "--data-dir", dir.Path()};
    args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
    Testing::GameRun run = Testing::GameProcess::Run(args, c.inChild);
    ::chmod(dir.Path().c_str(), 0777);
    ::chmod(bad.c_str(), 0666);
    SCOPED_TRACE(run.output);

    EXPECT_EQ(run.exitCode, 0) << "the game starts and ends normally";
    EXPECT_NE(run.output.find("in state Menu"), std::string::npos) << "the menu was reached";

    std::vector<std::string> errors;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("[error]", 0) == 0) errors.push_back(line);
    ASSERT_EQ(errors.size(), 1u) << "one line says what happened";
    EXPECT_NE(errors[0].find(dir.Path()), std::string::npos) << "it names the file or folder";
    EXPECT_NE(errors[0].find(c.line), std::string::npos) << "it says what is wrong";

    // The bad bytes are kept.
    std::vector<std::string> copies;
    for (auto& entry : fs::directory_iterator(dir.Path()))
        if (entry.path().filename().string().rfind(std::string(c.file) + ".corrupt-", 0) == 0)
            copies.push_back(entry.path().string());
    switch (c.kept) {
    case Kept::SetAside:
    case Kept::Copied:
        ASSERT_EQ(copies.size(), 1u);
        if (!fs::is_directory(copies[0])) EXPECT_EQ(ReadFile(copies[0]), c.contents) << "kept byte for byte";
        EXPECT_NE(errors[0].find(fs::path(copies[0]).filename().string()), std::string::npos)
            << "the line names the copy";
        break;
    case Kept::LeftInPlace:
        EXPECT_TRUE(copies.empty());
        EXPECT_EQ(ReadFile(bad), c.contents) << "the file is left exactly as it was";
        break;
    }

    // The good store is never overwritten, and a value the game fixed is fixed in its file.
    if (prefsBad) {
        Engine::FileSaveFileStore save(dir.File("save.json"));
        std::vector<int> items;
        EXPECT_TRUE(save.LoadValue("UpgradeSaveupgradeSaveDataItems", items));
        EXPECT_EQ(items, (std::vector<int>{1, 2, 3}));
        if (c.kept == Kept::Copied) {
            Engine::FilePreferenceStore prefs(dir.File("prefs.json"));
            EXPECT_EQ(prefs.GetInt("GoldCurrency", -1), std::string(c.name) == "LowestGold" ? 0 : 500);
            EXPECT_GE(prefs.GetInt("Level", 0), 1);
        }
    } else {
        Engine::FilePreferenceStore prefs(dir.File("prefs.json"));
        EXPECT_EQ(prefs.GetInt("Level"), 7);
        EXPECT_EQ(prefs.GetInt("GoldCurrency"), 500);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadStoredFilesTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
