// PoolBase<Item>: what the object pools share. A pool keeps clones of a template for reuse, so
// short-lived visuals do not create and destroy scene objects during play: it pre-fills
// `poolSize` parked clones under `poolParent` when created, hands them out last in first out,
// makes a new clone whenever it runs dry, and never destroys anything. Nothing bounds its size.
//
// Item is the clone itself (SceneObject) or a component on the clone's root. A clone made
// because the pool ran dry is returned as made (its template's scale and state) and joins the
// pool only when it is given back; taking from the pool with a parent also sets its scale.
// Parking switches a clone off by default; a pool may park differently (effects stop instead).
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
#include <type_traits>
#include <vector>

namespace Game {

template <class Item>
class PoolBase : public Engine::Component {
public:
    // Both kinds pre-fill and both grow on demand.
    enum class PoolType { Dynamic = 0, Static = 1 };
    TR_NESTED_ENUM(PoolType, {"Dynamic", 0}, {"Static", 1})

    PoolType poolType = PoolType::Dynamic;
    int32_t poolSize = 0;
    // What is cloned.
    Engine::AssetRef<Engine::Template> poolObject;
    // Parent of the clones held by the pool; the pool's own object when not set.
    Engine::Ref<Engine::SceneObject> poolParent;
    // The template's local scale, noted when the pool is created.
    Engine::Vec3 scale{1.0f};

    void OnCreate() override {
        _pool.clear();
        if (poolObject && poolObject->Root()) scale = poolObject->Root()->LocalScale();
        for (int32_t i = 0; i < poolSize; ++i) {
            Item* item = MakeInstance();
            if (!item) break;
            Park(*item);
            _pool.emplace_back(item);
        }
    }

    // Null (with one error line) only when the pool has nothing it can clone.
    Item* GetObjectFromPool() {
        Item* item = PopLive();
        if (!item) return MakeInstance();
        ObjectOf(*item).SetLocalScale(scale);
        Unpark(*item);
        return item;
    }

    // As above, then re-parented to `parent` keeping its world position; a new clone also gets
    // the noted scale.
    Item* GetObjectFromPool(Engine::SceneObject& parent) {
        Item* item = PopLive();
        if (!item) {
            item = MakeInstance();
            if (!item) return nullptr;
        } else {
            Unpark(*item);
        }
        ObjectOf(*item).SetLocalScale(scale);
        ObjectOf(*item).SetParent(&parent, true);
        return item;
    }

    // As GetObjectFromPool(), and given back by itself after `resendTime` seconds of real time.
    Item* GetObjectFromPool(float resendTime) {
        Item* item = GetObjectFromPool();
        if (!item) return nullptr;
        Engine::Ref<Item> lent(item);
        Engine::Ref<PoolBase> self(this);
        Engine::Tween::DelayedCall(
            resendTime,
            [self, lent] {
                if (self && lent) self->SendToPool(*lent, false);
            },
            true)
            .SetTarget(*this);
        return item;
    }

    // Parks `item` and keeps it under `poolParent` (keeping its world position). The flag
    // changes nothing. An item already in the pool is not pushed again, so it can never be
    // handed out twice.
    void SendToPool(Item& item, bool /*resetTransform*/) {
        Park(item);
        Engine::Ref<Item> ref(item);
        if (std::find(_pool.begin(), _pool.end(), ref) == _pool.end()) _pool.push_back(ref);
        ObjectOf(item).SetParent(&Parent(), true);
    }

    // Clones held, ready to hand out.
    int32_t Count() const { return static_cast<int32_t>(_pool.size()); }

protected:
    virtual void Park(Item& item) { ObjectOf(item).SetActive(false); }
    virtual void Unpark(Item& item) { ObjectOf(item).SetActive(true); }

    template <class Pool>
    static void ReflectFields(Engine::TypeBuilder<Pool>& t) {
        t.Field("poolType", &Pool::poolType)
            .Field("poolSize", &Pool::poolSize)
            .Field("poolObject", &Pool::poolObject)
            .Field("poolParent", &Pool::poolParent)
            .Field("scale", &Pool::scale, Engine::NotSaved);
    }

    static Engine::SceneObject& ObjectOf(Item& item) {
        if constexpr (std::is_same_v<Item, Engine::SceneObject>)
            return item;
        else
            return item.GetObject();
    }

private:
    Engine::SceneObject& Parent() { return poolParent ? *poolParent : GetObject(); }

    std::string Name() const { return GetTypeInfo() ? GetTypeInfo()->name : std::string("pool"); }

    Item* MakeInstance() {
        if (!poolObject || !poolObject->Root()) {
            Engine::Log::Error(GetObject().Path() + ": " + Name() +
                               ".poolObject is missing; nothing to clone");
            return nullptr;
        }
        Engine::Ref<Engine::SceneObject> clone = GetScene().Instantiate(*poolObject, &Parent());
        if (!clone) return nullptr;
        if constexpr (std::is_same_v<Item, Engine::SceneObject>) {
            return clone.Get();
        } else {
            Item* item = clone->template GetComponent<Item>();
            if (!item)
                Engine::Log::Error(GetObject().Path() + ": " + Name() + ".poolObject '" + poolObject.path +
                                   "' has no component of the pool's type on its root");
            return item;
        }
    }

    // Pops the top item that still exists; null when none is left. An item destroyed with a
    // parent it was lent to is simply forgotten.
    Item* PopLive() {
        while (!_pool.empty()) {
            Engine::Ref<Item> top = _pool.back();
            _pool.pop_back();
            if (top && !top->IsDestroyRequested() && !ObjectOf(*top).IsDestroyRequested()) return top.Get();
        }
        return nullptr;
    }

    std::vector<Engine::Ref<Item>> _pool;
};

} // namespace Game
