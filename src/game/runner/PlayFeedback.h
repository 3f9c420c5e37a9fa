// PlayFeedback: what the player sees and feels when the stack changes. A cup that joins gets a
// small puff; every cup an obstacle takes bursts into glass shards and a splash of its liquid
// where it was lost; each hit (the cups lost in one frame) shows one "-$N" popup of the money
// lost at the stack, shakes the game camera lightly and plays a light haptic, which follows the
// vibration setting (HapticManager).
//
// One object in the scene; its pools (the bursts and the popups) live for the whole run.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

#include <cstdint>

namespace Game {

class IStackable;
class ObjectPool;
class ParticlePool;

class PlayFeedback : public Engine::Component {
public:
    // --- set in the scene
    Engine::Ref<ParticlePool> lossBurst; // glass shards and a splash, per cup lost
    Engine::Ref<ParticlePool> joinBurst; // the puff of a cup joining
    Engine::Ref<ObjectPool> lossPopup;   // a floating "-$N" (a TextMesh on the clone's root)
    Engine::Color glassColor{0.91f, 0.97f, 1.0f, 1.0f};
    float popupHeight = 1.6f;  // above the first cup lost
    float popupRise = 1.4f;    // units the popup floats up
    float popupSeconds = 0.9f; // how long it shows
    float shakeIntensity = 1.0f;
    float shakeSeconds = 0.25f;

    // Hits (frames with cups lost) and cups lost so far, for tools and tests.
    int32_t Hits() const { return _hits; }
    int32_t CupsLost() const { return _cupsLost; }

    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

    static void Reflect(Engine::TypeBuilder<PlayFeedback>& t);

private:
    void CupLost(IStackable& cup);
    void CupJoined(IStackable& cup);
    void ShowPopup(Engine::Vec3 at, int32_t money);

    // The hit gathering this frame.
    int32_t _frameCups = 0;
    int64_t _frameMoney = 0;
    Engine::Vec3 _framePoint{0.0f};
    int32_t _hits = 0;
    int32_t _cupsLost = 0;
};

} // namespace Game
