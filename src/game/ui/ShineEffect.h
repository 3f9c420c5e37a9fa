// ShineEffect: sweeps a shine across an image by animating the "_ShineLocation" parameter of the
// image's material from 0 to 1, once or in a loop, each time the image is enabled, or on demand.
// It writes to the material the image names (no copy), so every image sharing that material
// shows the same shine.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/render/Material.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

#include <memory>

namespace Game {

class ShineEffect : public Engine::Component {
public:
    enum class ShineAnimationType { OnEnableSingle = 0, OnEnableLoop = 1, Manual = 2 };
    TR_NESTED_ENUM(ShineAnimationType, {"OnEnableSingle", 0}, {"OnEnableLoop", 1}, {"Manual", 2})

    float shineWidth = 0.1f;
    Engine::Color shineColor{1.0f};
    float shinePower = 0.5f;
    // Sweeps per second.
    float shineSpeed = 1;
    ShineAnimationType shineAnimationType = ShineAnimationType::OnEnableSingle;
    Engine::Ease::Type ease = Engine::Ease::Linear;

    // Starts a sweep (endless with isLoop); the handle of the new sweep is kept.
    void PlayShine(bool isLoop);
    bool IsSweeping() const { return _shineTween.IsActive(); }
    // The material written to (the image's), or null.
    Engine::Material* GetMaterial();

    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<ShineEffect>& t);

private:
    void StopSweep();
    void WriteLocation(float value);

    std::shared_ptr<Engine::Material> _material;
    int _shineLocationParameterID = -1;
    Engine::TweenHandle _shineTween;
};

} // namespace Game
