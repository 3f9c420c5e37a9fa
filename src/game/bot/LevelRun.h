// LevelRun: one level of the shipped game played by the bot, headless, from a fresh start: new
// in-memory stores (so nothing of an earlier run carries over) with the saved level set, the
// random source and the device clock seeded, the game scene loaded and launched to the menu, then
// the level played at the bot's skill. The balance report and the tests use it; the content
// folder and the layer table must already be loaded (LoadContentSettings).
#pragma once

#include "game/bot/Autoplay.h"

#include <cstdint>

namespace Game {

struct LevelRun {
    int32_t level = 1; // the saved level number to play (its ordered definition, never a random one)
    float skill = 1;   // the bot's skill (AutoplayBot.h)
    uint64_t seed = 1; // of the game's random source and of the bot's mistakes
};

AutoplayLevelResult PlayLevel(const LevelRun& run);

} // namespace Game
