#include "game/flow/HapticManager.h"

#include "game/flow/GameManager.h"

namespace Game {

void HapticManager::Haptic(Engine::Haptics::Feedback type) {
    if (GameManager::IsVibrationEnabled()) Engine::Haptics::Current().Play(type);
}

} // namespace Game
