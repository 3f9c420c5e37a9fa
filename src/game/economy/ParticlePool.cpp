#include "game/economy/ParticlePool.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/tween/Tween.h"

#include <algorithm>

namespace Game {

using Engine::ParticleSystem;
using Engine::SceneObject;

void ParticlePool::Reflect(Engine::TypeBuilder<ParticlePool>& t) {
    t.Field("poolType", &ParticlePool::poolType)
        .Field("poolSize", &ParticlePool::poolSize)
        .Field("poolObject", &ParticlePool::poolObject)
        .Field("poolParent", &ParticlePool::poolParent)
        .Field("scale", &ParticlePool::scale, Engine::NotSaved);
}

void ParticlePool::OnCreate() {
    _pool.clear();
    if (poolObject && poolObject->Root()) scale = poolObject->Root()->LocalScale();
    for (int32_t i = 0; i < poolSize; ++i) {
        ParticleSystem* instance = MakeInstance();
        if (!instance) break;
        instance->Stop();
        _pool.emplace_back(instance);
    }
}

SceneObject& ParticlePool::Parent() {
    return poolParent ? *poolParent : GetObject();
}

ParticleSystem* ParticlePool::MakeInstance() {
    if (!poolObject || !poolObject->Root()) {
        Engine::Log::Error(GetObject().Path() + ": ParticlePool.poolObject is missing; nothing to clone");
        return nullptr;
    }
    Engine::Ref<SceneObject> clone = GetScene().Instantiate(*poolObject, &Parent());
    if (!clone) return nullptr;
    ParticleSystem* particle = clone->GetComponent<ParticleSystem>();
    if (!particle)
        Engine::Log::Error(GetObject().Path() + ": ParticlePool.poolObject '" + poolObject.path +
                           "' has no ParticleSystem on its root");
    return particle;
}

ParticleSystem* ParticlePool::PopLive() {
    while (!_pool.empty()) {
        Engine::Ref<ParticleSystem> top = _pool.back();
        _pool.pop_back();
        if (top && !top->GetObject().IsDestroyRequested()) return top.Get();
    }
    return nullptr;
}

ParticleSystem* ParticlePool::GetObjectFromPool() {
    ParticleSystem* particle = PopLive();
    if (!particle) return MakeInstance();
    particle->GetObject().SetLocalScale(scale);
    particle->Play();
    return particle;
}

ParticleSystem* ParticlePool::GetObjectFromPool(SceneObject& parent) {
    ParticleSystem* particle = PopLive();
    if (!particle) {
        particle = MakeInstance();
        if (!particle) return nullptr;
    } else {
        particle->Play();
    }
    particle->GetObject().SetLocalScale(scale);
    particle->GetObject().SetParent(&parent, true);
    return particle;
}

void ParticlePool::SendToPool(ParticleSystem& particle, bool /*resetTransform*/) {
    particle.Stop();
    Engine::Ref<ParticleSystem> ref(particle);
    if (std::find(_pool.begin(), _pool.end(), ref) == _pool.end()) _pool.push_back(ref);
    particle.GetObject().SetParent(&Parent(), true);
}

void ParticlePool::PlayParticle(Engine::Vec3 position) {
    ParticleSystem* particle = GetObjectFromPool();
    if (!particle) return;
    particle->GetObject().SetPosition(position);
    Engine::Ref<ParticleSystem> lent(particle);
    Engine::Ref<ParticlePool> self(this);
    Engine::Tween::DelayedCall(
        4.0f,
        [self, lent] {
            if (self && lent) self->SendToPool(*lent, false);
        },
        true)
        .SetTarget(*this);
}

} // namespace Game

TR_COMPONENT(Game::ParticlePool, "ParticlePool")
