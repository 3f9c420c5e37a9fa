/*
 * Sorts a frame's small opaque candidates by mesh, then either hands a mesh's group back for
 * instancing or bakes its parts into world space and joins them. Begin, Add and Finish run in that
 * order each frame, because Finish works with pointers into the candidate list. Two buckets, split
 * by whether parts receive shadows, carry their joined meshes from frame to frame under a key
 * hashed from those parts, and a bucket is joined again when its key changes.
 */
#include "platform/render/MovingBatches.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderFrame.h"

#include <algorithm>

namespace Engine {

namespace {
// The result depends on the order of the values, so two parts of one mesh that swap places in
// depth also give a new key.
uint64_t Mix(uint64_t h, uint64_t v) {
    return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}
} // namespace

bool MovingBatches::Suits(const MeshRenderer& r, const Mesh& mesh) {
    if (r.IsSkinned() || mesh.VertexCount() > VerticesAtMost || mesh.SubMeshCount() > FrameData::MaxParts)
        return false;
    for (int sub = 0; sub < mesh.SubMeshCount(); ++sub)
        if (r.MaterialFor(sub)->transparent) return false; // see-through parts keep their order
    return true;
}

const std::vector<MovingBatches::Joined>& MovingBatches::Finish(std::vector<Candidate>& alone) {
    // Same meshes side by side, in a fixed order, to count them.
    std::sort(_candidates.begin(), _candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.mesh->Id() != b.mesh->Id()) return a.mesh->Id() < b.mesh->Id();
        return a.depth < b.depth;
    });
    _taken[0].clear();
    _taken[1].clear();
    uint64_t keys[2] = {1, 1};
    float farSides[2] = {0, 0};
    for (size_t first = 0; first < _candidates.size();) {
        size_t end = first;
        while (end < _candidates.size() && _candidates[end].mesh == _candidates[first].mesh)
            ++end;
        // The whole group goes one way: four parts in view are joined, while a fifth sends all
        // five to `alone`.
        bool join = end - first <= static_cast<size_t>(InstancesAtMost);
        for (size_t i = first; i < end; ++i) {
            const Candidate& c = _candidates[i];
            if (!join) {
                alone.push_back(c);
                continue;
            }
            int b = c.renderer->receiveShadows ? 1 : 0;
            // Must come before the push below: the bucket's first part replaces the starting 0,
            // which std::min could otherwise keep.
            farSides[b] = _taken[b].empty() ? c.farSide : std::min(farSides[b], c.farSide);
            _taken[b].push_back(&c);
            uint64_t& key = keys[b];
            key = Mix(key, reinterpret_cast<uintptr_t>(c.renderer));
            key = Mix(key, c.renderer->GetObject().TransformVersion());
            key = Mix(key, c.mesh->Id());
            key = Mix(key, c.mesh->Version());
            key = Mix(key, c.casts ? 1 : 0);
            for (int sub = 0; sub < c.mesh->SubMeshCount(); ++sub)
                key = Mix(key, reinterpret_cast<uintptr_t>(c.renderer->MaterialFor(sub)));
        }
        first = end;
    }

    _joined.clear();
    size_t baked = 0;
    for (int b = 0; b < 2; ++b) {
        Bucket& bucket = _buckets[b];
        // Renewed even when the key matches, since the key leaves out distances.
        bucket.farSide = farSides[b];
        if (_taken[b].empty()) {
            // If the old key stayed, the same parts coming back would match it and find the joined
            // list empty.
            bucket.key = 0;
            bucket.joined.clear();
            continue;
        }
        if (keys[b] != bucket.key) {
            bucket.key = keys[b];
            _pieces.clear();
            for (const Candidate* c : _taken[b]) {
                // Each entry is held by pointer, so growing the list does not move the meshes that
                // _pieces already points to.
                if (baked == _baked.size()) _baked.push_back(std::make_unique<Baked>());
                Baked& piece = *_baked[baked];
                BakeMesh(*c->mesh, c->renderer->GetObject().LocalToWorld(), piece.mesh);
                piece.materials.clear();
                for (int sub = 0; sub < c->mesh->SubMeshCount(); ++sub)
                    piece.materials.push_back(c->renderer->MaterialFor(sub));
                _pieces.push_back({&piece.mesh, &piece.materials, c->casts});
                ++baked;
            }
            JoinPieces(_pieces, bucket.joined, "Moving");
        }
        for (const JoinedMesh& j : bucket.joined)
            _joined.push_back({&j, b == 1, bucket.farSide});
    }
    return _joined;
}

} // namespace Engine
