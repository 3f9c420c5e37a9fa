// StaticBatches: opaque renderers that have kept still for a while (a road, the finish, a gate's
// arch) are drawn merged. Each one's mesh is baked into world space once; the pieces in view are
// joined into a few meshes (MeshJoin; apart by whether they receive shadows), so they cost a draw
// per pass and draw state instead of one per mesh.
//
// The joined meshes change only when a piece comes into view that they lack, or when one of
// theirs moves, changes or goes away; pieces that left the view stay until then. A piece that
// moves leaves them at once, and comes back after keeping still.
#pragma once

#include "platform/render/Bounds.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshJoin.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Engine {

class Material;
class MeshRenderer;

class StaticBatches {
public:
    // Frames a renderer's pose must keep before it is merged.
    static constexpr int StillFrames = 10;

    struct Joined {
        const Mesh* mesh;
        const std::vector<const Material*>* materials; // one per sub-mesh
        bool receiveShadows;
        uint32_t castless; // the parts that cast no shadow
        Bounds bounds;
    };

    // Starts a frame.
    void Begin();
    // Takes the renderer when it can be drawn merged (then it draws nothing of its own); `visible`
    // is whether it is in view this frame.
    bool Take(MeshRenderer& r, const Mesh& mesh, bool visible);
    // Rebuilds what changed; the merged meshes this frame draws.
    const std::vector<Joined>& Finish();

private:
    struct Piece {
        uint64_t key = 0; // pose, mesh and materials it was baked from
        int still = 0;    // frames the key has kept
        int64_t seen = -1;
        bool visible = false;
        bool drawn = false; // in its bucket's joined meshes
        int bucket = 0;     // 1: receives shadows
        bool casts = true;
        std::vector<const Material*> materials; // per sub-mesh
        Mesh baked;                             // world space, its sub-meshes as the mesh's
    };
    struct Bucket {
        bool dirty = false;
        std::vector<JoinedMesh> joined;
    };
    static uint64_t KeyOf(const MeshRenderer& r, const Mesh& mesh);
    void Rebuild(int bucket);

    int64_t _frame = 0;
    std::unordered_map<const MeshRenderer*, Piece> _pieces;
    Bucket _buckets[2]; // by receiving shadows
    std::vector<Joined> _joined;
};

} // namespace Engine
