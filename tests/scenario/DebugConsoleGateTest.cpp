// The on-screen debug console of the real game: a player's build (the shipped content) does not
// open it, whatever the finger does; `--debug` allows it, and it pauses the level beneath it.
#include "support/GameProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds the top-left corner for two seconds once the menu is up.
Testing::GameRun HoldTheCorner(bool debug) {
    Testing::TempDir dir;
    dir.Write("hold.txt", "300 down 40 1880; 420 up 40 1880");
    std::vector<std::string> args = {"--headless",     "--frames",          "450", "--data-dir", dir.Path(),
                                     "--touch-script", dir.File("hold.txt")};
    if (debug) args.push_back("--debug");
    return Testing::GameProcess::Run(args);
}

TEST(DebugConsoleGate, TheShippedGameDoesNotOpenItAndDebugDoes) {
    Testing::GameRun player = HoldTheCorner(false);
    EXPECT_EQ(player.exitCode, 0) << player.output;
    EXPECT_EQ(player.output.find("Debug console"), std::string::npos) << player.output;

    Testing::GameRun developer = HoldTheCorner(true);
    EXPECT_EQ(developer.exitCode, 0) << developer.output;
    EXPECT_NE(developer.output.find("Debug console: open, the game is paused"), std::string::npos)
        << developer.output;
}

} // namespace
