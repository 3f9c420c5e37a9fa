// Registers the level root component for content files.
#include "game/levels/LevelManager.h"

TR_COMPONENT(Game::LevelManager, "LevelManager")
