// Two games on one data folder: the first owns it; the second says so in one line, plays on what
// it could read and writes nothing, so the first one's saves are never broken.
#include "platform/services/FilePreferenceStore.h"
#include "support/GameProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> ErrorLines(const std::string& output) {
    std::vector<std::string> errors;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("[error]", 0) == 0) errors.push_back(line);
    return errors;
}

TEST(DataFolderTest, ASecondGameOnTheSameFolderSaysSoOnceAndWritesNothing) {
    Testing::TempDir dir;
    char outputName[] = "/tmp/tumbler-first-game-XXXXXX";
    int output = ::mkstemp(outputName);
    ASSERT_GE(output, 0);
    pid_t first =
        Testing::GameProcess::Start({"--headless", "--autoplay", "4", "--data-dir", dir.Path()}, output);
    // The first game owns the folder once it has written its preferences (a sanitized build on a
    // loaded two-core machine can take several seconds to get there).
    for (int i = 0; i < 6000 && !fs::exists(dir.File("prefs.json")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(dir.File("prefs.json")));

    Testing::GameRun second =
        Testing::GameProcess::Run({"--headless", "--autoplay", "1", "--data-dir", dir.Path()});
    SCOPED_TRACE(second.output);
    EXPECT_EQ(second.exitCode, 0);
    std::vector<std::string> errors = ErrorLines(second.output);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("the data folder is in use by another running game"), std::string::npos);
    EXPECT_NE(second.output.find("\"result\":\"success\""), std::string::npos) << "it still plays";

    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    ::close(output);
    std::ifstream in(outputName);
    std::string firstOutput((std::istreambuf_iterator<char>(in)), {});
    ::unlink(outputName);
    SCOPED_TRACE(firstOutput);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(ErrorLines(firstOutput).empty()) << "the first game's saves were never in the way";
    EXPECT_EQ(Engine::FilePreferenceStore(dir.File("prefs.json")).GetInt("Level"), 5)
        << "the first game's four levels, and nothing of the second's";
    for (auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos) << entry.path();
}

} // namespace
