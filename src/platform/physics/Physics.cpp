// Physics: the contact step of a scene, the layer matrix, settings and queries.
#include "platform/physics/Physics.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Statics.h"

#include <algorithm>
#include <cmath>

namespace Engine {

// ---------------------------------------------------------------- settings and layer matrix

namespace {

// Holds the shared collision settings, answers overlap and ray queries, and runs the contact step
// that turns overlapping colliders into enter and exit calls. The query functions of Physics
// forward to the PhysicsWorld of the current scene, where registered colliders sit in a list and
// store their own slot. In a step, OnContacts has GatherProxies snapshot the colliders and
// FindCandidates sweep them into pairs sorted by id, then merges these with the last step's pairs
// to get the events. Handlers run after the new pair list is complete, and both colliders are
// checked again before each handler call.
struct PhysicsSettings {
    uint32_t layerMasks[Physics::MaxLayers];
    int solverIterations = 6;
    float contactOffset = 0.01f;
    PhysicsSettings() { std::fill(std::begin(layerMasks), std::end(layerMasks), Physics::AllLayers); }
};

PhysicsSettings& Settings() {
    static PhysicsSettings settings;
    return settings;
}

// The matrix code uses a layer both as an array index and as a shift count, so it has to pass here
// first.
bool ValidLayer(int layer) {
    return layer >= 0 && layer < Physics::MaxLayers;
}

} // namespace

TR_STATIC_RESET([] { Physics::Reset(); });

void Physics::Reset() {
    Settings() = PhysicsSettings{};
}

// Writes both halves of the matrix to keep it symmetric: SetLayerCollision(2, 5, false) clears bit
// 5 of mask 2 and bit 2 of mask 5. LayersCollide reads just one half and depends on this.
void Physics::SetLayerCollision(int a, int b, bool collide) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        Log::Error("Physics: layer collision " + std::to_string(a) + ", " + std::to_string(b) +
                   ": layers are 0 to 31; ignored");
        return;
    }
    auto& m = Settings().layerMasks;
    if (collide) {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
}

void Physics::SetLayerCollision(std::string_view a, std::string_view b, bool collide) {
    int la = Layers::NameToLayer(a), lb = Layers::NameToLayer(b);
    if (la < 0 || lb < 0) {
        Log::Error("Physics: layer collision \"" + std::string(la < 0 ? a : b) +
                   "\": no such layer; ignored");
        return;
    }
    SetLayerCollision(la, lb, collide);
}

bool Physics::LayersCollide(int a, int b) {
    // A layer outside the matrix meets everything, since no mask can exclude it.
    if (!ValidLayer(a) || !ValidLayer(b)) return true;
    return (Settings().layerMasks[a] >> b) & 1u;
}

int Physics::DefaultSolverIterations() {
    return Settings().solverIterations;
}

// Bodies copy the default in their constructor, so a new value reaches bodies made afterwards and
// leaves existing ones as they are.
void Physics::SetDefaultSolverIterations(int iterations) {
    if (iterations < 1) {
        Log::Error("Physics: defaultSolverIterations " + std::to_string(iterations) + " is below 1; kept " +
                   std::to_string(Settings().solverIterations));
        return;
    }
    Settings().solverIterations = iterations;
}

float Physics::DefaultContactOffset() {
    return Settings().contactOffset;
}

void Physics::SetDefaultContactOffset(float offset) {
    // Written as a negated comparison so that NaN, for which `offset > 0` is false, is refused
    // too.
    if (!(offset > 0) || !std::isfinite(offset)) {
        Log::Error("Physics: defaultContactOffset " + std::to_string(offset) + " is not above 0; kept " +
                   std::to_string(Settings().contactOffset));
        return;
    }
    Settings().contactOffset = offset;
}

// ---------------------------------------------------------------- queries

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, uint32_t layerMask) {
    Scene* scene = Scene::Current();
    // A zero radius is allowed and tests a point; without a current scene the result is empty.
    if (!scene || !std::isfinite(radius) || radius < 0) return {};
    return scene->GetModule<PhysicsWorld>().Overlap(WorldShape::Sphere(center, radius), layerMask);
}

std::vector<Collider*> Physics::OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, uint32_t layerMask) {
    Scene* scene = Scene::Current();
    if (!scene) return {};
    return scene->GetModule<PhysicsWorld>().Overlap(
        WorldShape::Box(center, glm::abs(halfExtents), glm::normalize(rotation)), layerMask);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask) {
    Scene* scene = Scene::Current();
    return scene && scene->GetModule<PhysicsWorld>().Raycast(origin, direction, maxDistance, hit, layerMask);
}

namespace {
bool InMask(int layer, uint32_t mask) {
    return mask == Physics::AllLayers || (Physics::LayerMask(layer) & mask);
}
} // namespace

// Tests the registered colliders one by one. GetWorldShape refreshes each shape first, so a query
// sees objects moved since the last contact step.
std::vector<Collider*> PhysicsWorld::Overlap(const WorldShape& shape, uint32_t layerMask) {
    std::vector<Collider*> out;
    for (auto& ref : _colliders) {
        Collider* c = ref.Get();
        if (!c || !InMask(c->Layer(), layerMask)) continue;
        if (Shapes::Overlap(shape, c->GetWorldShape())) out.push_back(c);
    }
    // Unregister moves the last collider into the freed slot, so list order depends on history;
    // sorting by sequence id makes the result repeatable.
    std::sort(out.begin(), out.end(),
              [](Collider* a, Collider* b) { return a->SequenceId() < b->SequenceId(); });
    return out;
}

// `hit` is written only when something is found; on false it keeps its old contents.
bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                           uint32_t layerMask) {
    float len = glm::length(direction);
    if (!(len > 0) || !std::isfinite(len) || !(maxDistance >= 0)) return false;
    // With a unit direction, distances are in world units: direction (0, 0, 4) with maxDistance 10
    // reaches 10 units, not 40.
    Vec3 dir = direction / len;
    Collider* best = nullptr;
    // Doubles as the ray length passed to the shape test, so every hit shortens the search for the
    // remaining colliders.
    float bestDistance = maxDistance;
    for (auto& ref : _colliders) {
        Collider* c = ref.Get();
        if (!c || !InMask(c->Layer(), layerMask)) continue;
        float d = 0;
        // Ties go to the lower sequence id, so the answer does not depend on the list order.
        if (Shapes::Raycast(c->GetWorldShape(), origin, dir, bestDistance, d) &&
            (!best || d < bestDistance || (d == bestDistance && c->SequenceId() < best->SequenceId()))) {
            best = c;
            bestDistance = d;
        }
    }
    if (!best) return false;
    hit.collider = best;
    hit.distance = bestDistance;
    hit.point = origin + dir * bestDistance;
    return true;
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::Register(Collider& collider) {
    // A slot of -1 means not registered; the check keeps a collider from entering the list twice.
    if (collider._slot >= 0) return;
    collider._slot = static_cast<int>(_colliders.size());
    _colliders.emplace_back(collider);
    _orderValid = false;
}

// Removes in constant time by moving the last entry into the gap. With A, B, C in slots 0 to 2,
// removing A puts C in slot 0, and C's stored slot must follow or its own removal would hit the
// wrong entry.
void PhysicsWorld::Unregister(Collider& collider) {
    int slot = collider._slot;
    if (slot < 0 || slot >= static_cast<int>(_colliders.size())) return;
    collider._slot = -1;
    _orderValid = false;
    if (slot != static_cast<int>(_colliders.size()) - 1) {
        _colliders[slot] = std::move(_colliders.back());
        if (Collider* moved = _colliders[slot].Get()) moved->_slot = slot;
    }
    _colliders.pop_back();
}

// ---------------------------------------------------------------- the contact step

void PhysicsWorld::GatherProxies() {
    _proxies.clear();
    for (size_t i = 0; i < _colliders.size();) {
        Collider* c = _colliders[i].Get();
        if (!c) {
            // Colliders leave through OnDisable before they are freed; this is only a safety net.
            _colliders[i] = std::move(_colliders.back());
            _colliders.pop_back();
            _orderValid = false;
            if (i < _colliders.size())
                if (Collider* moved = _colliders[i].Get()) moved->_slot = static_cast<int>(i);
            continue;
        }
        // Must come before `_shape.bounds` is read below, which would otherwise be those of an
        // earlier pose.
        c->Refresh();
        _proxies.push_back({c, c->AttachedBody(), c->_shape.bounds, c->SequenceId(), c->Layer()});
        ++i;
    }
}

void PhysicsWorld::FindCandidates() {
    _candidates.clear();
    size_t n = _proxies.size();
    if (n < 2) return;
    // Sweep along the axis where the bounds spread most: along a track that is the track's
    // direction, where a stack and the gates ahead of it overlap only a few neighbours.
    glm::dvec3 sum(0.0), sumSq(0.0);
    // Sums in double, because the variance subtracts two large, nearly equal numbers when objects
    // are far from the origin.
    for (const Proxy& p : _proxies) {
        glm::dvec3 c = glm::dvec3(p.bounds.min + p.bounds.max) * 0.5;
        sum += c;
        sumSq += c * c;
    }
    // This is n times the variance, which is enough for comparing axes. Centres at 0, 10 and 20
    // give 500 - 900 / 3 = 200.
    glm::dvec3 variance = sumSq - sum * sum / static_cast<double>(n);
    int axis = variance.x >= variance.y && variance.x >= variance.z ? 0 : (variance.y >= variance.z ? 1 : 2);
    // Keep last step's axis unless another is clearly better: a change costs a full sort.
    if (_orderAxis >= 0 && variance[_orderAxis] * 1.25 >= variance[axis]) axis = _orderAxis;
    SortAlong(axis);
    for (size_t i = 0; i < n; ++i) {
        const Proxy& p = _proxies[_order[i]];
        // The order is by lower bound, so the first proxy starting beyond `end` rules out all
        // later ones. If p spans 0 to 2, neighbours starting at 1 and 2 are tested, and one
        // starting at 3 ends the inner loop.
        float end = p.bounds.max[axis];
        for (size_t j = i + 1; j < n && _proxies[_order[j]].bounds.min[axis] <= end; ++j) {
            const Proxy& q = _proxies[_order[j]];
            // The null test matters: two colliders without a body would otherwise compare equal
            // and never meet. The checks run from cheap to costly, with the exact shape test last.
            if (p.body && p.body == q.body) continue;
            if (!p.bounds.Overlaps(q.bounds)) continue;
            if (!Physics::LayersCollide(p.layer, q.layer)) continue;
            if (!Shapes::Overlap(p.collider->_shape, q.collider->_shape)) continue;
            // The lower id goes first whichever proxy the sweep met first, so a pair has the same
            // key in every step and the merge can recognise it.
            if (p.id < q.id)
                _candidates.push_back({p.id, q.id, p.collider, q.collider});
            else
                _candidates.push_back({q.id, p.id, q.collider, p.collider});
        }
    }
    std::sort(_candidates.begin(), _candidates.end());
}

void PhysicsWorld::SortAlong(int axis) {
    // Proxies are rebuilt in registry order every step, so last step's sorted order of indices
    // still applies while nobody registered or left; bounds move little between frames, and an
    // insertion sort of a nearly sorted list is linear. A big jump falls back to a full sort.
    size_t n = _proxies.size();
    // Equal lower bounds fall back to the id, so the order does not depend on where a collider
    // sits in the registry.
    auto less = [this, axis](uint32_t a, uint32_t b) {
        float ma = _proxies[a].bounds.min[axis], mb = _proxies[b].bounds.min[axis];
        return ma != mb ? ma < mb : _proxies[a].id < _proxies[b].id;
    };
    if (!_orderValid || _order.size() != n || axis != _orderAxis) {
        _order.resize(n);
        for (size_t i = 0; i < n; ++i)
            _order[i] = static_cast<uint32_t>(i);
        std::sort(_order.begin(), _order.end(), less);
    } else {
        // Allows 8 shifts per proxy on average, so 100 proxies may use 800 before the full sort
        // takes over.
        size_t budget = 8 * n;
        for (size_t i = 1; i < n && budget; ++i) {
            uint32_t v = _order[i];
            size_t j = i;
            for (; j > 0 && less(v, _order[j - 1]) && budget; --j, --budget)
                _order[j] = _order[j - 1];
            // Also runs when the budget ends in mid-shift: putting `v` into the open place keeps
            // `_order` a complete permutation for the full sort.
            _order[j] = v;
        }
        if (!budget) std::sort(_order.begin(), _order.end(), less);
    }
    _orderAxis = axis;
    _orderValid = true;
}

// Tells a pair that moved apart from one that was separated by a rule: a disabled collider, a
// shared body or a changed layer matrix. `end` drops the latter without an exit. Both pointers
// must be non-null.
bool PhysicsWorld::StillMeet(Collider* a, Collider* b) const {
    if (a->_slot < 0 || b->_slot < 0) return false;
    PhysicsBody* ba = a->AttachedBody();
    if (ba && ba == b->AttachedBody()) return false;
    return Physics::LayersCollide(a->Layer(), b->Layer());
}

void PhysicsWorld::OnContacts() {
    // A handler that triggers another step would rebuild the event lists while they are being
    // walked, so the nested call does nothing.
    if (_delivering) return;
    GatherProxies();
    FindCandidates();

    // Merge the sorted lists of last step's pairs and this step's overlaps: what is only in the
    // old list has ended, what is only in the new one has begun.
    _nextPairs.clear();
    _events.clear();
    _enters.clear();
    // Records the pair for the next step and queues its enter, with the enable epochs and bodies
    // as they are now, before any handler can change them.
    auto begin = [&](const Candidate& c) {
        _nextPairs.push_back(
            {c.idA, c.idB, Ref<Collider>(c.a), Ref<Collider>(c.b), c.a->_enableEpoch, c.b->_enableEpoch});
        const Pair& p = _nextPairs.back();
        _enters.push_back({p.a, p.b, p.epochA, p.epochB, Ref<PhysicsBody>(c.a->AttachedBody()),
                           Ref<PhysicsBody>(c.b->AttachedBody()), true});
    };
    auto end = [&](Pair& old) {
        Collider* a = old.a.Get();
        Collider* b = old.b.Get();
        // Only a pair whose colliders are both still taking part, unchanged, reports an exit.
        if (!a || !b || a->_enableEpoch != old.epochA || b->_enableEpoch != old.epochB || !StillMeet(a, b))
            return;
        _events.push_back({std::move(old.a), std::move(old.b), old.epochA, old.epochB,
                           Ref<PhysicsBody>(a->AttachedBody()), Ref<PhysicsBody>(b->AttachedBody()), false});
    };
    size_t i = 0, j = 0;
    // Both lists are sorted by idA, then idB. With old pairs (1,2), (3,4) and new ones (1,2),
    // (2,5), the merge carries (1,2) over, begins (2,5) and ends (3,4).
    while (i < _pairs.size() || j < _candidates.size()) {
        if (j == _candidates.size() || (i < _pairs.size() && (_pairs[i].idA < _candidates[j].idA ||
                                                              (_pairs[i].idA == _candidates[j].idA &&
                                                               _pairs[i].idB < _candidates[j].idB)))) {
            end(_pairs[i++]);
        } else if (i == _pairs.size() || _candidates[j].idA < _pairs[i].idA ||
                   (_candidates[j].idA == _pairs[i].idA && _candidates[j].idB < _pairs[i].idB)) {
            begin(_candidates[j++]);
        } else {
            Pair& old = _pairs[i++];
            const Candidate& now = _candidates[j++];
            if (old.epochA == now.a->_enableEpoch && old.epochB == now.b->_enableEpoch)
                _nextPairs.push_back(std::move(old)); // still overlapping: nothing to report
            else
                begin(now); // re-enabled since: a new contact
        }
    }
    _pairs.swap(_nextPairs);

    // Deliver exits, then enters. Handlers may enable, disable, move or destroy anything; events
    // hold handles only.
    _delivering = true;
    for (const Event& e : _events)
        Deliver(e);
    for (const Event& e : _enters)
        Deliver(e);
    _delivering = false;
    _events.clear();
    _enters.clear();
}

// The epoch comparison catches a collider that was disabled and enabled again during delivery: it
// is active, but the queued event belongs to its earlier period.
bool PhysicsWorld::Live(const Collider* c, uint32_t epoch) {
    return c && c->IsActiveAndEnabled() && !c->IsDestroyRequested() && c->_enableEpoch == epoch;
}

// Side A hears the event first, on its own object and then on its body's object, followed by side
// B in the same way.
void PhysicsWorld::Deliver(const Event& e) {
    DeliverToObject(e, true, false);
    DeliverToObject(e, true, true);
    DeliverToObject(e, false, false);
    DeliverToObject(e, false, true);
}

void PhysicsWorld::DeliverToObject(const Event& e, bool sideA, bool toBody) {
    for (size_t i = 0;; ++i) {
        // Checked again before every handler: an earlier one may have switched a collider off,
        // re-parented it or destroyed it.
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        if (!Live(a, e.epochA) || !Live(b, e.epochB)) return;
        Collider* self = sideA ? a : b;
        Collider* other = sideA ? b : a;
        SceneObject* object = &self->GetObject();
        if (toBody) {
            // Uses the body stored when the event was made, so re-parenting by an earlier handler
            // does not redirect the call to another body.
            PhysicsBody* body = (sideA ? e.bodyA : e.bodyB).Get();
            if (!body || &body->GetObject() == object) return; // no body, or already heard on the object
            object = &body->GetObject();
        }
        // The list and its size are fetched again each round, because a handler may have changed
        // them; a reference or iterator kept across the call could dangle.
        const auto& components = object->Components();
        if (i >= components.size()) return;
        Component* c = components[i].get();
        if (!c->IsActiveAndEnabled() || c->IsDestroyRequested()) continue;
        if (e.enter)
            c->OnTriggerEnter(*other);
        else
            c->OnTriggerExit(*other);
    }
}

} // namespace Engine
