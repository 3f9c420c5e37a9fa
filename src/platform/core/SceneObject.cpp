/*
 * Keeps the object tree's links, active flags and cached world transforms consistent as objects
 * change. A local transform write only marks the object and its descendants dirty; the first world
 * read then recomputes the chain from the ancestors down and caches it. Structural edits bump
 * shared version counters so that readers can compare a number instead of walking the tree.
 * Changes of activity are gathered into two component lists over the whole subtree and handed to
 * the scene in one call, after the flags are settled. Objects without a scene go through the same
 * steps but skip that call.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Scene.h"

#include <algorithm>

namespace Engine {

namespace {
// One counter serves all objects, and the first value it gives out is 2, so it never equals the 1
// a fresh object starts with.
uint64_t NextTransformVersion() {
    static uint64_t counter = 1;
    return ++counter;
}
// The first value is 1, so a lookup slot still at its default version 0 can't match any object.
uint64_t NextComponentsVersion() {
    static uint64_t counter = 0;
    return ++counter;
}
uint64_t g_structureVersion = 1;
} // namespace

uint64_t SceneObject::StructureVersion() {
    return g_structureVersion;
}

void SceneObject::StructureChanged() {
    ++g_structureVersion;
}

SceneObject::SceneObject(std::string name)
    : _name(std::move(name)), _componentsVersion(NextComponentsVersion()) {}

// Climbs the parent links as they are at the time of the call, so a move has to call it once
// before and once after _parent changes. Siblings and descendants keep their old subtree version.
void SceneObject::StructureChangedHere() {
    StructureChanged();
    for (SceneObject* o = this; o; o = o->_parent)
        o->_subtreeVersion = g_structureVersion;
}

// The new version makes every remembered GetComponent answer stale at once, without clearing the
// slots.
void SceneObject::ComponentsChanged() {
    _componentsVersion = NextComponentsVersion();
    StructureChangedHere();
}

SceneObject::~SceneObject() {
    // Children and components go first; their tokens clear in their own destructors.
    _children.clear();
    _components.clear();
}

SceneObject& SceneObject::Root() {
    SceneObject* o = this;
    while (o->_parent)
        o = o->_parent;
    return *o;
}

// ---------------------------------------------------------------- activity

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    StructureChangedHere();
    std::vector<Component*> activated, deactivated;
    RefreshActiveInHierarchy(activated, deactivated);
    if (_scene) _scene->ApplyActivation(activated, deactivated);
}

void SceneObject::RefreshActiveInHierarchy(std::vector<Component*>& activated,
                                           std::vector<Component*>& deactivated) {
    // A root counts as having an active parent. An object with its own flag on under an inactive
    // parent gets false, and turns true when that parent is activated.
    bool now = _activeSelf && (_parent ? _parent->_activeInHierarchy : true);
    if (now != _activeInHierarchy) {
        _activeInHierarchy = now;
        for (auto& c : _components)
            (now ? activated : deactivated).push_back(c.get());
    }
    for (auto& child : _children)
        child->RefreshActiveInHierarchy(activated, deactivated);
}

// ---------------------------------------------------------------- hierarchy

std::vector<std::unique_ptr<SceneObject>>& SceneObject::OwnerList() {
    // Needs a parent or a scene; callers check for that first.
    if (_parent) return _parent->_children;
    return _scene->_roots;
}

int SceneObject::SiblingIndex() const {
    if (!_parent && !_scene) return 0;
    auto& list = const_cast<SceneObject*>(this)->OwnerList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

void SceneObject::SetSiblingIndex(int index) {
    if (!_parent && !_scene) return;
    auto& list = OwnerList();
    int from = SiblingIndex();
    // Out-of-range indices land at the ends: in a list of 4, the 1 << 30 from SetAsLastSibling
    // becomes 3.
    int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (from == to) return;
    StructureChangedHere();
    auto self = std::move(list[from]);
    // The target counts positions after the removal. Moving A from 0 to 2 in A B C D leaves B C D,
    // then gives B C A D, with A at 2.
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(self));
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
    if (parent == _parent) return;
    if (parent && (parent == this || parent->IsChildOf(*this))) return; // would make a cycle
    // Read while the old parent is still linked, since the world values derive from it. The read
    // also leaves this object clean, so the later dirty marking isn't cut short.
    Vec3 worldPos = Position();
    Quat worldRot = Rotation();
    Vec3 worldScale = LossyScale();

    StructureChangedHere(); // the tree it leaves
    std::unique_ptr<SceneObject> self;
    if (_parent || _scene) {
        auto& list = OwnerList();
        auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
        self = std::move(*it);
        list.erase(it);
    }
    _parent = parent;
    StructureChangedHere(); // and the one it joins
    if (parent) {
        parent->_children.push_back(std::move(self));
    } else if (_scene) {
        _scene->_roots.push_back(std::move(self));
    }
    // Objects join a parent dirty; the parent's _hasCleanChild shortcut relies on that.
    MarkTransformDirty();
    if (keepWorldPose) {
        SetPose(worldPos, worldRot);
        Vec3 parentScale = parent ? parent->LossyScale() : Vec3(1.0f);
        // Local scale is world scale over parent scale per axis: 2 under a parent of 4 gives 0.5.
        // A zero parent axis keeps the world value instead of dividing.
        auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
        SetLocalScale(Vec3(safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                           safeDiv(worldScale.z, parentScale.z)));
    }
    // Comes last so that the scene is called with the new parent, pose and flags already in place.
    std::vector<Component*> activated, deactivated;
    RefreshActiveInHierarchy(activated, deactivated);
    if (_scene) _scene->ApplyActivation(activated, deactivated);
}

void SceneObject::AdoptChild(std::unique_ptr<SceneObject> child) {
    child->_parent = this;
    child->_activeInHierarchy = child->_activeSelf && _activeInHierarchy;
    // Cleared so that the marking below doesn't return early and does issue a new version.
    child->_worldDirty = false;
    child->MarkTransformDirty();
    _children.push_back(std::move(child));
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    // Starts at the parent, so an object is not its own child; SetParent tests that case
    // separately.
    for (const SceneObject* o = _parent; o; o = o->_parent)
        if (o == &ancestor) return true;
    return false;
}

// "Body/Hand" takes the child Body, then its child Hand. The first child with a matching name wins
// and no later namesake is tried. An empty path returns this object, and a trailing slash is
// ignored.
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto& child : current->_children)
            if (child->_name == part) {
                next = child.get();
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(current);
}

std::string SceneObject::Path() const {
    // Includes the root's own name, whereas Find starts with the names of children.
    std::string path = _name;
    for (const SceneObject* o = _parent; o; o = o->_parent)
        path = o->_name + "/" + path;
    return path;
}

// ---------------------------------------------------------------- transform

void SceneObject::MarkTransformDirty() {
    // A dirty object's descendants are always dirty too, so stopping here is safe.
    if (_worldDirty) return;
    _worldDirty = true;
    _transformVersion = NextTransformVersion();
    // No child has computed its world since the last marking, so all of them are still dirty and
    // the walk can end.
    if (!_hasCleanChild) return;
    _hasCleanChild = false;
    for (auto& child : _children)
        child->MarkTransformDirty();
}

void SceneObject::UpdateWorld() const {
    if (!_worldDirty) return;
    // Translation * rotation * scale, written out: the rotation's columns scaled, the position
    // as the last column (the same numbers as multiplying the three matrices, without the work).
    glm::mat3 rotation = glm::mat3_cast(_localRotation);
    Mat4 local(Vec4(rotation[0] * _localScale.x, 0.0f), Vec4(rotation[1] * _localScale.y, 0.0f),
               Vec4(rotation[2] * _localScale.z, 0.0f), Vec4(_localPosition, 1.0f));
    if (_parent) {
        // The parent must be current before its matrix is used; the recursion ends at the first
        // clean ancestor or the root.
        _parent->UpdateWorld();
        // Without this flag the parent's next change would not reach this object, which would keep
        // a stale matrix.
        _parent->_hasCleanChild = true;
        _localToWorld = _parent->_localToWorld * local;
        _worldRotation = _parent->_worldRotation * _localRotation;
        _lossyScale = _parent->_lossyScale * _localScale;
    } else {
        _localToWorld = local;
        _worldRotation = _localRotation;
        _lossyScale = _localScale;
    }
    _worldDirty = false;
    // The inverse is left until WorldToLocal asks for it, so objects that never need it don't pay
    // for it.
    _inverseDirty = true;
}

uint64_t SceneObject::TransformVersion() const {
    // Cleaning first matters: marking stops at a dirty object without a new version, so a caller
    // holding a version read while dirty would miss a parent's later change.
    UpdateWorld();
    return _transformVersion;
}

void SceneObject::SetLocalPosition(Vec3 p) {
    _localPosition = p;
    _worldDirty = false; // force the version bump below even if already dirty
    MarkTransformDirty();
}

void SceneObject::SetLocalRotation(Quat q) {
    // Kept at unit length, which the conversion to a matrix in UpdateWorld expects.
    _localRotation = glm::normalize(q);
    _worldDirty = false;
    MarkTransformDirty();
}

void SceneObject::SetLocalScale(Vec3 s) {
    _localScale = s;
    _worldDirty = false;
    MarkTransformDirty();
}

void SceneObject::SetLocalPose(Vec3 position, Quat rotation) {
    _localPosition = position;
    _localRotation = glm::normalize(rotation);
    _worldDirty = false;
    MarkTransformDirty();
}

Vec3 SceneObject::Position() const {
    UpdateWorld();
    return Vec3(_localToWorld[3]);
}

Quat SceneObject::Rotation() const {
    UpdateWorld();
    return _worldRotation;
}

Vec3 SceneObject::LossyScale() const {
    UpdateWorld();
    return _lossyScale;
}

const Mat4& SceneObject::LocalToWorld() const {
    UpdateWorld();
    return _localToWorld;
}

const Mat4& SceneObject::WorldToLocal() const {
    // Must precede the test below, because it is what raises _inverseDirty after a change.
    UpdateWorld();
    if (_inverseDirty) {
        _worldToLocal = glm::inverse(_localToWorld);
        _inverseDirty = false;
    }
    return _worldToLocal;
}

void SceneObject::SetPosition(Vec3 p) {
    // With an unrotated, unscaled parent at (10, 0, 0), world (12, 0, 0) becomes local (2, 0, 0).
    if (_parent) p = Vec3(_parent->WorldToLocal() * Vec4(p, 1.0f));
    SetLocalPosition(p);
}

void SceneObject::SetRotation(Quat q) {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    if (_parent) q = glm::inverse(_parent->Rotation()) * q;
    SetLocalRotation(q);
}

// Converts both values before storing either, so the subtree is marked once rather than twice.
void SceneObject::SetPose(Vec3 position, Quat rotation) {
    if (_parent) {
        position = Vec3(_parent->WorldToLocal() * Vec4(position, 1.0f));
        rotation = glm::inverse(_parent->Rotation()) * rotation;
    }
    SetLocalPose(position, rotation);
}

void SceneObject::LookAt(Vec3 worldPoint, Vec3 worldUp) {
    Vec3 dir = worldPoint - Position();
    // A point this close gives no usable direction, so the rotation stays as it is.
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(LookRotation(dir, worldUp));
}

Vec3 SceneObject::TransformPoint(Vec3 local) const {
    return Vec3(LocalToWorld() * Vec4(local, 1.0f));
}

Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
    return Vec3(WorldToLocal() * Vec4(world, 1.0f));
}

// ---------------------------------------------------------------- components

void SceneObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // The owner link and the list entry are set before the scene is told, so it receives a
    // component that is already attached.
    c->_object = this;
    _components.push_back(std::move(component));
    ComponentsChanged();
    if (_scene) _scene->OnComponentAdded(*c);
}

} // namespace Engine
