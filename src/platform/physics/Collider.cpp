// Colliders: world shapes from fields and pose, and the body each collider belongs to.
#include "platform/physics/Collider.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"

#include <cmath>

namespace Engine {

TR_COMPONENT(BoxCollider, "BoxCollider")
TR_COMPONENT(SphereCollider, "SphereCollider")
TR_COMPONENT(CapsuleCollider, "CapsuleCollider")
TR_COMPONENT(PhysicsBody, "PhysicsBody")

// ---------------------------------------------------------------- Collider

void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.Field("center", &Collider::center);
}

int Collider::Layer() const {
    return GetObject().Layer();
}

void Collider::OnEnable() {
    ++_enableEpoch;
    GetScene().GetModule<PhysicsWorld>().Register(*this);
}

void Collider::OnDisable() {
    if (auto* world = GetScene().FindModule<PhysicsWorld>()) world->Unregister(*this);
}

void Collider::ReportBadField(int index, float value) {
    if (_reportedBadField) return;
    _reportedBadField = true;
    const TypeInfo* type = GetTypeInfo();
    Log::Error(std::string(type ? type->name : "Collider") + " on " + GetObject().Path() + ": field " +
               FieldName(index) + ", value " + std::to_string(value) + " is not a size; using " +
               std::to_string(std::isfinite(value) ? std::fabs(value) : 0.0f));
}

void Collider::Refresh() {
    SceneObject& o = GetObject();
    uint64_t version = o.TransformVersion();
    ShapeFields fields = Fields();
    bool fieldsChanged = !_hasShape || fields != _shapeFields || center != _shapeCenter;
    if (!fieldsChanged && version == _shapeVersion) return;
    _hasShape = true;
    _shapeVersion = version;
    if (fieldsChanged) {
        // Checked only when a field changes; a moving collider reuses the checked values.
        _shapeFields = fields;
        _shapeCenter = center;
        for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
            const char* name = FieldName(i);
            if (!name || !*name) continue;
            if (!std::isfinite(fields[i]) || fields[i] < 0) {
                ReportBadField(i, fields[i]);
                fields[i] = std::isfinite(fields[i]) ? std::fabs(fields[i]) : 0.0f;
            }
        }
        _checkedFields = fields;
        Vec3 c = center;
        _checkedCenter = std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) ? c : Vec3(0.0f);
    }
    Vec3 worldCenter = Vec3(o.LocalToWorld() * Vec4(_checkedCenter, 1.0f));
    Build(_checkedFields, worldCenter, o.Rotation(), glm::abs(o.LossyScale()), _shape);
}

const WorldShape& Collider::GetWorldShape() {
    Refresh();
    return _shape;
}

PhysicsBody* Collider::AttachedBody() {
    if (_hasBody && _bodyEpoch == PhysicsBody::Epoch()) {
        // Still the same chain of objects up to the body (or the root)? Walking up from this live
        // object catches every re-parenting without a hierarchy notice. Only addresses reached by
        // the walk are compared, never dereferenced from the cache. A freed ancestor whose address
        // came back with another object gives the same answer anyway: which objects carry a body
        // can only change by making or freeing a body, and that changes the epoch.
        const SceneObject* o = &GetObject();
        size_t i = 0;
        for (; i < _bodyChainLength && o == _bodyChain[i]; ++i)
            if (i + 1 < _bodyChainLength) o = o->Parent();
        bool sameChain = i == _bodyChainLength && (_bodyFound || o->Parent() == nullptr);
        if (sameChain) return _body.Get();
    }
    _hasBody = true;
    _bodyEpoch = PhysicsBody::Epoch();
    _bodyChainLength = 0;
    _body.Reset();
    _bodyFound = false;
    for (SceneObject* o = &GetObject(); o; o = o->Parent()) {
        if (_bodyChainLength < _bodyChain.size())
            _bodyChain[_bodyChainLength++] = o;
        else
            _hasBody = false; // too deep to remember
        if (PhysicsBody* body = o->GetComponent<PhysicsBody>()) {
            _body = body;
            _bodyFound = true;
            break;
        }
    }
    return _body.Get();
}

// ---------------------------------------------------------------- shapes

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    t.Base<Collider>().Field("size", &BoxCollider::size);
}

Collider::ShapeFields BoxCollider::Fields() const {
    return {size.x, size.y, size.z, 0};
}

const char* BoxCollider::FieldName(int index) const {
    static const char* names[] = {"size.x", "size.y", "size.z"};
    return index < 3 ? names[index] : nullptr;
}

void BoxCollider::Build(const ShapeFields& f, Vec3 worldCenter, Quat rotation, Vec3 scale,
                        WorldShape& out) const {
    out = WorldShape::Box(worldCenter, Vec3(f[0], f[1], f[2]) * 0.5f * scale, rotation);
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    t.Base<Collider>().Field("radius", &SphereCollider::radius);
}

Collider::ShapeFields SphereCollider::Fields() const {
    return {radius, 0, 0, 0};
}

const char* SphereCollider::FieldName(int index) const {
    return index == 0 ? "radius" : nullptr;
}

void SphereCollider::Build(const ShapeFields& f, Vec3 worldCenter, Quat, Vec3 scale, WorldShape& out) const {
    // A sphere stays a sphere: the largest scale wins.
    out = WorldShape::Sphere(worldCenter, f[0] * std::max({scale.x, scale.y, scale.z}));
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    t.Base<Collider>()
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

Collider::ShapeFields CapsuleCollider::Fields() const {
    return {radius, height, static_cast<float>(static_cast<int>(direction)), 0};
}

const char* CapsuleCollider::FieldName(int index) const {
    return index == 0 ? "radius" : index == 1 ? "height" : nullptr;
}

void CapsuleCollider::Build(const ShapeFields& f, Vec3 worldCenter, Quat rotation, Vec3 scale,
                            WorldShape& out) const {
    // A direction outside X, Y, Z (a stray number in content) stands up along Y.
    int axis = f[2] >= 0 && f[2] <= 2 ? static_cast<int>(f[2]) : 1;
    int o1 = (axis + 1) % 3, o2 = (axis + 2) % 3;
    float r = f[0] * std::max(scale[o1], scale[o2]);
    float half = std::max(0.0f, f[1] * scale[axis] * 0.5f - r);
    Vec3 localAxis(0.0f);
    localAxis[axis] = 1;
    Vec3 dir = rotation * localAxis;
    out = WorldShape::Capsule(worldCenter - dir * half, worldCenter + dir * half, r);
}

// ---------------------------------------------------------------- body

PhysicsBody::PhysicsBody() : solverIterations(Physics::DefaultSolverIterations()) {
    ++_epoch;
}
PhysicsBody::~PhysicsBody() {
    ++_epoch;
}

void PhysicsBody::Reflect(TypeBuilder<PhysicsBody>& t) {
    t.Field("solverIterations", &PhysicsBody::solverIterations);
}

} // namespace Engine
