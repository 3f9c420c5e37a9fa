// Registers the stage marker for content files.
#include "game/levels/Stage.h"

TR_COMPONENT(Game::Stage, "Stage")
