// AudioRequest: how screens ask for a sound effect by kind. The sound controller installs itself
// as the player of requests when it exists; until then (and in builds without it) every request
// is a no-op, so the requesting screens never need to know whether sound is there.
#pragma once

#include "platform/core/Reflection.h"

#include <functional>

namespace Game {

enum class AudioType : int32_t { ButtonClick = 0, PanelOpen = 1, PanelClose = 2, Success = 3, Fail = 4 };
TR_ENUM(AudioType, {"ButtonClick", 0}, {"PanelOpen", 1}, {"PanelClose", 2}, {"Success", 3}, {"Fail", 4})

class AudioRequest {
public:
    using Player = std::function<void(AudioType)>;

    // Plays the kind through the installed player; nothing without one.
    static void RequestAudio(AudioType audioType);
    // The sound controller installs its RequestAudio here, under a key it removes with later.
    static void SetPlayer(const void* owner, Player player);
    // Removes the player only when `owner` installed it (a newer controller stays).
    static void ClearPlayer(const void* owner);
    static bool HasPlayer();
};

} // namespace Game
