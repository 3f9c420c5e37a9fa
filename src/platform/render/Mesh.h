// Mesh: CPU vertex data (positions, normals, uvs, colours, triangle indices in sub-meshes) with
// optional blend shapes (per-vertex position and normal deltas at full weight). Meshes are made
// by generators (MeshGenerators.h) from JSON descriptions, so no binary art ships:
//   content/Meshes/Cup/Tumbler.json = {"generator": "lathe", "profile": [[0.3, 0], ...], ...}
// A mesh is loaded by path through Resources::Load<Mesh>, or written inline in a renderer's
// `mesh` field (a path string or a description object; see MeshRef).
//
// The GPU side caches buffers by Id() and re-uploads when Version() changes, so code that edits
// the vectors calls MarkChanged().
#pragma once

#include "platform/core/Reflection.h"
#include "platform/render/Bounds.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Mesh {
public:
    struct SubMesh {
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
    };
    struct BlendShape {
        std::string name;
        std::vector<Vec3> deltaPositions; // one per vertex, at weight 100
        std::vector<Vec3> deltaNormals;   // empty or one per vertex
    };

    Mesh();
    ~Mesh();
    Mesh(const Mesh&);
    Mesh(Mesh&&) noexcept;
    Mesh& operator=(const Mesh&);
    Mesh& operator=(Mesh&&) noexcept;

    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors; // multiplied with the material colour; white when missing
    std::vector<uint32_t> indices;
    // Index ranges drawn with the renderer's material slots; empty means one range over all.
    std::vector<SubMesh> subMeshes;
    std::vector<BlendShape> blendShapes;

    // Lighter copies for when the mesh is small on screen, lightest last: lods[k] is drawn where
    // the mesh's box spans less than `below` of the view's height (same parts, same shapes).
    struct Lod {
        std::shared_ptr<Mesh> mesh;
        float below = 0;
    };
    std::vector<Lod> lods;
    // A level changes only once the size is this share past its threshold, so a part that sits
    // near one does not flicker between two meshes as it moves.
    static constexpr float LodHysteresis = 0.15f;
    // The level to draw at `screenSize` (0: this mesh, k: lods[k - 1]) coming from `current`.
    int LodFor(float screenSize, int current) const;
    const Mesh& AtLevel(int level) const;

    int VertexCount() const { return static_cast<int>(positions.size()); }
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
    int SubMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
    SubMesh GetSubMesh(int index) const;
    int BlendShapeCount() const { return static_cast<int>(blendShapes.size()); }
    // -1 when there is no shape of that name.
    int BlendShapeIndex(std::string_view shapeName) const;

    // Local box of the base shape.
    const Bounds& GetBounds() const { return _bounds; }
    // Local box that also holds every blend shape at full weight (what a morphing renderer uses).
    const Bounds& GetMorphBounds() const { return _morphBounds; }

    // Call after editing the vectors: fills missing normals/uvs/colours, recomputes the boxes,
    // and bumps the version so GPU copies are refreshed.
    void MarkChanged();
    void RecalculateNormals();
    // Checks sizes and index ranges; a broken mesh is emptied (with one log line) rather than
    // read out of range later.
    bool Validate(std::string_view context);

    uint64_t Id() const { return _id; }
    uint64_t Version() const { return _version; }

    // Base shape plus each blend shape's deltas times weight / 100 (weights 0..100, more weights
    // than shapes are ignored). Writes positions and normals into `out` (other data copied once).
    void ApplyBlendShapes(const std::vector<float>& weights, Mesh& out) const;

    // Resources::Load<Mesh>("Meshes/Cup/Tumbler") reads the description file and generates it.
    static std::shared_ptr<Mesh> LoadAsset(std::string_view path);

private:
    void RecalculateBounds();
    uint64_t _id;
    uint64_t _version = 1;
    Bounds _bounds;
    Bounds _morphBounds;
};

// The vertex stream a GPU draws a mesh from, where every vertex belongs to one sub-mesh (its
// part, which picks the material): a vertex two sub-meshes share is split in two. Indices keep
// their places, so sub-mesh ranges still hold.
struct PartedVertices {
    std::vector<uint32_t> source;  // per GPU vertex: the mesh vertex it copies
    std::vector<uint8_t> part;     // per GPU vertex: its sub-mesh (255 for indices in none)
    std::vector<uint32_t> indices; // into the GPU vertices
};
PartedVertices SplitVerticesByPart(const Mesh& mesh);

// A renderer's mesh field: a resource path ("Meshes/Coin") or an inline description object.
struct MeshRef {
    std::string path; // empty for inline meshes
    Json description; // the inline description (null for paths)
    std::shared_ptr<Mesh> mesh;

    Mesh* Get() const { return mesh.get(); }
    Mesh* operator->() const { return mesh.get(); }
    explicit operator bool() const { return mesh != nullptr; }
    static MeshRef FromMesh(std::shared_ptr<Mesh> m) { return MeshRef{"", nullptr, std::move(m)}; }
};

template <>
struct FieldCodec<MeshRef, void> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static constexpr bool hasRefs = false;
    static bool Read(const Json& j, MeshRef& out, LoadContext& ctx, std::string& error);
    static Json Write(const MeshRef& v, const SaveContext&);
    static void Remap(MeshRef&, const CloneMap&) {}
};

} // namespace Engine
