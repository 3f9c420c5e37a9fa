/*
 * Animates one float on an Image's material with a tween. OnStart sends width, colour and power,
 * while the enable and disable hooks start or stop the sweep according to shineAnimationType.
 * Every location write goes through WriteLocation, which uses the material cached by GetMaterial.
 */
#include "game/ui/ShineEffect.h"

#include "platform/core/Log.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include <cmath>

namespace Game {

void ShineEffect::Reflect(Engine::TypeBuilder<ShineEffect>& t) {
    t.Field("shineWidth", &ShineEffect::shineWidth)
        .Field("shineColor", &ShineEffect::shineColor)
        .Field("shinePower", &ShineEffect::shinePower)
        .Field("shineSpeed", &ShineEffect::shineSpeed)
        .Field("shineAnimationType", &ShineEffect::shineAnimationType)
        .Field("ease", &ShineEffect::ease);
}

// Keeps the first material found; while there is none, each call looks again.
Engine::Material* ShineEffect::GetMaterial() {
    if (!_material)
        if (auto* image = GetObject().GetComponent<Engine::UI::Image>()) _material = image->GetMaterial();
    return _material.get();
}

void ShineEffect::WriteLocation(float value) {
    // Looked up here too, so a write does not depend on OnStart having run.
    if (_shineLocationParameterID < 0)
        _shineLocationParameterID = Engine::Material::PropertyToID("_ShineLocation");
    if (Engine::Material* m = GetMaterial()) {
        m->SetFloat(_shineLocationParameterID, value);
        m->MarkChanged();
    }
}

void ShineEffect::OnStart() {
    _shineLocationParameterID = Engine::Material::PropertyToID("_ShineLocation");
    Engine::Material* m = GetMaterial();
    if (!m) {
        Engine::Log::Error(GetObject().Path() + ": ShineEffect needs an Image with a material on its object");
        return;
    }
    // Written once: later changes of the fields are not sent again.
    m->SetFloat("_ShineWidth", shineWidth);
    m->SetColor("_ShineColor", shineColor);
    m->SetFloat("_ShinePower", shinePower);
    m->MarkChanged();
}

void ShineEffect::StopSweep() {
    // With no sweep ever started, the material's location is left as it was.
    if (_shineTween.IsEmpty()) return;
    _shineTween.Kill();
    WriteLocation(0.0f);
}

void ShineEffect::PlayShine(bool isLoop) {
    // The negated test also rejects NaN. The rate is divided into 1 below: a shineSpeed of 2 gives
    // a sweep of 0.5 seconds.
    if (!(shineSpeed > 0) || !std::isfinite(shineSpeed)) {
        Engine::Log::Error(GetObject().Path() + ": ShineEffect.shineSpeed " + std::to_string(shineSpeed) +
                           " is not a positive rate; no sweep");
        return;
    }
    Engine::Ref<ShineEffect> self(this);
    _shineTween = Engine::Tween::Value<float>(
                      0.0f, 1.0f, 1.0f / shineSpeed,
                      [self](float v) {
                          if (self) self->WriteLocation(v);
                      },
                      this)
                      .SetEase(ease);
    if (isLoop) _shineTween.SetLoops(-1, Engine::Tween::LoopType::Restart);
}

void ShineEffect::OnEnable() {
    // Runs in Manual mode as well, so enabling ends a sweep started by hand and puts the location
    // back to 0.
    StopSweep();
    switch (shineAnimationType) {
    case ShineAnimationType::OnEnableSingle:
        PlayShine(false);
        break;
    case ShineAnimationType::OnEnableLoop:
        PlayShine(true);
        break;
    case ShineAnimationType::Manual:
        break;
    }
}

void ShineEffect::OnDisable() {
    // Looping and manual sweeps are not stopped here; the next OnEnable or OnDestroy ends them.
    if (shineAnimationType == ShineAnimationType::OnEnableSingle) StopSweep();
}

void ShineEffect::OnDestroy() {
    _shineTween.Kill();
}

} // namespace Game

TR_COMPONENT(Game::ShineEffect, "ShineEffect")
