// Physics: trigger contacts of one scene, the layer matrix, settings and queries.
//
// Once per frame (the scene's Contacts phase, on the poses the previous frame left) the world
// finds which enabled colliders overlap and reports what changed:
//   - an enter once when two colliders start to overlap, an exit once when they stop;
//   - a collider enabled or activated while it already overlaps reports an enter again;
//   - a collider that is disabled, inactive or destroyed drops its contacts without an exit;
//   - two colliders of the same body, or of layers the matrix keeps apart, report nothing (a pair
//     that becomes such drops without an exit).
// A contact goes to every enabled component of both colliders' objects and of their bodies'
// objects, side by side in sequence-id order, exits before enters, pairs ordered by the colliders'
// sequence ids. Before each component hears a contact, both colliders are checked again: a handler
// that disables a collider stops that collider's later contacts in the same frame.
//
// Cost: world shapes are cached by the object's transform version; the broadphase sorts bounds
// along the axis where they spread most and sweeps (sort and sweep), so a frame is near linear in
// the number of colliders for a track laid out along one direction.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Shapes.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Engine {

struct RaycastHit {
    Ref<Collider> collider;
    Vec3 point{0.0f};
    float distance = 0;
};

class Physics {
public:
    static constexpr int MaxLayers = 32;
    static constexpr uint32_t AllLayers = 0xffffffffu;

    // --- layer matrix (every layer meets every layer by default)
    static void SetLayerCollision(int layerA, int layerB, bool collide);
    static void SetLayerCollision(std::string_view layerA, std::string_view layerB, bool collide);
    // Layers outside 0..31 meet everything.
    static bool LayersCollide(int layerA, int layerB);
    static uint32_t LayerMask(int layer) { return layer >= 0 && layer < MaxLayers ? 1u << layer : 0u; }

    // --- settings for new bodies (the quality level writes them). Triggers have no solver, so
    // neither changes which shapes overlap; they are kept and handed to bodies.
    static int DefaultSolverIterations();
    static void SetDefaultSolverIterations(int iterations); // at least 1
    static float DefaultContactOffset();
    static void SetDefaultContactOffset(float offset); // above 0

    // --- queries on the current scene, in sequence-id order; colliders as of their current poses.
    static std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask = AllLayers);
    static std::vector<Collider*> OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation = Quat(1, 0, 0, 0),
                                             uint32_t layerMask = AllLayers);
    // The nearest collider along a ray (direction need not be unit length).
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                        uint32_t layerMask = AllLayers);

    // Back to the defaults (registered with the statics reset).
    static void Reset();
};

class PhysicsWorld : public SceneModule {
public:
    explicit PhysicsWorld(Scene&) {}

    void Register(Collider& collider);
    void Unregister(Collider& collider);

    void OnContacts() override;

    std::vector<Collider*> Overlap(const WorldShape& shape, uint32_t layerMask);
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask);

    size_t ColliderCount() const { return _colliders.size(); }
    // Pairs overlapping as of the last step.
    size_t ContactCount() const { return _pairs.size(); }

private:
    struct Proxy {
        Collider* collider;
        PhysicsBody* body;
        Aabb bounds;
        uint64_t id;
        int layer;
    };
    struct Pair {
        uint64_t idA, idB; // idA < idB
        Ref<Collider> a, b;
        uint32_t epochA, epochB;
        bool operator<(const Pair& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
    };
    struct Candidate {
        uint64_t idA, idB;
        Collider* a;
        Collider* b;
        bool operator<(const Candidate& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
    };
    struct Event {
        Ref<Collider> a, b;
        uint32_t epochA, epochB;
        Ref<PhysicsBody> bodyA, bodyB;
        bool enter;
    };

    void GatherProxies();
    void FindCandidates();
    void SortAlong(int axis);
    bool StillMeet(Collider* a, Collider* b) const;
    static bool Live(const Collider* c, uint32_t epoch);
    void Deliver(const Event& e);
    void DeliverToObject(const Event& e, bool sideA, bool toBody);

    std::vector<Ref<Collider>> _colliders;
    // Per-step scratch, kept to avoid allocating every frame.
    std::vector<Proxy> _proxies;
    std::vector<uint32_t> _order; // proxies sorted along the sweep axis, kept between steps
    int _orderAxis = -1;
    bool _orderValid = false;
    std::vector<Candidate> _candidates;
    std::vector<Pair> _pairs;
    std::vector<Pair> _nextPairs;
    std::vector<Event> _events; // exits of this step
    std::vector<Event> _enters;
    bool _delivering = false;
};

} // namespace Engine
