// Touch scripts and recorded runs as the game reads them from --touch-script: either form, and a
// replay with its start (seed, clock, stores). A script that parses is written and read again,
// which must give the same entries.
#include "platform/app/Replay.h"
#include "platform/core/Log.h"
#include "platform/input/TouchScript.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine::LogCapture quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (Engine::Replay::IsReplay(text)) {
        Engine::Replay::Parse(text, "fuzz");
        return 0;
    }
    if (auto script = Engine::TouchScript::Parse(text, "fuzz")) {
        auto again = Engine::TouchScript::Parse(script->ToText(), "fuzz again");
        if (!again || again->Entries() != script->Entries()) std::abort();
    }
    return 0;
}
