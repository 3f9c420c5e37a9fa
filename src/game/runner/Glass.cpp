/*
 * Registers Glass as a component under the name "Glass".
 */
#include "game/runner/Glass.h"

TR_COMPONENT(Game::Glass, "Glass")
