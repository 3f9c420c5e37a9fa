/*
 * Registers the board step so that scenes can name it.
 */
#include "game/runner/BoardSpec.h"

TR_COMPONENT(Game::BoardSpec, "BoardSpec")
