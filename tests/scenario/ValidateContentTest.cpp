// `--validate-content` rejects everything the game would reject or hang on: each case is the
// shipped content with one fault, checked by the real game, which must name the fault and exit
// non-zero (and never crash).
#include "support/GameProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// One change to a shipped file: `from` replaced by `to`, or the file deleted (`from` null).
struct Edit {
    const char* file; // under content/
    // Must match the file's text exactly, spaces included; only the first occurrence is replaced.
    const char* from;
    // Not read when the file is deleted.
    const char* to;
};

// One test case. All its edits go into the same copy of the content before a single run, as some
// faults need two files changed together.
struct Fault {
    // Becomes the end of the test's name, so it must be unique and hold only characters GoogleTest
    // accepts there.
    const char* name;
    std::vector<Edit> edits;
    const char* line; // expected in the validator's output
};

// GoogleTest finds this by argument-dependent lookup, so it stays in Fault's namespace; without it
// a failing case would be printed as raw bytes.
void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.name;
}

// Reads in binary so the bytes outside the edit stay as they were. A file that can't be opened
// gives an empty string, which the search for the edit's text then reports.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class ValidateContentTest : public ::testing::TestWithParam<Fault> {};

// Works on a copy in a temporary folder, so the shipped files are never changed and every case
// starts from the full content.
TEST_P(ValidateContentTest, TheValidatorNamesTheFaultAndFails) {
    const Fault& f = GetParam();
    Testing::TempDir dir;
    const fs::path content = fs::path(dir.Path()) / "content";
    fs::copy(TUMBLER_CONTENT_DIR, content, fs::copy_options::recursive);
    // The settings name PRIVACY.md by a relative path, so the copy keeps it where the shipped
    // layout has it, beside the content folder.
    fs::copy_file(fs::path(TUMBLER_CONTENT_DIR).parent_path() / "PRIVACY.md",
                  fs::path(dir.Path()) / "PRIVACY.md");
    for (const Edit& e : f.edits) {
        const fs::path file = content / e.file;
        if (e.from == nullptr) {
            ASSERT_TRUE(fs::remove(file)) << file;
            continue;
        }
        std::string text = ReadFile(file);
        size_t at = text.find(e.from);
        // Without this check an edit that had gone stale would leave the content without its
        // fault.
        ASSERT_NE(at, std::string::npos) << "the shipped " << e.file << " no longer holds " << e.from;
        // The length is that of the old text; the new one may be longer or shorter.
        text.replace(at, std::string_view(e.from).size(), e.to);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the game starts.
        std::ofstream(file, std::ios::binary) << text;
    }

    Testing::GameRun run =
        Testing::GameProcess::Run({"--headless", "--validate-content", "--content", content.string()});
    // Exactly 1 means an orderly refusal: a run killed by a signal reports -1, and a game that
    // could not be started 127.
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(f.line), std::string::npos) << run.output;
}

// The last argument names each case after its fault, so a failure reads as NoScene and not as an
// index.
INSTANTIATE_TEST_SUITE_P(
    Faults, ValidateContentTest,
    ::testing::Values(
        Fault{"NoScene", {{"Scenes/Main.json", nullptr, nullptr}}, "the game's scene cannot be loaded"},
        // A finish column of no steps, in a level that keeps the finish's own column.
        Fault{"NoBoardSteps",
              {{"Finish/Finish.json", "\"numberOfObjects\": 60", "\"numberOfObjects\": 0"},
               {"Levels/Level01.json", "\"boardSteps\": 49", "\"boardSteps\": 0"}},
              "has no steps; the hand could never climb it"},
        Fault{"EmptyCurrencyData",
              {{"Data/CurrencyData.json",
                "\"keyData\": [\"Gold\", \"Gem\", \"LeaderboardPoint\", \"InGameCurrency\"]",
                "\"keyData\": []"}},
              "has no entry for Gold"},
        Fault{"EmptyRewardMultipliers",
              {{"UI/GameUI.json", "\"rewardMultipliers\": [2, 3, 5, 3, 2]", "\"rewardMultipliers\": []"}},
              "has 0 entries; the dial's five slots need five"},
        Fault{
            "FinishPathAtOneSpot",
            {{"Finish/Finish.json", "\"points\": [[0, 0, 0], [0, 0, 10], [0, 0, 20], [0, 0, 30], [0, 0, 40]]",
              "\"points\": [[0, 0, 0], [0, 0, 0], [0, 0, 0]]"}},
            "all lie at one spot"},
        Fault{"PrivacyAddressNotHttp",
              {{"Data/SettingsData.json", "\"privacyPolicyUrl\": \"PRIVACY.md\"",
                "\"privacyPolicyUrl\": \"javascript:alert(1)\""}},
              "is neither an http:// or https:// address"},
        Fault{"MeshNameIsANumber",
              {{"Meshes/Dressing/Straw.json", "\"generator\": \"tube\",",
                "\"name\": 5, \"generator\": \"tube\","}},
              "name: expected a string, got integer 5"},
        Fault{"OverridePathIsANumber",
              {{"UI/GameUI.json",
                "{\"path\": \"Icon\", \"component\": \"Image\", \"fields\": {\"sprite\": \"Icon/calendar\"}}",
                "{\"path\": 7, \"component\": \"Image\", \"fields\": {\"sprite\": \"Icon/calendar\"}}"}},
              "path: expected a string, got integer 7"},
        Fault{"MeshPointFarAway",
              {{"Meshes/Dressing/Straw.json", "\"points\": [", "\"points\": [[0, 0, 1e308], "}},
              "points[0]: number 1e+308 at [2] out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
