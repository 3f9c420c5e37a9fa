/*
 * Registers the asset type under the name "GameSettings"; the header describes its fields.
 */
#include "game/flow/GameSettings.h"

TR_DATA_ASSET(Game::GameSettings, "GameSettings")
