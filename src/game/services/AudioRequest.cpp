/*
 * Keeps a single player slot and forwards each request to it. The owner pointer beside the player
 * is only compared, never dereferenced.
 */
#include "game/services/AudioRequest.h"

#include "platform/core/Statics.h"

namespace Game {

namespace {
struct PlayerSlot {
    const void* owner = nullptr;
    AudioRequest::Player play;
};
PlayerSlot g_player;
} // namespace
TR_STATIC_RESET([] { g_player = {}; })

void AudioRequest::RequestAudio(AudioType audioType, float pitchScale) {
    // Copied first: a player may replace itself while it plays.
    Player play = g_player.play;
    if (play) play(audioType, pitchScale);
}

void AudioRequest::SetPlayer(const void* owner, Player player) {
    // Replaces the earlier player whoever owned it; that owner's later ClearPlayer then no longer
    // matches.
    g_player = {owner, std::move(player)};
}

void AudioRequest::ClearPlayer(const void* owner) {
    if (g_player.owner == owner) g_player = {};
}

bool AudioRequest::HasPlayer() {
    return static_cast<bool>(g_player.play);
}

} // namespace Game
