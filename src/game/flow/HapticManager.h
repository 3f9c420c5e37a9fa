// HapticManager: how the game asks for haptic feedback. The vibration setting is the haptics
// service's gate (installed here for the whole program), so every request, also one made
// straight to the service, is silent while vibration is switched off.
#pragma once

#include "platform/services/Haptics.h"

namespace Game {

class HapticManager {
public:
    static void Haptic(Engine::Haptics::Feedback type);
};

} // namespace Game
