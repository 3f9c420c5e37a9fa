/*
 * Owns a tree of objects and drives their components through create, enable, start, per-frame
 * steps, disable and destroy. Components are registered in a flat list with a parallel byte per
 * slot that tells the frame loop which steps to call; both lists must keep the same length and
 * order. New and cloned objects are registered first and get their create and enable steps at once
 * if active, while start steps wait in a queue for the next start phase. Destroy only marks and
 * queues; the memory goes in the flush near the end of RunFrame, which also closes the gaps in the
 * lists.
 */
#include "platform/core/Scene.h"

#include "platform/core/FrameStats.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Template.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Engine {

namespace {
// Not an owner. The newest scene takes it on construction, and RunFrame sets it again, so with
// several scenes it follows the one being run.
Scene* g_current = nullptr;

// The sort is stable, so components of equal order keep the sequence they were collected in.
void SortByExecutionOrder(std::vector<Component*>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](Component* a, Component* b) { return a->ExecutionOrder() < b->ExecutionOrder(); });
}
} // namespace

Scene* Scene::Current() {
    return g_current;
}
void Scene::SetCurrent(Scene* scene) {
    g_current = scene;
}

Scene::Scene() {
    g_current = this;
}

Scene::~Scene() {
    // Teardown runs the disable and destroy steps, so components that save on destroy do.
    while (!_roots.empty())
        DestroyImmediate(*_roots.back());
    // Modules must outlive the objects, since Disable calls each of them for every component torn
    // down above. The list of raw pointers is emptied before the owners are.
    _modulesByOrder.clear();
    _modules.clear();
    if (g_current == this) g_current = nullptr;
}

// ---------------------------------------------------------------- modules

void Scene::AddModule(std::type_index key, std::unique_ptr<SceneModule> module) {
    // Taken before the push, so the size is the index the new module is about to get. That index
    // refers to _modules, which is not sorted; only the raw pointer list follows Order.
    _moduleIndex[key] = _modules.size();
    SceneModule* raw = module.get();
    _modules.push_back(std::move(module));
    _modulesByOrder.push_back(raw);
    std::stable_sort(_modulesByOrder.begin(), _modulesByOrder.end(),
                     [](SceneModule* a, SceneModule* b) { return a->Order() < b->Order(); });
}

// ---------------------------------------------------------------- objects

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(std::move(name));
    SceneObject& ref = *object;
    ref._scene = this;
    ref._parent = parent;
    (parent ? parent->_children : _roots).push_back(std::move(object));
    ref._activeInHierarchy = !parent || parent->ActiveInHierarchy();
    return ref;
}

// Registers a whole subtree, parents before children, without running any step. Active components
// are gathered for the caller, which passes them to CreateAndEnable once everything is registered,
// so a created step can already reach the rest of the tree.
void Scene::Adopt(SceneObject& object, bool parentActive, std::vector<Component*>& active) {
    object._scene = this;
    // An object is active only if it and all its ancestors are; the result is handed down as the
    // children's parentActive.
    object._activeInHierarchy = object._activeSelf && parentActive;
    object._worldDirty = false;
    object.MarkTransformDirty();
    for (auto& c : object._components) {
        c->_object = &object;
        c->_sequenceId = _nextSequence++;
        c->_sceneIndex = static_cast<int>(_components.size());
        _components.push_back(c.get());
        _hooks.push_back(SlotOf(*c));
        if (object._activeInHierarchy) active.push_back(c.get());
    }
    for (auto& child : object._children)
        Adopt(*child, object._activeInHierarchy, active);
}

// The clone is linked to its parent and adopted first, because activity depends on the parent.
// Without both position and rotation it keeps the pose it was cloned with.
Ref<SceneObject> Scene::Place(std::unique_ptr<SceneObject> clone, SceneObject* parent, const Vec3* position,
                              const Quat* rotation) {
    SceneObject& ref = *clone;
    ref._parent = parent;
    (parent ? parent->_children : _roots).push_back(std::move(clone));
    std::vector<Component*> active;
    Adopt(ref, !parent || parent->ActiveInHierarchy(), active);
    // The pose is set before the created steps run, so they see where the clone stands.
    if (position && rotation) ref.SetPose(*position, *rotation);
    CreateAndEnable(active);
    return Ref<SceneObject>(ref);
}

Ref<SceneObject> Scene::Instantiate(const SceneObject& source, SceneObject* parent) {
    return Place(CloneTree(source), parent, nullptr, nullptr);
}

// Only the first root of the template is cloned; AddTemplateRoots brings in all of them.
Ref<SceneObject> Scene::Instantiate(const Template& source, SceneObject* parent) {
    if (source.Roots().empty()) {
        Log::Error("Instantiate: template '" + source.Path() + "' has no object");
        return {};
    }
    return Place(CloneTree(*source.Roots().front()), parent, nullptr, nullptr);
}

Ref<SceneObject> Scene::Instantiate(const Template& source, Vec3 position, Quat rotation,
                                    SceneObject* parent) {
    if (source.Roots().empty()) {
        Log::Error("Instantiate: template '" + source.Path() + "' has no object");
        return {};
    }
    return Place(CloneTree(*source.Roots().front()), parent, &position, &rotation);
}

std::vector<Ref<SceneObject>> Scene::AddTemplateRoots(const Template& source) {
    // All roots are cloned together (references between them hold) and adopted before any
    // created step runs, so the steps of the whole file run in execution order.
    std::vector<const SceneObject*> sources;
    for (auto& root : source.Roots())
        sources.push_back(root.get());
    std::vector<std::unique_ptr<SceneObject>> clones = CloneTrees(sources);
    std::vector<Ref<SceneObject>> result;
    std::vector<Component*> active;
    for (auto& clone : clones) {
        SceneObject& ref = *clone;
        _roots.push_back(std::move(clone));
        Adopt(ref, true, active);
        result.emplace_back(ref);
    }
    CreateAndEnable(active);
    return result;
}

// Objects waiting to be freed are skipped, so a replacement with the same name is found in the
// same frame.
SceneObject* Scene::FindRoot(std::string_view name) const {
    for (auto& r : _roots)
        if (r->Name() == name && !r->IsDestroyRequested()) return r.get();
    return nullptr;
}

// The first part names a root and the rest is searched below it: "Stage/Door/Handle" finds root
// "Stage", then asks it for "Door/Handle". Without a slash the whole path is the root name.
SceneObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    SceneObject* root = FindRoot(path.substr(0, slash));
    if (!root || slash == std::string_view::npos) return root;
    return root->Find(path.substr(slash + 1));
}

// ---------------------------------------------------------------- lifecycle

void Scene::OnComponentAdded(Component& c) {
    // The component's _object must already be set. Under an inactive object it is only registered
    // here; its created step waits until it is passed to CreateAndEnable on activation.
    c._sequenceId = _nextSequence++;
    c._sceneIndex = static_cast<int>(_components.size());
    _components.push_back(&c);
    _hooks.push_back(SlotOf(c));
    if (c._object->ActiveInHierarchy()) {
        std::vector<Component*> one{&c};
        CreateAndEnable(one);
    }
}

// Each component gets OnCreate and then OnEnable before the next one is looked at, so a component
// with a lower order is fully enabled when a later one is created. Inactive components are skipped
// and keep _created false for a later call.
void Scene::CreateAndEnable(std::vector<Component*>& components) {
    SortByExecutionOrder(components);
    // A created step may deactivate or destroy later entries: each is checked just before.
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i];
        if (c->_destroyRequested || !c->_object->ActiveInHierarchy()) continue;
        if (!c->_created) {
            // Set before the call, so activation changes made inside OnCreate cannot run it a
            // second time.
            c->_created = true;
            c->OnCreate();
        }
        // Everything is tested again because OnCreate may have changed it. If it calls
        // SetEnabled(true) on a component that was disabled, for instance, SetEnabled has already
        // run Enable and _enableCalled stops a second OnEnable.
        if (c->_enabled && !c->_enableCalled && !c->_destroyRequested && c->_object->ActiveInHierarchy())
            Enable(*c);
    }
}

// The byte combines the steps a component has, minus the sleeping ones, with a bit for "started,
// enabled and not being destroyed". Any change to those flags must be followed by RefreshSlot, or
// EachRunning works from a stale byte.
uint8_t Scene::SlotOf(const Component& c) {
    const bool runs = c._started && c._enableCalled && !c._destroyRequested;
    return static_cast<uint8_t>((c._frameHooks & ~c._sleepingHooks) | (runs ? SlotRuns : 0));
}

void Scene::RefreshSlot(const Component& c) {
    const auto index = static_cast<size_t>(c._sceneIndex);
    // The slot must still point back to this component; one that is not registered, with index -1,
    // is ignored.
    if (c._sceneIndex >= 0 && index < _components.size() && _components[index] == &c)
        _hooks[index] = SlotOf(c);
}

void Scene::Enable(Component& c) {
    c._object->StructureChangedHere();
    // The flag and slot are updated before OnEnable, so a SetEnabled(false) inside it finds the
    // component enabled and runs Disable.
    c._enableCalled = true;
    RefreshSlot(c);
    c.OnEnable();
    if (!c._started) QueueStart(c);
}

// The slot is cleared before OnDisable, so frame steps stop at once, even for a slot later in the
// current EachRunning pass. Modules hear of it after the component's own step.
void Scene::Disable(Component& c) {
    c._object->StructureChangedHere();
    c._enableCalled = false;
    RefreshSlot(c);
    c.OnDisable();
    for (SceneModule* m : _modulesByOrder)
        m->OnComponentDisabled(c);
}

// The flag keeps a component that is toggled several times before the start phase to one queue
// entry.
void Scene::QueueStart(Component& c) {
    if (c._startQueued || c._started) return;
    c._startQueued = true;
    _pendingStart.emplace_back(c);
}

// Components going inactive are disabled before the others are created and enabled.
void Scene::ApplyActivation(std::vector<Component*>& activated, std::vector<Component*>& deactivated) {
    for (Component* c : deactivated)
        if (c->_enableCalled) Disable(*c);
    if (!activated.empty()) CreateAndEnable(activated);
}

void Scene::RunPendingStarts() {
    // OnStart may create components whose own OnStart then runs in this same phase.
    while (!_pendingStart.empty()) {
        std::vector<Ref<Component>> batch;
        // Swapping empties the queue, so starts queued by an OnStart go to the next pass of the
        // loop and do not grow the vector being walked.
        batch.swap(_pendingStart);
        std::stable_sort(batch.begin(), batch.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
            Component* x = a.Get();
            Component* y = b.Get();
            // A component freed while queued leaves an empty reference; it sorts as order 0 and is
            // skipped below.
            int ox = x ? x->ExecutionOrder() : 0;
            int oy = y ? y->ExecutionOrder() : 0;
            return ox < oy;
        });
        for (auto& ref : batch) {
            Component* c = ref.Get();
            if (!c) continue;
            c->_startQueued = false;
            // Inactive or disabled ones drop out; enabling queues them again.
            if (c->_started || c->_destroyRequested || !c->_enableCalled) continue;
            c->_started = true;
            // The slot now counts as running, so a component started here gets its first OnUpdate
            // later in the same frame.
            RefreshSlot(*c);
            c->OnStart();
        }
    }
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    // The wish is stored even when no step can run yet: CreateAndEnable reads it when the
    // component is created or its object becomes active.
    _enabled = enabled;
    if (!_object || !_object->GetScene() || !_created || _destroyRequested) return;
    if (!_object->ActiveInHierarchy()) return;
    if (enabled && !_enableCalled)
        _object->GetScene()->Enable(*this);
    else if (!enabled && _enableCalled)
        _object->GetScene()->Disable(*this);
}

// Needs an object that is in a scene; ask HasScene first when that is not certain.
Scene& Component::GetScene() const {
    return *_object->GetScene();
}
// Turns one step off or on without disabling the component, so no OnEnable or OnDisable runs. The
// hook is masked out of the slot byte, and EachRunning then passes over it.
void Component::SetFrameStepAsleep(FrameHook hook, bool asleep) {
    uint8_t sleeping = asleep ? (_sleepingHooks | hook) : (_sleepingHooks & ~hook);
    if (sleeping == _sleepingHooks) return;
    _sleepingHooks = sleeping;
    if (_object && _object->GetScene()) _object->GetScene()->RefreshSlot(*this);
}
bool Component::HasScene() const {
    return _object && _object->GetScene();
}

// ---------------------------------------------------------------- destruction

void Scene::MarkDestroyRequested(SceneObject& o) {
    // The whole subtree is marked at once, so its frame steps stop and FindRoot no longer returns
    // it, though the memory stays until the objects are freed.
    o._destroyRequested = true;
    for (auto& c : o.Components()) {
        static_cast<Object&>(*c)._destroyRequested = true;
        if (o._scene) o._scene->RefreshSlot(*c);
    }
    o.ComponentsChanged();
    for (auto& child : o.Children())
        MarkDestroyRequested(*child);
}

void Scene::Destroy(SceneObject& object) {
    if (object._destroyRequested) return;
    MarkDestroyRequested(object);
    // Only the top object is queued, as its children are freed with it. A later Destroy on one of
    // those children finds the mark and returns.
    _destroyObjects.emplace_back(object);
}

void Scene::Destroy(Component& component) {
    if (component._destroyRequested) return;
    component._destroyRequested = true;
    RefreshSlot(component);
    if (component._object) component._object->ComponentsChanged();
    _destroyComponents.emplace_back(component);
}

// Only collects the components of the subtree, parents first; nothing is destroyed here.
void Scene::DestroyTree(SceneObject& object, std::vector<Component*>& components) {
    for (auto& c : object._components)
        components.push_back(c.get());
    for (auto& child : object._children)
        DestroyTree(*child, components);
}

void Scene::Unregister(Component& c) {
    if (c._sceneIndex >= 0 && c._sceneIndex < static_cast<int>(_components.size()) &&
        _components[c._sceneIndex] == &c) {
        // The slot is emptied, not erased: erasing would shift the later components away from
        // their _sceneIndex and upset a running EachRunning. FlushDestroyed closes the gaps.
        _components[c._sceneIndex] = nullptr;
        _hooks[c._sceneIndex] = 0;
        ++_freeComponentSlots;
    }
    c._sceneIndex = -1;
}

// Works in full passes over the subtree: all components are disabled, then all get OnDestroy, then
// all are unregistered, and only then is memory freed. An OnDestroy can therefore still reach its
// sibling components and child objects. Components never created get no OnDestroy.
void Scene::DestroyImmediate(SceneObject& object) {
    MarkDestroyRequested(object);
    std::vector<Component*> components;
    DestroyTree(object, components);
    for (Component* c : components)
        if (c->_enableCalled) Disable(*c);
    for (Component* c : components)
        if (c->_created) c->OnDestroy();
    for (Component* c : components)
        Unregister(*c);
    // Detach and free; the destructors clear every handle's token.
    std::unique_ptr<SceneObject> owned;
    auto& list = object.OwnerList();
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &object; });
    if (it != list.end()) {
        // Ownership moves to the local pointer, so the object is out of its list but still alive
        // for the call below; it is freed when the function returns.
        owned = std::move(*it);
        list.erase(it);
        object.StructureChangedHere(); // its parent's tree, which it just left
    }
}

void Scene::FlushDestroyed() {
    // OnDestroy may request more destruction; loop until nothing is left.
    while (!_destroyObjects.empty() || !_destroyComponents.empty()) {
        std::vector<Ref<Component>> components;
        components.swap(_destroyComponents);
        for (auto& ref : components) {
            Component* c = ref.Get();
            // The reference is empty if the component was already freed, for example along with
            // its object.
            if (!c) continue;
            if (c->_enableCalled) Disable(*c);
            if (c->_created) c->OnDestroy();
            Unregister(*c);
            auto& list = c->_object->_components;
            auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
            if (it != list.end()) {
                // Held until the end of this block, because the next lines still reach the object
                // through c.
                std::unique_ptr<Component> owned = std::move(*it);
                list.erase(it);
                c->_object->ComponentsChanged();
            }
        }
        std::vector<Ref<SceneObject>> objects;
        objects.swap(_destroyObjects);
        for (auto& ref : objects)
            if (SceneObject* o = ref.Get()) DestroyImmediate(*o);
    }
    if (_freeComponentSlots > 0) {
        // Removes the gaps and renumbers: A, null, B becomes A, B, and B's index goes from 2 to 1.
        // The bytes are rebuilt in the same pass to stay aligned with the components.
        std::erase(_components, nullptr);
        _hooks.resize(_components.size());
        for (size_t i = 0; i < _components.size(); ++i) {
            _components[i]->_sceneIndex = static_cast<int>(i);
            _hooks[i] = SlotOf(*_components[i]);
        }
        _freeComponentSlots = 0;
    }
}

// ---------------------------------------------------------------- frame

void Scene::EachRunning(uint8_t hook, void (Component::*step)()) {
    // The byte per slot spares a visit to every component that has no such step or does not run.
    // Most slots have neither bit, so eight at a time are passed over with one test: in each byte
    // of the word, the shift lays the runs bit on the hook's bit (what it lays on the others is
    // masked away).
    const int bit = std::countr_zero(hook);
    // One bit per byte at the hook's position; the hook must be a single bit. For bit 0 the shift
    // is 7: a byte 0x81 moves its top bit onto bit 0, where the hook bit is also set, and the
    // group is visited. With 0x80 or 0x01 in all eight bytes the test gives 0 and the group is
    // skipped.
    const uint64_t hookBits = 0x0101010101010101ull << bit;
    const int toHook = 7 - bit;
    const uint8_t wanted = hook | SlotRuns;
    const size_t n = _components.size(); // components added by a step wait for the next frame
    for (size_t i = 0; i < n;) {
        if (i + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, _hooks.data() + i, sizeof word);
            if ((word & (word >> toHook) & hookBits) == 0) {
                i += 8;
                continue;
            }
        }
        // Slot by slot to the end of the group: a step may change the slots after it.
        for (const size_t end = std::min(n, i + 8); i < end; ++i) {
            if ((_hooks[i] & wanted) != wanted) continue;
            Component* c = _components[i];
            // The byte only narrows the search; the component's own flags decide, and an emptied
            // slot is null.
            if (c && c->_started && c->_enableCalled && !c->_destroyRequested) (c->*step)();
        }
    }
}

// Runs one frame in a fixed order. Starts come before Update so new components update in their
// first frame, and destruction comes after the component steps, so no slot is compacted while they
// run. Layout is last and sees the tree without the destroyed objects.
void Scene::RunFrame(float realDelta) {
    g_current = this;
    if (realDelta < 0) realDelta = 0;
    // A long stall is cut to the maximum: with a maximum of 0.1, a delta of 0.5 counts as 0.1, and
    // a timeScale of 2 then makes deltaTime 0.2. A negative scale counts as 0, so time does not
    // run backwards.
    _time.unscaledDeltaTime = std::min(realDelta, _time.maximumDeltaTime);
    _time.deltaTime = _time.unscaledDeltaTime * std::max(0.0f, _time.timeScale);
    _time.time += _time.deltaTime;
    _time.realtimeSinceStartup += _time.unscaledDeltaTime;
    _time.frameCount += 1;

    // A phase may create a module (a contact handler starting the first tween): each phase walks
    // a copy of the list, so the new module joins from the next phase on.
    auto eachModule = [this](void (SceneModule::*phase)()) {
        _phaseModules.assign(_modulesByOrder.begin(), _modulesByOrder.end());
        for (size_t i = 0; i < _phaseModules.size(); ++i)
            (_phaseModules[i]->*phase)();
    };
    using Phase = FrameStats::Phase;
    {
        PhaseTimer t(Phase::Input);
        eachModule(&SceneModule::OnInput);
    }
    {
        PhaseTimer t(Phase::Starts);
        RunPendingStarts();
    }
    {
        PhaseTimer t(Phase::Contacts);
        eachModule(&SceneModule::OnContacts);
    }
    {
        PhaseTimer t(Phase::Update);
        EachRunning(Component::HookUpdate, &Component::OnUpdate);
    }
    {
        PhaseTimer t(Phase::Timed);
        eachModule(&SceneModule::OnTimed);
    }
    {
        PhaseTimer t(Phase::LateUpdate);
        EachRunning(Component::HookLateUpdate, &Component::OnLateUpdate);
    }
    {
        PhaseTimer t(Phase::EndOfFrame);
        eachModule(&SceneModule::OnEndOfFrame);
    }
    {
        PhaseTimer t(Phase::Destroy);
        FlushDestroyed();
    }
    PhaseTimer t(Phase::Layout);
    eachModule(&SceneModule::OnLayout);
}

} // namespace Engine
