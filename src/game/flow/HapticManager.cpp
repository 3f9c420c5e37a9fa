/*
 * Forwards haptic requests to the current haptics service.
 */
#include "game/flow/HapticManager.h"

#include "game/flow/GameManager.h"

namespace Game {

namespace {
// Exists only so that its initializer installs the gate during static initialization; the setting
// is read when the gate is called.
[[maybe_unused]] const bool g_vibrationGate = [] {
    Engine::Haptics::SetGate([] { return GameManager::IsVibrationEnabled(); });
    return true;
}();
} // namespace

void HapticManager::Haptic(Engine::Haptics::Feedback type) {
    Engine::Haptics::Current().Play(type);
}

} // namespace Game
