// Component: a behaviour attached to a scene object, driven by the scene's lifecycle steps.
//
// Lifecycle (see docs/architecture.md for the frame order):
//   OnCreate     once, when the object is first active in the hierarchy (inside the clone or
//                load call for objects that are active then), in execution order
//   OnEnable     after OnCreate, and each time the component becomes enabled and active
//   OnStart      once, before the first OnUpdate; waits while the object is inactive
//   OnUpdate     every frame while enabled and active
//   OnLateUpdate every frame after all OnUpdate steps and the timed work
//   OnDisable    each time the component stops being enabled and active
//   OnTriggerEnter / OnTriggerExit  trigger contacts reported by the physics module
//   OnDestroy    once, at the end of the frame in which destruction was requested (only for
//                components whose OnCreate ran)
#pragma once

#include "platform/core/Ref.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace Engine {

class SceneObject;
class Scene;
class Collider;
struct TypeInfo;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& GetObject() const { return *_object; }
    Scene& GetScene() const;
    bool HasScene() const;

    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, created and its object active in the hierarchy.
    bool IsActiveAndEnabled() const { return _enableCalled; }
    bool HasStarted() const { return _started; }
    bool IsCreated() const { return _created; }

    // Order of OnCreate and OnStart across the scene: lower runs first (-1000, -500, 0, 50, 100).
    virtual int ExecutionOrder() const { return 0; }

    // The reflected type of this component (registered with TR_COMPONENT).
    const TypeInfo* GetTypeInfo() const;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Called by the physics module; `other` is the collider on the other side.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}

    // Sequence number in the scene, for deterministic ordering.
    uint64_t SequenceId() const { return _sequenceId; }

    // Which per-frame steps a type has (bits: 1 OnUpdate, 2 OnLateUpdate). The scene's frame
    // skips components without them instead of calling empty steps; a component made without
    // its type known keeps both, so nothing is ever skipped that could do work.
    enum FrameHook : uint8_t { HookUpdate = 1, HookLateUpdate = 2, AllHooks = 3 };
    template <class T>
    static constexpr uint8_t FrameHooksOf() {
        uint8_t hooks = 0;
        if constexpr (!requires { &T::OnUpdate; })
            hooks |= HookUpdate;
        else if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>)
            hooks |= HookUpdate;
        if constexpr (!requires { &T::OnLateUpdate; })
            hooks |= HookLateUpdate;
        else if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>)
            hooks |= HookLateUpdate;
        return hooks;
    }
    uint8_t FrameHooks() const { return _frameHooks; }
    void SetFrameHooks(uint8_t hooks) { _frameHooks = hooks; }

protected:
    // Puts one of the type's frame steps to sleep while the component has nothing to do (the
    // frame's loops then pass it over without a visit), or wakes it; it sleeps and wakes at once,
    // also inside a frame step.
    void SetFrameStepAsleep(FrameHook hook, bool asleep);

private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* _object = nullptr;
    bool _enabled = true;
    bool _created = false;
    bool _enableCalled = false;
    bool _started = false;
    bool _startQueued = false;
    uint64_t _sequenceId = 0;
    int _sceneIndex = -1;
    uint8_t _frameHooks = AllHooks;
    uint8_t _sleepingHooks = 0;
};

} // namespace Engine
