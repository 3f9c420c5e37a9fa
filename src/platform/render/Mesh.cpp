/*
 * Keeps a mesh's CPU data consistent from loading to drawing. LoadAsset and the field codec get a
 * mesh from GenerateMesh and pass it through Validate, which empties it when indices or sizes do
 * not fit. MarkChanged is the common last step after edits: it evens out the per-vertex arrays,
 * then recomputes the boxes, then bumps the version. The rest reads a finished mesh: picking a
 * level of detail, blending shapes into a scratch mesh, and splitting vertices by part.
 */
#include "platform/render/Mesh.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/MeshGenerators.h"

#include <algorithm>
#include <atomic>
#include <map>

namespace Engine {

namespace {
uint64_t NextMeshId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}
} // namespace

Mesh::Mesh() : _id(NextMeshId()) {}
// Out of line: a mesh is many vectors, and their teardown need not be copied into every caller.
Mesh::~Mesh() = default;
Mesh::Mesh(const Mesh&) = default;
Mesh::Mesh(Mesh&&) noexcept = default;
Mesh& Mesh::operator=(const Mesh&) = default;
Mesh& Mesh::operator=(Mesh&&) noexcept = default;

// Without sub-meshes the index is not looked at and one range covers the whole list. With them, an
// index out of range gives an empty range.
Mesh::SubMesh Mesh::GetSubMesh(int index) const {
    if (subMeshes.empty()) return SubMesh{0, static_cast<uint32_t>(indices.size())};
    if (index < 0 || index >= static_cast<int>(subMeshes.size())) return SubMesh{};
    return subMeshes[index];
}

// The first part to use a vertex keeps its slot; each other part gets one copy appended at the
// end. In a 100-vertex mesh where parts 0 and 1 share only vertex 5, part 0 keeps index 5 and part
// 1's indices become 100, with source[100] = 5.
PartedVertices SplitVerticesByPart(const Mesh& mesh) {
    PartedVertices out;
    size_t n = mesh.positions.size();
    out.source.resize(n);
    for (size_t v = 0; v < n; ++v)
        out.source[v] = static_cast<uint32_t>(v);
    out.part.assign(n, 255);
    out.indices = mesh.indices;
    std::vector<uint8_t> indexPart(mesh.indices.size(), 255);
    for (int k = 0; k < mesh.SubMeshCount(); ++k) {
        Mesh::SubMesh sub = mesh.GetSubMesh(k);
        // Parts stop at 254 because 255 marks an index in no sub-mesh.
        for (uint32_t i = sub.firstIndex; i < sub.firstIndex + sub.indexCount && i < indexPart.size(); ++i)
            indexPart[i] = static_cast<uint8_t>(std::min(k, 254));
    }
    std::vector<bool> taken(n, false);
    std::map<std::pair<uint32_t, uint8_t>, uint32_t> copies; // (vertex, part) -> its copy
    for (size_t i = 0; i < out.indices.size(); ++i) {
        uint32_t v = out.indices[i];
        uint8_t part = indexPart[i];
        if (v >= n) continue;
        if (!taken[v]) {
            taken[v] = true;
            out.part[v] = part;
            continue;
        }
        if (out.part[v] == part) continue;
        auto [it, added] = copies.try_emplace({v, part}, static_cast<uint32_t>(out.source.size()));
        if (added) {
            out.source.push_back(v);
            out.part.push_back(part);
        }
        out.indices[i] = it->second;
    }
    return out;
}

// With below = 0.2 the thresholds are 0.17 and 0.23. At 0.2 lighter is 0 and heavier is 1, so
// whichever of the two was current stays; at 0.16 both are 1 and at 0.25 both are 0, which forces
// the level.
int Mesh::LodFor(float screenSize, int current) const {
    // Lighter as soon as the size is well under a threshold, heavier only once it is well over.
    int lighter = 0, heavier = 0;
    for (size_t k = 0; k < lods.size(); ++k) {
        if (screenSize < lods[k].below * (1 - LodHysteresis)) lighter = static_cast<int>(k) + 1;
        if (screenSize < lods[k].below * (1 + LodHysteresis)) heavier = static_cast<int>(k) + 1;
    }
    return std::clamp(current, lighter, heavier);
}

// A level past the last gives the lightest copy, so a level remembered from before need not be
// checked against lods.
const Mesh& Mesh::AtLevel(int level) const {
    if (level <= 0 || lods.empty()) return *this;
    return *lods[std::min<size_t>(static_cast<size_t>(level), lods.size()) - 1].mesh;
}

int Mesh::BlendShapeIndex(std::string_view shapeName) const {
    for (size_t i = 0; i < blendShapes.size(); ++i)
        if (blendShapes[i].name == shapeName) return static_cast<int>(i);
    return -1;
}

// The cross product's length is twice the triangle's area, so larger triangles weigh more in a
// shared vertex's normal.
void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vec3(0.0f));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // MarkChanged can get here before Validate has checked the indices.
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        // Vertices in no triangle, or only in flat ones, have a sum near zero and get straight up.
        float len = glm::length(n);
        n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
    }
}

bool Mesh::Validate(std::string_view context) {
    // With a broken lighter copy the mesh itself draws at every size.
    for (const Lod& lod : lods)
        if (!lod.mesh->Validate(context)) {
            lods.clear();
            break;
        }
    size_t n = positions.size();
    std::string problem;
    for (uint32_t i : indices)
        if (i >= n) {
            problem = "index " + std::to_string(i) + " beyond " + std::to_string(n) + " vertices";
            break;
        }
    if (problem.empty() && indices.size() % 3 != 0) problem = "index count is not a multiple of 3";
    // Added in 64 bits: a firstIndex of 4294967295 with a count of 2 would wrap to 1 in 32 bits
    // and pass.
    for (auto& s : subMeshes)
        if (problem.empty() && (uint64_t(s.firstIndex) + s.indexCount > indices.size()))
            problem = "sub-mesh range beyond the index list";
    for (auto& shape : blendShapes)
        if (problem.empty() && shape.deltaPositions.size() != n)
            problem = "blend shape \"" + shape.name + "\" has " +
                      std::to_string(shape.deltaPositions.size()) + " deltas for " + std::to_string(n) +
                      " vertices";
    if (problem.empty()) return true;
    Log::Error(std::string(context) + ": broken mesh \"" + name + "\": " + problem + "; drawn empty");
    lods.clear();
    positions.clear();
    normals.clear();
    uvs.clear();
    colors.clear();
    indices.clear();
    subMeshes.clear();
    blendShapes.clear();
    MarkChanged();
    return false;
}

// Normals of the wrong count are rebuilt from the triangles; the other arrays keep their values
// and are padded or cut. The boxes come after that because they read the resized deltas.
void Mesh::MarkChanged() {
    size_t n = positions.size();
    if (normals.size() != n) RecalculateNormals();
    if (uvs.size() != n) uvs.resize(n, Vec2(0.0f));
    if (colors.size() != n) colors.resize(n, Color(1.0f));
    for (auto& s : blendShapes) {
        if (s.deltaPositions.size() != n) s.deltaPositions.resize(n, Vec3(0.0f));
        if (!s.deltaNormals.empty() && s.deltaNormals.size() != n) s.deltaNormals.resize(n, Vec3(0.0f));
    }
    RecalculateBounds();
    ++_version;
}

void Mesh::RecalculateBounds() {
    _bounds = {};
    for (const Vec3& p : positions)
        _bounds.Encapsulate(p);
    _morphBounds = _bounds;
    for (const auto& s : blendShapes)
        for (size_t i = 0; i < positions.size() && i < s.deltaPositions.size(); ++i)
            _morphBounds.Encapsulate(positions[i] + s.deltaPositions[i]);
}

void Mesh::ApplyBlendShapes(const std::vector<float>& weights, Mesh& out) const {
    // Equal counts are taken to mean that `out` was filled from this mesh before, so a scratch
    // mesh should stay with one source.
    if (out.positions.size() != positions.size() || out.indices.size() != indices.size()) {
        out.name = name;
        out.uvs = uvs;
        out.colors = colors;
        out.indices = indices;
        out.subMeshes = subMeshes;
        out.blendShapes.clear();
    }
    // Starting from the base shape each time keeps earlier weights from adding up.
    out.positions = positions;
    out.normals = normals;
    size_t shapes = std::min(weights.size(), blendShapes.size());
    bool normalsMoved = false;
    for (size_t s = 0; s < shapes; ++s) {
        float w = weights[s] / 100.0f;
        if (w == 0.0f) continue;
        const BlendShape& shape = blendShapes[s];
        size_t n = std::min(positions.size(), shape.deltaPositions.size());
        for (size_t i = 0; i < n; ++i)
            out.positions[i] += shape.deltaPositions[i] * w;
        if (!shape.deltaNormals.empty()) {
            normalsMoved = true;
            size_t m = std::min(out.normals.size(), shape.deltaNormals.size());
            for (size_t i = 0; i < m; ++i)
                out.normals[i] += shape.deltaNormals[i] * w;
        }
    }
    if (normalsMoved)
        for (auto& nn : out.normals) {
            float len = glm::length(nn);
            nn = len > 1e-12f ? nn / len : Vec3(0, 1, 0);
        }
    out.MarkChanged();
}

// Returns null when the JSON cannot be read; a broken mesh comes back emptied instead.
std::shared_ptr<Mesh> Mesh::LoadAsset(std::string_view path) {
    auto json = Resources::ReadJson(path);
    if (!json) return nullptr;
    LoadContext ctx("content/" + std::string(path));
    auto mesh = GenerateMesh(*json, ctx);
    if (mesh->name.empty()) mesh->name = std::string(path);
    for (const Lod& lod : mesh->lods)
        lod.mesh->name = mesh->name;
    mesh->Validate(ctx.file);
    return mesh;
}

// ---------------------------------------------------------------- field codec

bool FieldCodec<MeshRef, void>::Read(const Json& j, MeshRef& out, LoadContext& ctx, std::string& error) {
    if (j.is_null()) {
        out = {};
        return true;
    }
    // Path and description exclude each other: each branch clears the other's field, and Write
    // picks by which one is set.
    if (j.is_string()) {
        out.path = j.get<std::string>();
        out.description = nullptr;
        out.mesh = Resources::Load<Mesh>(out.path);
        // A path that fails to load stays in `out`, so Write still gives it back.
        if (!out.mesh) {
            error = "cannot load mesh \"" + out.path + "\"";
            return false;
        }
        return true;
    }
    if (j.is_object()) {
        out.path.clear();
        out.description = j;
        out.mesh = GenerateMesh(j, ctx);
        out.mesh->Validate(ctx.Where());
        return true;
    }
    error = "expected a mesh path or a mesh description object, got " + JsonTypeName(j);
    return false;
}

// A mesh set from code has neither and is written as null.
Json FieldCodec<MeshRef, void>::Write(const MeshRef& v, const SaveContext&) {
    if (!v.path.empty()) return v.path;
    if (!v.description.is_null()) return v.description;
    return nullptr;
}

} // namespace Engine
