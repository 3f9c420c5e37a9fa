/*
 * Turns the argument list into AppOptions or one error message, and builds the usage and help
 * texts. The parser walks left to right and stops at the first argument that fails. A repeated
 * option overwrites its earlier value, except that debug actions collect in the order given.
 * Options are checked one at a time; whether two of them fit together is left to the caller. The
 * texts are written by hand, so a new option needs a branch in the parser, a place in the usage
 * line and an entry in the help.
 */
#include "platform/app/CommandLine.h"

#include <charconv>
#include <string_view>

namespace Engine {

namespace {
// Succeeds only when the whole text is one number that fits T. Empty text, "12x", a leading space
// or a leading plus all fail, and an unsigned T also refuses a minus sign. After "12x" out already
// holds 12, so callers must go by the result and not by out.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}
} // namespace

std::string UsageLine(const std::string& program) {
    return "usage: " + program +
           " [--headless] [--frames N] [--seed S] [--data-dir DIR] [--content DIR] [--validate-content]"
           " [--offline] [--debug] [--autoplay N] [--show] [--stats FILE] [--quality low|mid|high] "
           "[--screenshot FILE] "
           "[--touch-script FILE] [--record FILE] [--debug-action "
           "NAME[=VALUE][@FRAME]]"
           " [--size WxH] [--help]";
}

std::string HelpText(const std::string& program) {
    return UsageLine(program) +
           "\n\n"
           "Tumbler Rush. The game is configured by its content (scene, data assets, feature switches);\n"
           "these options serve tests, tools and development.\n\n"
           "  --headless              no window and no GL; fixed 1/60 s frames, simulated clocks\n"
           "  --frames N              stop after N frames\n"
           "  --seed S                seed of the random source (default 12345)\n"
           "  --data-dir DIR          where the preference store, save file and analytics log live\n"
           "                          (default $XDG_DATA_HOME/tumbler-rush)\n"
           "  --content DIR           content folder (default: the built-in content)\n"
           "  --validate-content      load every content file and level, print every problem, exit 1 on any\n"
           "  --offline               report no internet connection and check for one before each level\n"
           "                          (try the no-connection screen)\n"
           "  --debug                 allow the on-screen debug console (backtick, F1, or a 1.5 s press in\n"
           "                          the top-left corner); in the browser, add ?debug to the address\n"
           "  --autoplay N            headless: the bot plays N levels; one JSON line per level\n"
           "  --show                  with --autoplay: draw the bot's levels in a window (fixed 1/60 s\n"
           "                          steps, as fast as the window draws)\n"
           "  --stats FILE            one JSON line of frame statistics per frame (draw calls, triangles,\n"
           "                          see-through parts, shadow passes, milliseconds per phase); headless\n"
           "                          runs count what the GL renderer would draw\n"
           "  --quality Q             graphics quality low, mid or high for this run (not stored; no\n"
           "                          automatic step-down)\n"
           "  --screenshot FILE       write the last frame to a PNG (with --frames)\n"
           "  --touch-script FILE     headless: replay a scripted touch track, or a recorded run (a file\n"
           "                          --record wrote: its seed, start, frame times and touches; one JSON\n"
           "                          line per level played, as --autoplay prints)\n"
           "  --record FILE           write this run to FILE when it ends, for --touch-script\n"
           "  --debug-action NAME     run a debug option (NextLevel, RestartLevel, PrevLevel, "
           "ClearPreferences);\n"
           "                          NAME=VALUE sets an integer option (GoToLevel=5); @FRAME picks the "
           "frame\n"
           "  --size WxH              desktop window size in pixels (default 540x960)\n"
           "  --help                  this text\n";
}

ParseResult ParseCommandLine(int argc, const char* const* argv) {
    ParseResult result;
    AppOptions& o = result.options;
    // Fetches the value that follows an option and moves i onto it, so the loop's own step then
    // passes it. For "--frames 60" with i at 1 it returns argv[2] and leaves i at 2. The value is
    // taken as it stands, even if it begins with dashes. At the end of the list it sets the error
    // and returns null.
    auto need = [&](int& i, std::string_view name) -> const char* {
        if (i + 1 >= argc) {
            result.error = "missing value after " + std::string(name);
            return nullptr;
        }
        return argv[++i];
    };
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc && result.error.empty(); ++i) {
        std::string_view arg = argv[i];
        // Parsing goes on after this, so a bad option later in the line still gives an error,
        // which main reports before it looks at help.
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--validate-content") {
            o.validateContent = true;
        } else if (arg == "--offline") {
            o.offline = true;
        } else if (arg == "--debug") {
            o.debug = true;
        } else if (arg == "--frames") {
            // A null v skips the number check, which keeps the "missing value" message from being
            // replaced. The default of -1 cannot be typed: negative counts are refused, while 0 is
            // accepted.
            if (const char* v = need(i, arg); v && (!ParseNumber(v, o.frames) || o.frames < 0))
                result.error = "--frames needs a whole number >= 0, got \"" + std::string(v) + "\"";
        } else if (arg == "--seed") {
            if (const char* v = need(i, arg)) {
                if (!ParseNumber(v, o.seed))
                    result.error = "--seed needs a whole number >= 0, got \"" + std::string(v) + "\"";
                // Recorded separately because a typed 12345 equals the default and could not be
                // told from no seed at all.
                o.seedGiven = true;
            }
        } else if (arg == "--autoplay") {
            if (const char* v = need(i, arg); v && (!ParseNumber(v, o.autoplay) || o.autoplay < 1))
                result.error = "--autoplay needs a number of levels >= 1, got \"" + std::string(v) + "\"";
        } else if (arg == "--show") {
            o.show = true;
        } else if (arg == "--stats") {
            if (const char* v = need(i, arg)) o.statsFile = v;
        } else if (arg == "--quality") {
            if (const char* v = need(i, arg)) {
                std::string_view q = v;
                // An unknown word becomes -1, which is also the default for "as stored", so it has
                // to be reported here or it would pass as no choice.
                o.quality = q == "low" ? 0 : q == "mid" ? 1 : q == "high" ? 2 : -1;
                if (o.quality < 0)
                    result.error = "--quality needs low, mid or high, got \"" + std::string(q) + "\"";
            }
        } else if (arg == "--data-dir") {
            if (const char* v = need(i, arg)) o.dataDir = v;
        } else if (arg == "--content") {
            if (const char* v = need(i, arg)) o.contentDir = v;
        } else if (arg == "--screenshot") {
            if (const char* v = need(i, arg)) o.screenshot = v;
        } else if (arg == "--touch-script") {
            if (const char* v = need(i, arg)) o.touchScript = v;
        } else if (arg == "--record") {
            if (const char* v = need(i, arg)) o.record = v;
        } else if (arg == "--size") {
            if (const char* v = need(i, arg)) {
                std::string_view s = v;
                // Splits at the first lowercase x: "800x600" gives 800 and 600. "800x" fails
                // because the height is empty, and "8x600" because each side must be at least 16.
                size_t x = s.find('x');
                if (x == std::string_view::npos || !ParseNumber(s.substr(0, x), o.width) ||
                    !ParseNumber(s.substr(x + 1), o.height) || o.width < 16 || o.height < 16)
                    result.error = "--size needs WxH in pixels, got \"" + std::string(s) + "\"";
            }
        } else if (arg == "--debug-action") {
            if (const char* v = need(i, arg)) {
                std::string_view s = v;
                AppOptions::DebugAction action;
                // The frame is cut off before the value is looked for. "GoToLevel=5@120" gives
                // frame 120 and leaves "GoToLevel=5", which then splits into the name and 5. In
                // the other order "5@120" would be read as the value and refused.
                if (size_t at = s.find('@'); at != std::string_view::npos) {
                    if (!ParseNumber(s.substr(at + 1), action.frame) || action.frame < 0)
                        result.error = "bad frame in --debug-action \"" + std::string(s) + "\"";
                    s = s.substr(0, at);
                }
                if (size_t eq = s.find('='); eq != std::string_view::npos) {
                    int value = 0;
                    if (!ParseNumber(s.substr(eq + 1), value))
                        result.error = "bad value in --debug-action \"" + std::string(v) + "\"";
                    // Set only when there is an equals sign, so "NAME=0" stays distinct from plain
                    // "NAME".
                    action.value = value;
                    s = s.substr(0, eq);
                }
                // Tested after both cuts, so "@3" and "=5" are refused as well.
                if (s.empty()) result.error = "--debug-action needs a name";
                action.name = std::string(s);
                o.debugActions.push_back(std::move(action));
            }
        } else {
            // Also reached by bare words and by the joined form "--frames=60", since whole
            // arguments are compared.
            result.error = "unknown option \"" + std::string(arg) + "\"";
        }
    }
    // After an error the options are only partly filled in, so callers must test error before
    // using them.
    return result;
}

} // namespace Engine
