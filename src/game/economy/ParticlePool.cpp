#include "game/economy/ParticlePool.h"

namespace Game {

void ParticlePool::PlayParticle(Engine::Vec3 position) {
    if (Engine::ParticleSystem* particle = GetObjectFromPool(4.0f))
        particle->GetObject().SetPosition(position);
}

} // namespace Game

TR_COMPONENT(Game::ParticlePool, "ParticlePool")
