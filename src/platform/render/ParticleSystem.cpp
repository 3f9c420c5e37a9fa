/*
 * Emits particles in bursts or at a steady rate and moves them on the CPU. Play and Emit wake the
 * per-frame update, OnUpdate feeds the chosen time step to Simulate, and the update goes back to
 * sleep once emission has ended and the last particle has died. Live particles sit in one packed
 * list, which Emit extends up to a cap and Simulate compacts.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderRegistry.h"

namespace Engine {

// Lists the settings only; live particles and the emission state are left out.
void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("loop", &ParticleSystem::loop)
        .Field("duration", &ParticleSystem::duration)
        .Field("emissionCount", &ParticleSystem::emissionCount)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("lifetime", &ParticleSystem::lifetime)
        .Field("lifetimeRandom", &ParticleSystem::lifetimeRandom)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("speedRandom", &ParticleSystem::speedRandom)
        .Field("spreadAngle", &ParticleSystem::spreadAngle)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("gravity", &ParticleSystem::gravity)
        .Field("drag", &ParticleSystem::drag)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("sizeRandom", &ParticleSystem::sizeRandom)
        .Field("spinSpeed", &ParticleSystem::spinSpeed)
        .Field("colors", &ParticleSystem::colors)
        .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
        .Field("localSpace", &ParticleSystem::localSpace)
        .Field("drawOnTop", &ParticleSystem::drawOnTop)
        .Field("maxParticles", &ParticleSystem::maxParticles);
}
TR_COMPONENT(Engine::ParticleSystem, "ParticleSystem")

void ParticleSystem::OnCreate() {
    // Shared by every system and stepped at each creation, so systems created one after another do
    // not all run the same sequence.
    static uint32_t seeds = 0x9E3779B9u;
    seeds = seeds * 1664525u + 1013904223u;
    // The low bit keeps the state from being 0, a value xorshift can never leave.
    _rng = seeds | 1u;
}

// Runs at every enable, so with playOnAwake a re-enabled system starts a new cycle on top of any
// particles it still holds.
void ParticleSystem::OnEnable() {
    RenderRegistry::Add(RenderRegistry::Of(GetScene()).particleSystems, this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    if (auto* r = GetScene().FindModule<RenderRegistry>()) RenderRegistry::Remove(r->particleSystems, this);
}

float ParticleSystem::Rand() {
    // xorshift32: local to this system.
    if (_rng == 0) _rng = 0x12345u;
    _rng ^= _rng << 13;
    _rng ^= _rng >> 17;
    _rng ^= _rng << 5;
    // The top 24 bits over 2^24 give a value from 0 up to, but not including, 1, which a float
    // holds exactly.
    return (_rng >> 8) / 16777216.0f;
}

// Restarts the cycle without clearing live particles. Waking comes first because Emit returns
// early when the burst is 0, and a system that emits only by rate still needs its updates.
void ParticleSystem::Play() {
    SetFrameStepAsleep(HookUpdate, false);
    _emitting = true;
    _cycleTime = 0;
    _rateDebt = 0;
    Emit(emissionCount);
}

void ParticleSystem::Stop() {
    _emitting = false;
}

void ParticleSystem::Clear() {
    _particles.clear();
}

void ParticleSystem::Emit(int count) {
    int cap = std::clamp(maxParticles, 0, 100000);
    // Trims the request to the room left: with a cap of 1000 and 950 alive, a burst of 80 adds 50.
    count = std::clamp(count, 0, cap - static_cast<int>(_particles.size()));
    if (count <= 0) return;
    SetFrameStepAsleep(HookUpdate, false);
    const SceneObject& o = GetObject();
    Vec3 up = localSpace ? Vec3(0, 1, 0) : o.Up();
    Vec3 origin = localSpace ? Vec3(0.0f) : o.Position();
    // The cross product shrinks towards zero as `up` nears the Y axis and could not be normalised
    // there, so X is used instead.
    Vec3 side = std::fabs(up.y) < 0.9f ? glm::normalize(glm::cross(up, Vec3(0, 1, 0))) : Vec3(1, 0, 0);
    Vec3 side2 = glm::cross(up, side);
    float spread = std::clamp(spreadAngle, 0.0f, 180.0f) * Deg2Rad;
    for (int i = 0; i < count; ++i) {
        Particle p;
        // Uniform direction inside the cone.
        float cosT = Lerp(1.0f, std::cos(spread), Rand());
        float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
        float phi = Rand() * 2 * Pi;
        Vec3 dir = up * cosT + (side * std::cos(phi) + side2 * std::sin(phi)) * sinT;
        Vec3 offset(Rand(-1, 1), Rand(-1, 1), Rand(-1, 1));
        // Points in the cube's corners are pulled onto the unit sphere, so no particle starts
        // further out than shapeRadius.
        if (glm::length(offset) > 1) offset = glm::normalize(offset);
        p.position = origin + offset * shapeRadius;
        p.velocity = dir * startSpeed * (1 + Rand(-speedRandom, speedRandom));
        Vec3 axis(Rand(-1, 1), Rand(-1, 1), Rand(-1, 1));
        // A nearly zero vector has no usable direction, so it falls back to Z.
        p.spinAxis = glm::length(axis) > 1e-3f ? glm::normalize(axis) : Vec3(0, 0, 1);
        p.spin = Rand(0, 360);
        p.spinSpeed = spinSpeed * Rand(0.5f, 1.5f) * (Rand() < 0.5f ? -1.0f : 1.0f);
        p.size = startSize * (1 + Rand(-sizeRandom, sizeRandom));
        // The floor keeps lifetimes positive even when lifetimeRandom exceeds 1.
        p.lifetime = std::max(0.05f, lifetime * (1 + Rand(-lifetimeRandom, lifetimeRandom)));
        p.color = colors.empty() ? Color(1.0f)
                                 : colors[static_cast<size_t>(Rand() * colors.size()) % colors.size()];
        _particles.push_back(p);
    }
}

void ParticleSystem::OnUpdate() {
    const Time& t = GetScene().GetTime();
    Simulate(useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
    // Stopped with nothing left (a pool's parked effects): no frame visits it until it plays
    // or emits again.
    if (!IsPlaying()) SetFrameStepAsleep(HookUpdate, true);
}

void ParticleSystem::Simulate(float dt) {
    // Written as a negated test so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    if (_emitting) {
        _cycleTime += dt;
        if (emissionRate > 0) {
            // Carries the fraction of a particle over to later steps: 30 per second at 1/60 s adds
            // 0.5 a step, so one leaves every second step.
            _rateDebt += emissionRate * dt;
            int n = static_cast<int>(_rateDebt);
            _rateDebt -= n;
            Emit(n);
        }
        if (_cycleTime >= std::max(duration, 0.01f)) {
            if (loop) {
                // Drops any overshoot, so a step that spans several cycles still gives a single
                // burst.
                _cycleTime = 0;
                Emit(emissionCount);
            } else {
                _emitting = false;
            }
        }
    }
    // Exponential decay makes two half steps slow a particle as much as one whole step. A drag of
    // 1.2 leaves about 30% of the speed after a second.
    float damp = std::exp(-std::max(0.0f, drag) * dt);
    size_t live = 0;
    for (size_t i = 0; i < _particles.size(); ++i) {
        Particle p = _particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        // With localSpace, y is the object's own axis, so the pull turns with the object.
        p.velocity.y -= gravity * dt;
        p.velocity *= damp;
        p.position += p.velocity * dt;
        p.spin = std::fmod(p.spin + p.spinSpeed * dt, 360.0f);
        // `live` never passes `i`, so survivors move down over dead entries without overwriting
        // unread ones, and their order is kept.
        _particles[live++] = p;
    }
    _particles.resize(live);
}

Bounds ParticleSystem::GetBounds() const {
    Bounds b;
    for (const Particle& p : _particles)
        b.Encapsulate(p.position);
    if (b.IsEmpty()) return b;
    // Padded because the box so far holds only the centres. This comes before the transform, so in
    // localSpace the margin scales with the object.
    b = Bounds::FromMinMax(b.min - Vec3(startSize * 2), b.max + Vec3(startSize * 2));
    return localSpace ? b.Transformed(GetObject().LocalToWorld()) : b;
}

} // namespace Engine
