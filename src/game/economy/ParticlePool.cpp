#include "game/economy/ParticlePool.h"

namespace Game {

Engine::ParticleSystem* ParticlePool::PlayParticle(Engine::Vec3 position,
                                                   const std::vector<Engine::Color>* colours) {
    Engine::ParticleSystem* particle = GetObjectFromPool(4.0f);
    if (!particle) return nullptr;
    particle->GetObject().SetPosition(position);
    if (colours) particle->colors = *colours;
    // Handing out played it where it was parked: it starts again here.
    particle->Clear();
    particle->Play();
    return particle;
}

} // namespace Game

TR_COMPONENT(Game::ParticlePool, "ParticlePool")
