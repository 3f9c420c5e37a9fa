// SavedLevel over the shared preference-key accessors.
#include "game/levels/SavedLevel.h"

#include "game/persistence/PlayerPrefKeys.h"

namespace Game::SavedLevel {

int32_t Get() {
    return LevelSaveData::GetLevel();
}
void Set(int32_t level) {
    LevelSaveData::SetLevel(level);
}
int32_t Increase() {
    return LevelSaveData::IncreaseLevel();
}
int32_t Decrease() {
    return LevelSaveData::DecreaseLevel();
}

} // namespace Game::SavedLevel
