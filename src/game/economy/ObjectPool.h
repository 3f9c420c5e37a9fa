// ObjectPool: keeps clones of a template object for reuse, so short-lived visuals (the counter's
// coins) do not create and destroy scene objects during play. It pre-fills `poolSize` inactive
// clones under `poolParent` when created, hands them out last in first out, and makes a new
// clone whenever it runs dry; it never destroys anything. Nothing bounds its size.
//
// A clone made because the pool ran dry is returned as made (its template's scale and active
// state) and joins the pool only when it is given back. Taking from the pool with a parent also
// sets the new clone's scale.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Game {

class ObjectPool : public Engine::Component {
public:
    // Both kinds pre-fill and both grow on demand.
    enum class PoolType { Dynamic = 0, Static = 1 };
    TR_NESTED_ENUM(PoolType, {"Dynamic", 0}, {"Static", 1})

    PoolType poolType = PoolType::Dynamic;
    int32_t poolSize = 0;
    // What is cloned; the currency counter replaces it when it starts.
    Engine::AssetRef<Engine::Template> poolObject;
    // Parent of the clones held by the pool; the pool's own object when not set.
    Engine::Ref<Engine::SceneObject> poolParent;
    // The template's local scale, noted when the pool is created.
    Engine::Vec3 scale{1.0f};

    void OnCreate() override;

    void SetPoolObject(std::shared_ptr<Engine::Template> templateObject);

    // Null (with one error line) only when the pool has no template to clone.
    Engine::SceneObject* GetObjectFromPool();
    // As above, then re-parented to `parent` keeping its world position; a new clone also gets
    // the noted scale.
    Engine::SceneObject* GetObjectFromPool(Engine::SceneObject& parent);
    // As GetObjectFromPool(), and given back by itself after `resendTime` seconds of real time.
    Engine::SceneObject* GetObjectFromPool(float resendTime);
    // Deactivates `obj` and keeps it under `poolParent` (keeping its world position). The flag
    // changes nothing. An object that is already in the pool is not pushed again, so it can
    // never be handed out twice.
    void SendToPool(Engine::SceneObject& obj, bool resetTransform);

    // Clones held (inactive, ready to hand out).
    int32_t Count() const { return static_cast<int32_t>(_pool.size()); }

    static void Reflect(Engine::TypeBuilder<ObjectPool>& t);

private:
    Engine::SceneObject& Parent();
    Engine::SceneObject* MakeInstance();
    // Pops the top clone that still exists; null when none is left.
    Engine::SceneObject* PopLive();

    std::vector<Engine::Ref<Engine::SceneObject>> _pool;
};

} // namespace Game
