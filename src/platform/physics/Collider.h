// Trigger colliders and bodies.
//
// Every collider is a trigger: shapes never push each other, they only report contacts. A
// collider takes part while it is enabled and its object is active; its object's layer decides,
// through the layer matrix (Physics.h), which other colliders it meets. A PhysicsBody gathers the
// colliders on its object and below it (down to the next body): their contacts are also delivered
// to the components of the body's object, and two colliders of one body never report a contact
// with each other. A stack of cups under one body therefore hears every cup's contacts.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Reflection.h"
#include "platform/physics/Shapes.h"

#include <array>
#include <cstdint>

namespace Engine {

class PhysicsBody;
class PhysicsWorld;

class Collider : public Component {
public:
    Vec3 center{0.0f}; // in the object's local frame

    int Layer() const;
    // The shape in world space for the object's current pose and fields.
    const WorldShape& GetWorldShape();
    // The body that gathers this collider (on this object or the nearest above), or nullptr.
    PhysicsBody* AttachedBody();

    void OnEnable() final;
    void OnDisable() final;

    static void Reflect(TypeBuilder<Collider>& t);

protected:
    // Shape fields as plain numbers, compared each step to notice a changed field.
    using ShapeFields = std::array<float, 4>;
    virtual ShapeFields Fields() const = 0;
    // Builds the world shape from checked fields, the world centre and the object's world
    // rotation and (absolute) scale.
    virtual void Build(const ShapeFields& fields, Vec3 worldCenter, Quat rotation, Vec3 scale,
                       WorldShape& out) const = 0;
    // The names of Fields() entries, for error lines ("size.x"...); empty entries are unused.
    virtual const char* FieldName(int index) const = 0;

private:
    friend class PhysicsWorld;
    void Refresh();
    void ReportBadField(int index, float value);

    // Every moving collider's step reads all of this, so it is kept small and in one run.
    uint64_t _shapeVersion = 0;
    ShapeFields _shapeFields{}; // as last seen
    Vec3 _shapeCenter{0.0f};
    ShapeFields _checkedFields{}; // as used (bad values replaced)
    Vec3 _checkedCenter{0.0f};
    bool _hasShape = false;
    bool _reportedBadField = false;
    bool _hasBody = false;
    bool _bodyFound = false;
    uint8_t _bodyChainLength = 0;
    int _slot = -1;            // index in the world's list while registered
    uint32_t _enableEpoch = 0; // changes on every enable: a re-enabled collider starts new contacts
    uint64_t _bodyEpoch = 0;
    Ref<PhysicsBody> _body;
    // This object up to the body's object (or the root); addresses to compare, never read
    // through. A longer chain is not remembered and is walked again on every ask.
    std::array<const SceneObject*, 8> _bodyChain{};
    WorldShape _shape;
};

class BoxCollider : public Collider {
public:
    Vec3 size{1.0f};
    static void Reflect(TypeBuilder<BoxCollider>& t);

protected:
    ShapeFields Fields() const override;
    void Build(const ShapeFields& f, Vec3 worldCenter, Quat rotation, Vec3 scale,
               WorldShape& out) const override;
    const char* FieldName(int index) const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    static void Reflect(TypeBuilder<SphereCollider>& t);

protected:
    ShapeFields Fields() const override;
    void Build(const ShapeFields& f, Vec3 worldCenter, Quat rotation, Vec3 scale,
               WorldShape& out) const override;
    const char* FieldName(int index) const override;
};

class CapsuleCollider : public Collider {
public:
    enum class Direction { X = 0, Y = 1, Z = 2 };
    TR_NESTED_ENUM(Direction, {"X", 0}, {"Y", 1}, {"Z", 2})

    float radius = 0.5f;
    float height = 2; // end to end, caps included
    Direction direction = Direction::Y;
    static void Reflect(TypeBuilder<CapsuleCollider>& t);

protected:
    ShapeFields Fields() const override;
    void Build(const ShapeFields& f, Vec3 worldCenter, Quat rotation, Vec3 scale,
               WorldShape& out) const override;
    const char* FieldName(int index) const override;
};

// Gathers the contacts of the colliders below it. There is no motion solver: bodies move with
// their objects. solverIterations is kept for the quality settings and copied from the default
// when the body is made.
class PhysicsBody : public Component {
public:
    PhysicsBody();
    ~PhysicsBody() override;
    int solverIterations;

    // Changes whenever a body is made or freed, so colliders look for their body again.
    static uint64_t Epoch() { return _epoch; }
    static void Reflect(TypeBuilder<PhysicsBody>& t);

private:
    static inline uint64_t _epoch = 1;
};

} // namespace Engine
