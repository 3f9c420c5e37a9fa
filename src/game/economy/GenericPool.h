// GenericPool<T>: the object pool for clones that carry a component T, handed out as that
// component. It behaves as ObjectPool: pre-fills `poolSize` inactive clones, hands them out last
// in first out, makes a new one when empty, never destroys anything. A pool of a given T is
// registered where T lives: TR_COMPONENT(Game::GenericPool<Foo>, "FooPool").
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace Game {

template <class T>
class GenericPool : public Engine::Component {
public:
    enum class PoolType { Dynamic = 0, Static = 1 };
    TR_NESTED_ENUM(PoolType, {"Dynamic", 0}, {"Static", 1})

    PoolType poolType = PoolType::Dynamic;
    int32_t poolSize = 0;
    // A template whose root carries a T.
    Engine::AssetRef<Engine::Template> poolObject;
    Engine::Ref<Engine::SceneObject> poolParent;
    Engine::Vec3 scale{1.0f};

    void OnCreate() override {
        _pool.clear();
        if (poolObject && poolObject->Root()) scale = poolObject->Root()->LocalScale();
        for (int32_t i = 0; i < poolSize; ++i) {
            T* instance = MakeInstance();
            if (!instance) break;
            instance->GetObject().SetActive(false);
            _pool.emplace_back(instance);
        }
    }

    T* GetObjectFromPool() {
        T* instance = PopLive();
        if (!instance) return MakeInstance();
        instance->GetObject().SetLocalScale(scale);
        instance->GetObject().SetActive(true);
        return instance;
    }

    T* GetObjectFromPool(Engine::SceneObject& parent) {
        T* instance = PopLive();
        if (!instance) {
            instance = MakeInstance();
            if (!instance) return nullptr;
        } else {
            instance->GetObject().SetActive(true);
        }
        instance->GetObject().SetLocalScale(scale);
        instance->GetObject().SetParent(&parent, true);
        return instance;
    }

    // Given back by itself after `resendTime` seconds of real time.
    T* GetObjectFromPool(float resendTime) {
        T* instance = GetObjectFromPool();
        if (!instance) return nullptr;
        Engine::Ref<T> lent(instance);
        Engine::Ref<GenericPool> self(this);
        Engine::Tween::DelayedCall(
            resendTime,
            [self, lent] {
                if (self && lent) self->SendToPool(*lent, true);
            },
            true)
            .SetTarget(*this);
        return instance;
    }

    // An instance already in the pool is not pushed again.
    void SendToPool(T& obj, bool /*resetTransform*/) {
        obj.GetObject().SetActive(false);
        Engine::Ref<T> ref(obj);
        if (std::find(_pool.begin(), _pool.end(), ref) == _pool.end()) _pool.push_back(ref);
        obj.GetObject().SetParent(&Parent(), true);
    }

    int32_t Count() const { return static_cast<int32_t>(_pool.size()); }

    static void Reflect(Engine::TypeBuilder<GenericPool>& t) {
        t.Field("poolType", &GenericPool::poolType)
            .Field("poolSize", &GenericPool::poolSize)
            .Field("poolObject", &GenericPool::poolObject)
            .Field("poolParent", &GenericPool::poolParent)
            .Field("scale", &GenericPool::scale, Engine::NotSaved);
    }

private:
    Engine::SceneObject& Parent() { return poolParent ? *poolParent : GetObject(); }

    T* MakeInstance() {
        if (!poolObject || !poolObject->Root()) {
            Engine::Log::Error(GetObject().Path() + ": pool's poolObject is missing; nothing to clone");
            return nullptr;
        }
        Engine::Ref<Engine::SceneObject> clone = GetScene().Instantiate(*poolObject, &Parent());
        if (!clone) return nullptr;
        T* component = clone->template GetComponent<T>();
        if (!component)
            Engine::Log::Error(GetObject().Path() + ": pool's poolObject '" + poolObject.path +
                               "' has no component of the pool's type");
        return component;
    }

    T* PopLive() {
        while (!_pool.empty()) {
            Engine::Ref<T> top = _pool.back();
            _pool.pop_back();
            if (top && !top->IsDestroyRequested() && !top->GetObject().IsDestroyRequested()) return top.Get();
        }
        return nullptr;
    }

    std::vector<Engine::Ref<T>> _pool;
};

} // namespace Game
