// IStackable: a cup as the stack, gates, obstacles and the finish see it. Every operation except
// OnStacked and OnUnstacked takes the cup out of its stack by itself.
// StackableRef: a handle to an IStackable that reads empty once the component behind it is gone.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

#include <cstdint>

namespace Game {

// Anything with a transform (the object it sits on).
class IComponent {
public:
    virtual ~IComponent() = default;
    virtual Engine::SceneObject& Transform() const = 0;
    // The component behind the interface; its lifetime is the interface's lifetime.
    virtual Engine::Component& AsComponent() = 0;
};

class IStackable : public IComponent {
public:
    // The cup has joined a stack (or the stack's scale wave reached it).
    virtual void OnStacked() = 0;
    // Knocked off by a cutter; the stack removes it itself.
    virtual void OnUnstacked() = 0;
    // Drops off the track.
    virtual void OnUnstackedWithGravity() = 0;
    // Vanishes.
    virtual void OnUnstackedAndDestroy() = 0;
    // A hand obstacle takes the cup into `parent`.
    virtual void OnUnstackedWithHand(Engine::SceneObject& parent) = 0;
    // A finish hand takes the cup into `parent`.
    virtual void OnUnstackedWithFinishHand(Engine::SceneObject& parent) = 0;
    // The cup is put onto a spot of the finish platform.
    virtual void OnUnstackedWithFinishPlatform(Engine::SceneObject& parent) = 0;
    // A sell obstacle takes the cup.
    virtual void OnUnstackedWithSellObstacle() = 0;
    // The cup's current money value.
    virtual int32_t OnGetMoney() const = 0;
};

// Held in lists that outlive single frames (the stack, the scale wave's snapshot): the pointer is
// only handed out while the component behind it is alive.
class StackableRef {
public:
    StackableRef() = default;
    StackableRef(IStackable* stackable) : _stackable(stackable) {
        if (stackable) _life = Engine::Ref<Engine::Component>(&stackable->AsComponent());
    }
    StackableRef(IStackable& stackable) : StackableRef(&stackable) {}

    IStackable* Get() const { return _life ? _stackable : nullptr; }
    IStackable* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Same cup; a destroyed cup compares by the address it had.
    bool Is(const IStackable* other) const { return _stackable == other; }

private:
    IStackable* _stackable = nullptr;
    Engine::Ref<Engine::Component> _life;
};

} // namespace Game
