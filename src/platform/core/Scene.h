// Scene: owns every live object, runs the lifecycle steps and one frame of the main loop.
//
// Frame order (RunFrame):
//   1. modules: Input (pointer dispatch to widgets)
//   2. pending first-frame steps (OnStart), in execution order
//   3. modules: Contacts (trigger contacts of the poses the previous frame left)
//   4. OnUpdate of every started, enabled and active component
//   5. modules: Timed (tweens, delayed calls, routines)
//   6. OnLateUpdate (the camera blender runs here)
//   7. modules: EndOfFrame (end-of-frame waits of routines)
//   8. deferred destruction
//   9. modules: Layout (UI layout)
// Rendering happens outside, after RunFrame. Anything created in frame N (a tween, a delayed
// call of 0 seconds, a routine) first advances in frame N+1: modules stamp new work with the
// frame count and skip it in the frame it was made.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Engine {

class Template;

// A scene-wide service with hooks in the frame (tweens, physics, UI...). Created on first use.
class SceneModule {
public:
    virtual ~SceneModule() = default;
    virtual void OnInput() {}
    virtual void OnContacts() {}
    virtual void OnTimed() {}
    virtual void OnEndOfFrame() {}
    virtual void OnLayout() {}
    // A component stopped being active and enabled (routines end here).
    virtual void OnComponentDisabled(Component&) {}
    // Lower runs first within a phase.
    virtual int Order() const { return 0; }
};

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene that was created last and is still alive (what the game runs in).
    static Scene* Current();
    static void SetCurrent(Scene* scene);

    // --- objects
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    // Clones a template's first root (or every root, for a scene file) into the scene.
    // Created and enabled steps of the clone's active components run inside the call.
    Ref<SceneObject> Instantiate(const Template& source, SceneObject* parent = nullptr);
    Ref<SceneObject> Instantiate(const Template& source, Vec3 position, Quat rotation,
                                 SceneObject* parent = nullptr);
    // Clones a live or template object tree.
    Ref<SceneObject> Instantiate(const SceneObject& source, SceneObject* parent = nullptr);
    // Adds every root of a scene file (additive load). Returns the new roots.
    std::vector<Ref<SceneObject>> AddTemplateRoots(const Template& source);

    // Deferred: runs OnDisable/OnDestroy and frees at the end of the frame; children too.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    // Destroys now (tests and teardown); avoid inside lifecycle steps.
    void DestroyImmediate(SceneObject& object);

    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return _roots; }
    SceneObject* FindRoot(std::string_view name) const;
    // "Root/Child/..." from the scene's roots.
    SceneObject* Find(std::string_view path) const;
    template <class T>
    T* FindComponent(bool includeInactive = false) const {
        for (auto& r : _roots)
            if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& r : _roots)
            r->GetComponentsInChildren(out, includeInactive);
        return out;
    }

    // --- frame
    // Advances the clocks by `realDelta` seconds and runs one frame.
    void RunFrame(float realDelta);
    Time& GetTime() { return _time; }
    const Time& GetTime() const { return _time; }
    int64_t FrameCount() const { return _time.frameCount; }
    // False when nothing draws this scene's frames (a headless run that counts no draws): what
    // only shows on screen may then skip its per-frame work. The host says; true until it does.
    bool FramesDrawn() const { return _framesDrawn; }
    void SetFramesDrawn(bool drawn) { _framesDrawn = drawn; }

    // --- modules
    template <class T>
    T& GetModule() {
        auto key = std::type_index(typeid(T));
        auto it = _moduleIndex.find(key);
        if (it != _moduleIndex.end()) return static_cast<T&>(*_modules[it->second]);
        auto module = std::make_unique<T>(*this);
        T& ref = *module;
        AddModule(key, std::move(module));
        return ref;
    }
    template <class T>
    T* FindModule() const {
        auto it = _moduleIndex.find(std::type_index(typeid(T)));
        return it == _moduleIndex.end() ? nullptr : static_cast<T*>(_modules[it->second].get());
    }

    // Components that are registered (for benchmarks and tools).
    size_t ComponentCount() const { return _components.size() - _freeComponentSlots; }

private:
    // Marks an object, its components and its children (Object grants Scene the flag).
    static void MarkDestroyRequested(SceneObject& o);
    friend class SceneObject;
    friend class Component;

    void AddModule(std::type_index key, std::unique_ptr<SceneModule> module);
    void Adopt(SceneObject& object, bool parentActive, std::vector<Component*>& active);
    Ref<SceneObject> Place(std::unique_ptr<SceneObject> clone, SceneObject* parent, const Vec3* position,
                           const Quat* rotation);
    void OnComponentAdded(Component& c);
    void ApplyActivation(std::vector<Component*>& activated, std::vector<Component*>& deactivated);
    void CreateAndEnable(std::vector<Component*>& components);
    void Enable(Component& c);
    void Disable(Component& c);
    void QueueStart(Component& c);
    void RunPendingStarts();
    void FlushDestroyed();
    void DestroyTree(SceneObject& object, std::vector<Component*>& components);
    void ForgetTree(SceneObject& object);
    void Unregister(Component& c);

    std::vector<std::unique_ptr<SceneObject>> _roots;
    std::vector<Component*> _components; // registered, by index; null slots are free
    // Per slot: the component's frame hooks, with SlotRuns while it is started, enabled and not
    // being destroyed (0 for a free slot). The frame's loops read these bytes and touch only the
    // components that run.
    std::vector<uint8_t> _hooks;
    static constexpr uint8_t SlotRuns = 0x80;
    static uint8_t SlotOf(const Component& c);
    void RefreshSlot(const Component& c);
    // Runs a frame step (OnUpdate, OnLateUpdate) of every component whose slot has its hook and
    // runs, in slot order.
    void EachRunning(uint8_t hook, void (Component::*step)());
    size_t _freeComponentSlots = 0;
    std::vector<Ref<Component>> _pendingStart;
    std::vector<Ref<SceneObject>> _destroyObjects;
    std::vector<Ref<Component>> _destroyComponents;
    uint64_t _nextSequence = 1;
    Time _time;
    bool _framesDrawn = true;

    std::vector<std::unique_ptr<SceneModule>> _modules;
    std::vector<SceneModule*> _modulesByOrder;
    std::vector<SceneModule*> _phaseModules; // the list one frame phase walks (capacity reused)
    std::unordered_map<std::type_index, size_t> _moduleIndex;
};

} // namespace Engine
