// MovingBatches: small opaque parts of which few share a mesh in view (the runner's pieces, a
// swaying palm, a saw) are joined into one mesh per frame (MeshJoin), so they cost a draw per
// pass and draw state instead of one per mesh. Meshes with more in view than InstancesAtMost
// stay instanced, which costs less than moving their vertices on the CPU. A joined mesh is made
// again only when one of its parts moved or changed.
#pragma once

#include "platform/render/Bounds.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshJoin.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

class Material;
class Mesh;
class MeshRenderer;

class MovingBatches {
public:
    static constexpr int InstancesAtMost = 4;
    static constexpr int VerticesAtMost = 8192;

    struct Candidate {
        MeshRenderer* renderer;
        const Mesh* mesh;
        Bounds bounds;
        float depth, farSide; // along the view: its centre, its far side
        bool casts;           // into this frame's shadow map
    };
    struct Joined {
        const JoinedMesh* joined;
        bool receiveShadows;
        float farSide; // the nearest far side of its parts
    };

    // Whether the renderer could be joined: opaque, not morphing, small.
    static bool Suits(const MeshRenderer& r, const Mesh& mesh);

    void Begin() { _candidates.clear(); }
    void Add(const Candidate& c) { _candidates.push_back(c); }
    // Joins the parts of meshes with few in view; the others go to `alone`, to draw instanced.
    const std::vector<Joined>& Finish(std::vector<Candidate>& alone);

private:
    struct Bucket {
        uint64_t key = 0; // what the joined meshes were made from
        std::vector<JoinedMesh> joined;
        float farSide = 0;
    };
    std::vector<Candidate> _candidates;
    std::vector<const Candidate*> _taken[2];
    struct Baked {
        Mesh mesh;
        std::vector<const Material*> materials;
    };
    std::vector<std::unique_ptr<Baked>> _baked; // kept for the next frame's joins
    std::vector<JoinPiece> _pieces;
    Bucket _buckets[2]; // by receiving shadows
    std::vector<Joined> _joined;
};

} // namespace Engine
