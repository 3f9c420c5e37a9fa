// tumbler: the game's executable. See `tumbler --help`.
#include "game/app/GameApp.h"
#include "platform/app/CommandLine.h"

#include <cstdio>

int main(int argc, char** argv) {
    Engine::ParseResult parsed = Engine::ParseCommandLine(argc, argv);
    std::string program = "tumbler";
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n%s\n", program.c_str(), parsed.error.c_str(), Engine::UsageLine(program).c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::printf("%s", Engine::HelpText(program).c_str());
        return 0;
    }
#ifdef TUMBLER_CONTENT_DIR
    Game::SetDefaultContentDir(TUMBLER_CONTENT_DIR);
#endif
    return Game::RunGame(parsed.options);
}
