// ParticleSystem: bursts of small spinning quads (the success confetti), simulated on the CPU in
// the scene's frame and drawn as instanced quads. Particles leave from the object's position in
// a cone around its up axis, slow down with drag and fall with gravity; each takes a colour from
// `colors` and fades over the last part of its life.
//
// `drawOnTop` draws the particles after the UI (confetti over a result screen). Simulation uses
// its own random numbers, so it never moves the game's seeded sequence.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/Bounds.h"

#include <vector>

namespace Engine {

class ParticleSystem : public Component {
public:
    struct Particle {
        Vec3 position{0.0f};
        Vec3 velocity{0.0f};
        Vec3 spinAxis{0, 0, 1};
        float spin = 0;      // degrees now
        float spinSpeed = 0; // degrees per second
        float size = 0.1f;
        float age = 0;
        float lifetime = 1;
        Color color{1.0f};
    };

    bool playOnAwake = false;
    bool loop = false;
    float duration = 1.0f;  // seconds of emission per cycle
    int emissionCount = 80; // burst at the start of each cycle
    float emissionRate = 0; // more per second while emitting
    float lifetime = 2.5f;
    float lifetimeRandom = 0.3f; // share of lifetime varied either way
    float startSpeed = 9.0f;
    float speedRandom = 0.35f;
    float spreadAngle = 30.0f; // cone half-angle about the object's up axis, degrees
    float shapeRadius = 0.2f;  // particles start within this sphere
    float gravity = 9.8f;
    float drag = 1.2f;
    float startSize = 0.18f;
    float sizeRandom = 0.3f;
    float spinSpeed = 540.0f;
    std::vector<Color> colors{Rgb(0xFF5D73), Rgb(0xFFC93C), Rgb(0x4DD6A5), Rgb(0x4FA8FF), Rgb(0xB57BFF)};
    bool useUnscaledTime = false;
    bool localSpace = false; // particles move with the object
    bool drawOnTop = false;
    int maxParticles = 1000;

    static void Reflect(TypeBuilder<ParticleSystem>& t);
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    void Play();
    // Stops emitting; live particles run out their lives.
    void Stop();
    void Clear();
    void Emit(int count);
    bool IsPlaying() const { return _emitting || !_particles.empty(); }
    bool IsEmitting() const { return _emitting; }
    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    const std::vector<Particle>& Particles() const { return _particles; }

    // Advances the simulation (OnUpdate calls it with the frame's step).
    void Simulate(float dt);
    Bounds GetBounds() const;

private:
    float Rand();
    float Rand(float lo, float hi) { return lo + (hi - lo) * Rand(); }

    std::vector<Particle> _particles;
    bool _emitting = false;
    float _cycleTime = 0;
    float _rateDebt = 0;
    uint32_t _rng = 0;
};

} // namespace Engine
