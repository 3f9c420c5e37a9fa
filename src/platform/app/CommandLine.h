// CommandLine: the options of the game's executable. The game itself is configured by its
// content; these options serve tests, tools and development.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

struct AppOptions {
    bool help = false;
    bool headless = false;
    int frames = -1; // -1: run until closed (headless: until the flow ends or forever)
    uint64_t seed = 12345;
    bool seedGiven = false;
    std::string dataDir;    // empty: the user's data directory
    std::string contentDir; // empty: the built-in default
    bool validateContent = false;
    bool offline = false;
    bool debug = false;      // allow the on-screen debug console
    int autoplay = 0;        // levels the bot plays, 0: off
    bool show = false;       // with autoplay: draw the bot's levels in a window
    std::string statsFile;   // write one JSON line of frame statistics per frame here
    int quality = -1;        // graphics quality to start with (0 low, 1 mid, 2 high); -1: as stored
    std::string screenshot;  // write the last frame to this PNG
    std::string touchScript; // headless: a scripted touch track file, or a recorded run
    std::string record;      // write the run to this file at the end (a replay)
    struct DebugAction {
        std::string name;
        int frame = 0;            // run at this frame (0: after start-up)
        std::optional<int> value; // set an integer property instead of running an action
    };
    std::vector<DebugAction> debugActions;
    int width = 540, height = 960; // desktop window size
};

struct ParseResult {
    AppOptions options;
    std::string error; // non-empty: print it with the usage line and exit non-zero
};

ParseResult ParseCommandLine(int argc, const char* const* argv);
std::string UsageLine(const std::string& program);
std::string HelpText(const std::string& program);

} // namespace Engine
