// SceneObject: a named node of the scene tree with an active flag, a layer, a transform and
// components. A parent owns its children and its components; the scene owns the roots.
// Objects in a template (not in a scene) have no lifecycle: their components are never created.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace Engine {

class Scene;

class SceneObject : public Object {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject() override;

    // --- identity
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    int Layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }
    Scene* GetScene() const { return _scene; }

    // --- activity
    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    // --- hierarchy
    SceneObject* Parent() const { return _parent; }
    SceneObject& Root();
    int ChildCount() const { return static_cast<int>(_children.size()); }
    SceneObject& Child(int index) const { return *_children[index]; }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return _children; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // Re-parents (nullptr: to the scene root). keepWorldPose keeps the world position, rotation
    // and scale; otherwise the local values are kept.
    void SetParent(SceneObject* parent, bool keepWorldPose = true);
    bool IsChildOf(const SceneObject& ancestor) const;
    // Appends a child to an object that is not in a scene (template building and cloning).
    void AdoptChild(std::unique_ptr<SceneObject> child);
    // Child by path of names separated by '/', e.g. "Body/Hand"; nullptr when missing.
    SceneObject* Find(std::string_view path) const;
    // Path of names from the root down to this object.
    std::string Path() const;

    // --- transform (local)
    Vec3 LocalPosition() const { return _localPosition; }
    Quat LocalRotation() const { return _localRotation; }
    Vec3 LocalScale() const { return _localScale; }
    Vec3 LocalEulerAngles() const { return QuatToEuler(_localRotation); }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(EulerToQuat(degrees)); }
    void SetLocalScale(Vec3 s);
    void SetLocalPose(Vec3 position, Quat rotation);

    // --- transform (world)
    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
    Vec3 LossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetEulerAngles(Vec3 degrees) { SetRotation(EulerToQuat(degrees)); }
    void SetPose(Vec3 position, Quat rotation);
    const Mat4& LocalToWorld() const;
    // Cached like LocalToWorld: computed on the first read after a change.
    const Mat4& WorldToLocal() const;
    Vec3 Forward() const { return Rotation() * Engine::Forward; }
    Vec3 Right() const { return Rotation() * Engine::Right; }
    Vec3 Up() const { return Rotation() * Engine::Up; }
    void LookAt(Vec3 worldPoint, Vec3 worldUp = Engine::Up);
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return glm::inverse(Rotation()) * world; }
    // Changes every time this object's world pose may have changed (own or a parent's change).
    uint64_t TransformVersion() const;

    // --- components
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        ref.SetFrameHooks(Component::FrameHooksOf<T>());
        AttachComponent(std::move(component));
        return ref;
    }
    void AttachComponent(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    // The first component of type T (or derived). Answers are remembered per type until the
    // component list changes, so asking again costs a pointer compare instead of casts.
    template <class T>
    T* GetComponent() const {
        const std::type_info* type = &typeid(T);
        for (const Lookup& l : _lookups)
            if (l.type == type && l.version == _componentsVersion) return static_cast<T*>(l.found);
        T* found = nullptr;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) {
                found = t;
                break;
            }
        Lookup& slot = _lookups[_nextLookup++ % _lookups.size()];
        slot = Lookup{type, _componentsVersion, found};
        return found;
    }
    // Changes whenever a component is added, asked to be destroyed or removed.
    uint64_t ComponentsVersion() const { return _componentsVersion; }

    // One counter for every scene: it changes whenever an object is re-parented or re-ordered
    // among its siblings, or a component is added, removed, enabled or disabled (which activating
    // or deactivating an object does to its components). What reads the tree's shape (the UI's
    // layout) compares it instead of walking the tree to find out.
    static uint64_t StructureVersion();
    static void StructureChanged();
    // The counter's value at the last change of structure within this object's subtree (itself,
    // its components, its descendants): what reads one tree's shape compares this instead, so
    // changes elsewhere in the scene cost it nothing.
    uint64_t SubtreeVersion() const { return _subtreeVersion; }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) out.push_back(t);
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || _activeInHierarchy)
            if (T* t = GetComponent<T>()) return t;
        for (auto& child : _children)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return;
        GetComponents(out);
        for (auto& child : _children)
            child->GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->_parent)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

private:
    friend class Scene;
    void MarkTransformDirty();
    void UpdateWorld() const;
    void RefreshActiveInHierarchy(std::vector<Component*>& activated, std::vector<Component*>& deactivated);
    std::vector<std::unique_ptr<SceneObject>>& OwnerList();

    // What a frame reads of every moving object (transform walks, colliders, activity checks)
    // comes first and together, so that a big scene touches few cache lines per object.
    SceneObject* _parent = nullptr;
    Scene* _scene = nullptr;
    std::vector<std::unique_ptr<SceneObject>> _children;
    Vec3 _localPosition{0.0f};
    Quat _localRotation{1, 0, 0, 0};
    Vec3 _localScale{1.0f};
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    mutable bool _worldDirty = true;
    mutable bool _inverseDirty = true;
    // Whether a child may have computed its world since this object last marked its children
    // dirty. Children are dirty when they join, so marking stops here while nobody reads them.
    mutable bool _hasCleanChild = false;
    mutable uint64_t _transformVersion = 1;
    mutable Mat4 _localToWorld{1.0f};
    mutable Quat _worldRotation{1, 0, 0, 0};
    mutable Vec3 _lossyScale{1.0f};

    mutable Mat4 _worldToLocal{1.0f};
    std::vector<std::unique_ptr<Component>> _components;
    std::string _name;

    // Remembered GetComponent answers; a version from one counter for all objects, so a new
    // object at a freed one's address never matches an old answer.
    struct Lookup {
        const std::type_info* type = nullptr;
        uint64_t version = 0;
        void* found = nullptr;
    };
    void ComponentsChanged();
    // A change of structure at this object: the counter, and the subtree versions of the object
    // and of every ancestor.
    void StructureChangedHere();
    uint64_t _componentsVersion;
    uint64_t _subtreeVersion = 0;
    mutable std::array<Lookup, 4> _lookups{};
    mutable uint8_t _nextLookup = 0;
};

} // namespace Engine
