/*
 * Registers the cup tuning asset under the name StackableItemData.
 */
#include "game/runner/StackableItemData.h"

TR_DATA_ASSET(Game::StackableItemData, "StackableItemData")
