// PlayFeedback: what the player sees and feels when the stack changes. A cup that joins gets a
// small puff; every cup an obstacle takes bursts into glass shards and a splash of its liquid
// where it was lost; each hit shows one "-$N" popup of the money lost at the stack, shakes the
// game camera lightly and plays a light haptic, which follows the vibration setting
// (HapticManager). A hit is the cups lost within hitSeconds of its first one (a saw cutting a
// stack in two strokes reads as one hit, its popup counting up).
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
    // The popup is its template's size at this distance from the camera, and scaled with the
    // distance elsewhere (0: never scaled).
    float popupViewDistance = 14.0f;
    float shakeIntensity = 1.0f;
    float shakeSeconds = 0.25f;
    float hitSeconds = 0.3f;

    // Hits and cups lost so far, for tools and tests.
    int32_t Hits() const { return _hits; }
    int32_t CupsLost() const { return _cupsLost; }

    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

    static void Reflect(Engine::TypeBuilder<PlayFeedback>& t);

private:
    void CupLost(IStackable& cup);
    void CupJoined(IStackable& cup);
    void ShowPopup(Engine::Vec3 at);
    void SetPopupText();

    // Cups lost this frame, not yet shown.
    int32_t _frameCups = 0;
    int64_t _frameMoney = 0;
    Engine::Vec3 _framePoint{0.0f};
    // The hit being shown: its money so far, its popup and when it began (game time).
    int64_t _hitMoney = 0;
    double _hitStart = -1;
    Engine::Ref<Engine::SceneObject> _popup;
    int32_t _hits = 0;
    int32_t _cupsLost = 0;
};

} // namespace Game
