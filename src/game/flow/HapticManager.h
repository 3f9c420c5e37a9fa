// HapticManager: the one gate through which the game asks for haptic feedback; silent while
// vibration is switched off.
#pragma once

#include "platform/services/Haptics.h"

namespace Game {

class HapticManager {
public:
    static void Haptic(Engine::Haptics::Feedback type);
};

} // namespace Game
