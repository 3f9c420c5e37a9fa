// Content check of the game's scene: what the game needs to start and to finish a level that no
// single file's loading can see (the scene itself, the currencies its counters use, the
// multiplier's slots, where the privacy page lies). Part of `--validate-content`.
#pragma once

namespace Game {

// One error line per problem; false when there was any.
bool ValidateGameScene();

} // namespace Game
