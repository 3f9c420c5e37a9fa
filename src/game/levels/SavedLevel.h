// SavedLevel: the saved level number (preference key "Level", 1-based, 1 on a fresh install)
// as the level components read and write it. The one place that touches the key, so moving to
// the shared preference-key accessors is a change here only.
#pragma once

#include <cstdint>

namespace Game::SavedLevel {

// The stored level; when absent, stores 1 and returns 1.
int32_t Get();
void Set(int32_t level);
// Stores the level plus 1 and returns it.
int32_t Increase();
// Stores the larger of the level minus 1 and 1, and returns it.
int32_t Decrease();

} // namespace Game::SavedLevel
