// AudioRequest: how the game asks for a sound effect by kind. The sound controller installs itself
// as the player of requests when it exists; until then (and in builds without it) every request
// is a no-op, so the requesters never need to know whether sound is there.
#pragma once

#include "platform/core/Reflection.h"

#include <functional>

namespace Game {

// 0 to 4 are the screens' sounds; the rest are the sounds of play.
enum class AudioType : int32_t {
    ButtonClick = 0,
    PanelOpen = 1,
    PanelClose = 2,
    Success = 3,
    Fail = 4,
    CupJoined = 5,         // a cup joins the stack; the pitch rises along a streak
    GatePassed = 6,        // a gate dresses the stack
    CupLost = 7,           // an obstacle takes a cup
    CoinLanded = 8,        // a flying coin reaches its counter
    CashIn = 9,            // the finish cashes a cup in
    MultiplierClaimed = 10 // the success screen's multiplier is claimed
};
TR_ENUM(AudioType, {"ButtonClick", 0}, {"PanelOpen", 1}, {"PanelClose", 2}, {"Success", 3}, {"Fail", 4},
        {"CupJoined", 5}, {"GatePassed", 6}, {"CupLost", 7}, {"CoinLanded", 8}, {"CashIn", 9},
        {"MultiplierClaimed", 10})

class AudioRequest {
public:
    // pitchScale multiplies the kind's own pitch for this one play (1 keeps it).
    using Player = std::function<void(AudioType, float pitchScale)>;

    // Plays the kind through the installed player; nothing without one.
    static void RequestAudio(AudioType audioType) { RequestAudio(audioType, 1.0f); }
    static void RequestAudio(AudioType audioType, float pitchScale);
    // The sound controller installs its RequestAudio here, under a key it removes with later.
    static void SetPlayer(const void* owner, Player player);
    // Removes the player only when `owner` installed it (a newer controller stays).
    static void ClearPlayer(const void* owner);
    static bool HasPlayer();
};

} // namespace Game
