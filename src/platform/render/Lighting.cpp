/*
 * Lights and render settings enter the scene's RenderRegistry when enabled and leave it when
 * disabled. Light::Main and RenderSettings::Of read the front of those lists, so further enabled
 * components have no effect on either answer.
 */
#include "platform/render/Lighting.h"

#include "platform/core/SceneObject.h"
#include "platform/render/RenderRegistry.h"

namespace Engine {

void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength);
}
TR_COMPONENT(Engine::Light, "Light")

void Light::OnEnable() {
    RenderRegistry::Add(RenderRegistry::Of(GetScene()).lights, this);
}
void Light::OnDisable() {
    // Only looks the registry up; when the scene has none there is nothing to leave.
    if (auto* r = GetScene().FindModule<RenderRegistry>()) RenderRegistry::Remove(r->lights, this);
}

Vec3 Light::Direction() const {
    return glm::normalize(GetObject().Forward());
}

Light* Light::Main(Scene& scene) {
    auto* r = scene.FindModule<RenderRegistry>();
    return r && !r->lights.empty() ? r->lights.front() : nullptr;
}

void RenderSettings::Reflect(TypeBuilder<RenderSettings>& t) {
    RenderSettingsData::ReflectFields(t);
}
TR_COMPONENT(Engine::RenderSettings, "RenderSettings")

void RenderSettings::OnEnable() {
    RenderRegistry::Add(RenderRegistry::Of(GetScene()).settings, this);
}
void RenderSettings::OnDisable() {
    if (auto* r = GetScene().FindModule<RenderRegistry>()) RenderRegistry::Remove(r->settings, this);
}

// Refers either to the live component or to the shared defaults, so do not keep the reference
// beyond the component's life.
const RenderSettingsData& RenderSettings::Of(Scene& scene) {
    static const RenderSettingsData defaults;
    auto* r = scene.FindModule<RenderRegistry>();
    if (r && !r->settings.empty()) return *r->settings.front();
    return defaults;
}

} // namespace Engine
