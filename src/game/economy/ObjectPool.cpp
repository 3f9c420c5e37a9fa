#include "game/economy/ObjectPool.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/tween/Tween.h"

#include <algorithm>

namespace Game {

using Engine::SceneObject;

void ObjectPool::Reflect(Engine::TypeBuilder<ObjectPool>& t) {
    t.Field("poolType", &ObjectPool::poolType)
        .Field("poolSize", &ObjectPool::poolSize)
        .Field("poolObject", &ObjectPool::poolObject)
        .Field("poolParent", &ObjectPool::poolParent)
        .Field("scale", &ObjectPool::scale, Engine::NotSaved);
}

void ObjectPool::OnCreate() {
    _pool.clear();
    if (poolObject && poolObject->Root()) scale = poolObject->Root()->LocalScale();
    for (int32_t i = 0; i < poolSize; ++i) {
        SceneObject* instance = MakeInstance();
        if (!instance) break;
        instance->SetActive(false);
        _pool.emplace_back(instance);
    }
}

void ObjectPool::SetPoolObject(std::shared_ptr<Engine::Template> templateObject) {
    poolObject.path = templateObject ? templateObject->Path() : std::string();
    poolObject.asset = std::move(templateObject);
}

SceneObject& ObjectPool::Parent() {
    return poolParent ? *poolParent : GetObject();
}

SceneObject* ObjectPool::MakeInstance() {
    if (!poolObject || !poolObject->Root()) {
        Engine::Log::Error(GetObject().Path() + ": ObjectPool.poolObject is missing; nothing to clone");
        return nullptr;
    }
    return GetScene().Instantiate(*poolObject, &Parent()).Get();
}

SceneObject* ObjectPool::PopLive() {
    while (!_pool.empty()) {
        Engine::Ref<SceneObject> top = _pool.back();
        _pool.pop_back();
        // A clone destroyed with a parent it was lent to is simply forgotten.
        if (top && !top->IsDestroyRequested()) return top.Get();
    }
    return nullptr;
}

SceneObject* ObjectPool::GetObjectFromPool() {
    SceneObject* instance = PopLive();
    if (!instance) return MakeInstance();
    instance->SetLocalScale(scale);
    instance->SetActive(true);
    return instance;
}

SceneObject* ObjectPool::GetObjectFromPool(SceneObject& parent) {
    SceneObject* instance = PopLive();
    if (!instance) {
        instance = MakeInstance();
        if (!instance) return nullptr;
    } else {
        instance->SetActive(true);
    }
    instance->SetLocalScale(scale);
    instance->SetParent(&parent, true);
    return instance;
}

SceneObject* ObjectPool::GetObjectFromPool(float resendTime) {
    SceneObject* instance = GetObjectFromPool();
    if (!instance) return nullptr;
    Engine::Ref<SceneObject> lent(instance);
    Engine::Ref<ObjectPool> self(this);
    Engine::Tween::DelayedCall(
        resendTime,
        [self, lent] {
            if (self && lent) self->SendToPool(*lent, false);
        },
        true)
        .SetTarget(*this);
    return instance;
}

void ObjectPool::SendToPool(SceneObject& obj, bool /*resetTransform*/) {
    obj.SetActive(false);
    Engine::Ref<SceneObject> ref(obj);
    if (std::find(_pool.begin(), _pool.end(), ref) == _pool.end()) _pool.push_back(ref);
    obj.SetParent(&Parent(), true);
}

} // namespace Game

TR_COMPONENT(Game::ObjectPool, "ObjectPool")
