// Light and RenderSettings: the scene's sun and its atmosphere.
//
// Light is directional: it shines along its object's forward axis. Its shadows (None, Hard,
// Soft) are capped by the quality level in force. RenderSettings holds the ambient light, the fog
// that fades the far track into the sky, and the sky's vertical gradient; a scene without one
// uses the defaults below.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace Engine {

class Light : public Component {
public:
    enum class Shadows { None = 0, Hard = 1, Soft = 2 };
    TR_NESTED_ENUM(Shadows, {"None", 0}, {"Hard", 1}, {"Soft", 2})

    Color color = Rgb(0xFFF1DC);
    float intensity = 0.62f;
    Shadows shadows = Shadows::Soft;
    float shadowStrength = 0.4f; // how dark a shadow is, 0..1

    static void Reflect(TypeBuilder<Light>& t);
    void OnEnable() override;
    void OnDisable() override;

    // Direction the light travels (world).
    Vec3 Direction() const;
    // The first enabled light of the scene, or nullptr.
    static Light* Main(Scene& scene);
};

struct RenderSettingsData {
    enum class FogMode { Linear = 0, Exponential = 1 };
    TR_NESTED_ENUM(FogMode, {"Linear", 0}, {"Exponential", 1})

    Color ambientSky = Rgb(0xE2ECF8);
    Color ambientGround = Rgb(0xD8C8BC);
    float ambientIntensity = 0.55f;
    bool fog = true;
    FogMode fogMode = FogMode::Linear;
    Color fogColor = Rgb(0xEAF4FB);
    float fogStart = 30;
    float fogEnd = 110;
    float fogDensity = 0.015f;
    bool sky = true;
    Color skyTop = Rgb(0x5FB6EE);
    Color skyHorizon = Rgb(0xEEF7FD);
    Color skyBottom = Rgb(0xEAF4FB);

    static void Reflect(TypeBuilder<RenderSettingsData>& t) { ReflectFields(t); }
    template <class T>
    static void ReflectFields(TypeBuilder<T>& t);
};

// The settings' fields sit flat on the component in content files.
class RenderSettings : public Component, public RenderSettingsData {
public:
    static void Reflect(TypeBuilder<RenderSettings>& t);
    void OnEnable() override;
    void OnDisable() override;

    // The scene's settings (the first enabled component), or the defaults.
    static const RenderSettingsData& Of(Scene& scene);
};

template <class T>
void RenderSettingsData::ReflectFields(TypeBuilder<T>& t) {
    using D = RenderSettingsData;
    t.Field("ambientSky", &D::ambientSky)
        .Field("ambientGround", &D::ambientGround)
        .Field("ambientIntensity", &D::ambientIntensity)
        .Field("fog", &D::fog)
        .Field("fogMode", &D::fogMode)
        .Field("fogColor", &D::fogColor)
        .Field("fogStart", &D::fogStart)
        .Field("fogEnd", &D::fogEnd)
        .Field("fogDensity", &D::fogDensity)
        .Field("sky", &D::sky)
        .Field("skyTop", &D::skyTop)
        .Field("skyHorizon", &D::skyHorizon)
        .Field("skyBottom", &D::skyBottom);
}

} // namespace Engine
