/*
 * Joins the meshes of renderers that stay still into shared meshes. A frame runs Begin, then Take
 * for each renderer, then Finish, which returns the joined list. Take tracks a Piece per renderer
 * and only marks buckets dirty; Finish rebuilds the dirty ones, so many changes in a frame cost
 * one rebuild per bucket. Bucket 1 holds pieces that receive shadows, bucket 0 the rest.
 */
#include "platform/render/StaticBatches.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderFrame.h"

#include <algorithm>
#include <tuple>

namespace Engine {

namespace {

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

} // namespace

// Covers what makes a baked piece out of date. Materials count by address, so assigning another
// one changes the key, while editing one in place does not.
uint64_t StaticBatches::KeyOf(const MeshRenderer& r, const Mesh& mesh) {
    uint64_t h = Mix(r.GetObject().TransformVersion(), mesh.Id());
    h = Mix(h, mesh.Version());
    h = Mix(h, (r.receiveShadows ? 2u : 0u) | (r.castShadows ? 1u : 0u));
    for (int sub = 0; sub < mesh.SubMeshCount(); ++sub)
        h = Mix(h, reinterpret_cast<uintptr_t>(r.MaterialFor(sub)));
    return h | 1; // never the 0 of a piece not yet seen
}

void StaticBatches::Begin() {
    ++_frame;
}

bool StaticBatches::Take(MeshRenderer& r, const Mesh& mesh, bool visible) {
    int parts = mesh.SubMeshCount();
    // Returning before p.seen is set makes Finish drop a piece that has become skinned or
    // transparent.
    if (r.IsSkinned() || parts > FrameData::MaxParts) return false;
    for (int sub = 0; sub < parts; ++sub)
        if (r.MaterialFor(sub)->transparent) return false; // see-through parts keep their order
    Piece& p = _pieces[&r];
    uint64_t key = KeyOf(r, mesh);
    if (p.key != key) {
        // Must precede the reset, which forgets the bucket.
        if (p.drawn) _buckets[p.bucket].dirty = true;
        p = Piece{};
        p.key = key;
    } else if (p.still < StillFrames) {
        ++p.still;
    }
    p.seen = _frame;
    p.visible = visible;
    if (p.still < StillFrames) return false;
    if (p.baked.indices.empty()) {
        BakeMesh(mesh, r.GetObject().LocalToWorld(), p.baked);
        for (int sub = 0; sub < parts; ++sub)
            p.materials.push_back(r.MaterialFor(sub));
        p.bucket = r.receiveShadows ? 1 : 0;
        p.casts = r.castShadows;
    }
    // The reverse does not count: a drawn piece that leaves view stays in the joined mesh until
    // the next rebuild.
    if (visible && !p.drawn) _buckets[p.bucket].dirty = true;
    return true;
}

const std::vector<StaticBatches::Joined>& StaticBatches::Finish() {
    for (auto it = _pieces.begin(); it != _pieces.end();) {
        if (it->second.seen == _frame) {
            ++it;
            continue;
        }
        // Gone, turned off or no longer suitable: its renderer may not even exist any more.
        if (it->second.drawn) _buckets[it->second.bucket].dirty = true;
        it = _pieces.erase(it);
    }
    _joined.clear();
    for (int b = 0; b < 2; ++b) {
        if (_buckets[b].dirty) Rebuild(b);
        // Entries point into the buckets, so use them before the next Finish.
        for (const JoinedMesh& j : _buckets[b].joined)
            _joined.push_back({j.mesh.get(), &j.materials, b == 1, j.castless, j.bounds});
    }
    return _joined;
}

void StaticBatches::Rebuild(int b) {
    Bucket& bucket = _buckets[b];
    bucket.dirty = false;
    std::vector<Piece*> pieces;
    for (auto& [renderer, p] : _pieces) {
        if (p.bucket != b) continue;
        // Cleared for hidden pieces too, so Take marks the bucket dirty when they return to view.
        p.drawn = false;
        if (p.seen == _frame && p.visible && !p.baked.indices.empty()) pieces.push_back(&p);
    }
    // A fixed order (not the renderers' addresses), so two runs draw alike.
    std::sort(pieces.begin(), pieces.end(), [](const Piece* x, const Piece* y) {
        const Bounds &a = x->baked.GetBounds(), &c = y->baked.GetBounds();
        return std::tie(a.min.z, a.min.x, a.min.y, x->key) < std::tie(c.min.z, c.min.x, c.min.y, y->key);
    });

    std::vector<JoinPiece> join;
    for (Piece* p : pieces) {
        p->drawn = true;
        join.push_back({&p->baked, &p->materials, p->casts});
    }
    JoinPieces(join, bucket.joined, "Static");
}

} // namespace Engine
