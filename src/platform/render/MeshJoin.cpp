/*
 * Merges many small meshes into a few large ones in two steps. BakeMesh moves a source mesh into
 * its final place; JoinPieces then walks baked pieces in order, cuts them into runs whose distinct
 * material and shadow pairs fit one mesh, and writes each run out. Indices are gathered per pair
 * and only then laid end to end, so pieces sharing a pair also share a sub-mesh.
 */
#include "platform/render/MeshJoin.h"

#include "platform/render/Material.h"
#include "platform/render/RenderFrame.h"

#include <algorithm>
#include <tuple>

namespace Engine {

void BakeMesh(const Mesh& from, const Mat4& model, Mesh& out) {
    out.positions.resize(from.positions.size());
    out.normals.resize(from.positions.size());
    // Normals by the cofactor matrix, signed so a mirrored model keeps them outward.
    glm::mat3 m(model);
    // These cross products equal the inverse transpose times the determinant, with no division
    // that a flattened axis could break. Scale (2, 1, 1) gives the columns (1, 0, 0), (0, 2, 0),
    // (0, 0, 2), which tilts normals away from the stretched axis.
    glm::mat3 cofactor(glm::cross(m[1], m[2]), glm::cross(m[2], m[0]), glm::cross(m[0], m[1]));
    float sign = glm::dot(m[0], cofactor[0]) < 0 ? -1.0f : 1.0f;
    for (size_t i = 0; i < from.positions.size(); ++i) {
        out.positions[i] = Vec3(model * Vec4(from.positions[i], 1.0f));
        Vec3 n = i < from.normals.size() ? from.normals[i] : Vec3(0, 1, 0);
        n = cofactor * n * sign;
        float length = glm::length(n);
        out.normals[i] = length > 1e-12f ? n / length : Vec3(0, 1, 0);
    }
    out.uvs = from.uvs;
    out.colors = from.colors;
    out.indices = from.indices;
    out.subMeshes = from.subMeshes;
    out.MarkChanged();
}

void JoinPieces(const std::vector<JoinPiece>& pieces, std::vector<JoinedMesh>& out, std::string_view name) {
    struct Part {
        const Material* material;
        bool casts;
        bool operator==(const Part&) const = default;
    };
    size_t used = 0;
    std::vector<Part> parts;
    std::vector<std::vector<uint32_t>> lists; // per part of the mesh being joined
    for (size_t first = 0; first < pieces.size();) {
        parts.clear();
        size_t end = first;
        for (; end < pieces.size(); ++end) {
            size_t before = parts.size();
            for (const Material* m : *pieces[end].materials)
                if (std::find(parts.begin(), parts.end(), Part{m, pieces[end].casts}) == parts.end())
                    parts.push_back({m, pieces[end].casts});
            // The piece that overflows takes its new parts back out and starts the next mesh. A
            // first piece is accepted whatever its size, so the outer loop moves on every time.
            if (end > first && parts.size() > static_cast<size_t>(FrameData::MaxParts)) {
                parts.resize(before);
                break;
            }
        }
        // Must run before the lists are filled, since a part's position here becomes its sub-mesh
        // number. Untextured materials share key 0 and so sit together; ties keep first-seen
        // order.
        std::stable_sort(parts.begin(), parts.end(), [](const Part& x, const Part& y) {
            return std::make_tuple(x.material->HasTexture() ? x.material->Id() : 0, x.material->doubleSided) <
                   std::make_tuple(y.material->HasTexture() ? y.material->Id() : 0, y.material->doubleSided);
        });
        if (used == out.size()) {
            out.emplace_back();
            out.back().mesh = std::make_shared<Mesh>();
            out.back().mesh->name = name;
        }
        JoinedMesh& joined = out[used];
        Mesh& mesh = *joined.mesh;
        mesh.positions.clear();
        mesh.normals.clear();
        mesh.uvs.clear();
        mesh.colors.clear();
        mesh.indices.clear();
        mesh.subMeshes.clear();
        lists.assign(parts.size(), {});
        joined.bounds = {};
        for (size_t i = first; i < end; ++i) {
            const Mesh& baked = *pieces[i].baked;
            // Shifts a piece's indices past the vertices already joined: after a 24-vertex piece,
            // index 5 becomes 29.
            auto base = static_cast<uint32_t>(mesh.positions.size());
            mesh.positions.insert(mesh.positions.end(), baked.positions.begin(), baked.positions.end());
            mesh.normals.insert(mesh.normals.end(), baked.normals.begin(), baked.normals.end());
            mesh.uvs.insert(mesh.uvs.end(), baked.uvs.begin(), baked.uvs.end());
            mesh.colors.insert(mesh.colors.end(), baked.colors.begin(), baked.colors.end());
            for (int sub = 0; sub < baked.SubMeshCount(); ++sub) {
                Part part{(*pieces[i].materials)[sub], pieces[i].casts};
                auto k = std::find(parts.begin(), parts.end(), part) - parts.begin();
                Mesh::SubMesh range = baked.GetSubMesh(sub);
                for (uint32_t at = range.firstIndex; at < range.firstIndex + range.indexCount; ++at)
                    lists[k].push_back(base + baked.indices[at]);
            }
            joined.bounds.Encapsulate(baked.GetBounds());
        }
        joined.materials.clear();
        joined.castless = 0;
        for (size_t k = 0; k < parts.size(); ++k) {
            // The start is read before the part's indices are appended, so ranges follow one
            // another without gaps.
            mesh.subMeshes.push_back(
                {static_cast<uint32_t>(mesh.indices.size()), static_cast<uint32_t>(lists[k].size())});
            mesh.indices.insert(mesh.indices.end(), lists[k].begin(), lists[k].end());
            joined.materials.push_back(parts[k].material);
            if (!parts[k].casts) joined.castless |= 1u << k;
        }
        mesh.MarkChanged();
        ++used;
        first = end;
    }
    // Drops joined meshes left from an earlier call that needed more.
    out.resize(used);
}

} // namespace Engine
