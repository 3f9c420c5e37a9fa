// ParticlePool: the object pool for particle effects. As ObjectPool it pre-fills, hands out last
// in first out, grows when empty and never destroys anything; but its clones stay active and are
// stopped and played instead of being switched off and on. PlayParticle plays one effect at a
// point and takes it back 4 real seconds later.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/render/ParticleSystem.h"

#include <cstdint>
#include <vector>

namespace Game {

class ParticlePool : public Engine::Component {
public:
    enum class PoolType { Dynamic = 0, Static = 1 };
    TR_NESTED_ENUM(PoolType, {"Dynamic", 0}, {"Static", 1})

    PoolType poolType = PoolType::Dynamic;
    int32_t poolSize = 0;
    // A template whose root carries a ParticleSystem.
    Engine::AssetRef<Engine::Template> poolObject;
    Engine::Ref<Engine::SceneObject> poolParent;
    Engine::Vec3 scale{1.0f};

    void OnCreate() override;

    // A new clone (the pool was empty) is returned as made: not played, its scale untouched.
    Engine::ParticleSystem* GetObjectFromPool();
    Engine::ParticleSystem* GetObjectFromPool(Engine::SceneObject& parent);
    // Stops it and keeps it under `poolParent`; an effect already in the pool is not pushed again.
    void SendToPool(Engine::ParticleSystem& particle, bool resetTransform);
    // Plays one effect at a world position; it comes back after 4 seconds of real time.
    void PlayParticle(Engine::Vec3 position);

    int32_t Count() const { return static_cast<int32_t>(_pool.size()); }

    static void Reflect(Engine::TypeBuilder<ParticlePool>& t);

private:
    Engine::SceneObject& Parent();
    Engine::ParticleSystem* MakeInstance();
    Engine::ParticleSystem* PopLive();

    std::vector<Engine::Ref<Engine::ParticleSystem>> _pool;
};

} // namespace Game
