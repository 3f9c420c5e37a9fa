// ParticlePool: the pool of particle effects. Its clones stay active and are stopped and played
// instead of being switched off and on (see PoolBase for the rest). PlayParticle plays one
// effect at a point and takes it back 4 real seconds later.
#pragma once

#include "game/economy/PoolBase.h"
#include "platform/render/ParticleSystem.h"

#include <vector>

namespace Game {

class ParticlePool : public PoolBase<Engine::ParticleSystem> {
public:
    // Plays one effect at a world position (in `colours`, when given); it comes back after 4
    // seconds of real time. Null when the pool has nothing to clone.
    Engine::ParticleSystem* PlayParticle(Engine::Vec3 position,
                                         const std::vector<Engine::Color>* colours = nullptr);

    static void Reflect(Engine::TypeBuilder<ParticlePool>& t) { ReflectFields(t); }

protected:
    void Park(Engine::ParticleSystem& particle) override { particle.Stop(); }
    void Unpark(Engine::ParticleSystem& particle) override { particle.Play(); }
};

} // namespace Game
