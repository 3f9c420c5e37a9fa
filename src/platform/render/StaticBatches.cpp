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

void Bake(const Mesh& from, const Mat4& model, Mesh& out) {
    out.positions.resize(from.positions.size());
    out.normals.resize(from.positions.size());
    // Normals by the cofactor matrix, signed so a mirrored model keeps them outward (as the
    // vertex shader turns an instance's).
    glm::mat3 m(model);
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

} // namespace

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
    if (r.IsSkinned() || parts > FrameData::MaxParts) return false;
    for (int sub = 0; sub < parts; ++sub)
        if (r.MaterialFor(sub)->transparent) return false; // see-through parts keep their order
    Piece& p = _pieces[&r];
    uint64_t key = KeyOf(r, mesh);
    if (p.key != key) {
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
        Bake(mesh, r.GetObject().LocalToWorld(), p.baked);
        for (int sub = 0; sub < parts; ++sub)
            p.materials.push_back(r.MaterialFor(sub));
        p.bucket = r.receiveShadows ? 1 : 0;
        p.casts = r.castShadows;
    }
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
        const Bucket& bucket = _buckets[b];
        for (size_t i = 0; i < bucket.meshes.size(); ++i)
            _joined.push_back(
                {bucket.meshes[i].get(), &bucket.materials[i], b == 1, bucket.castless[i], bucket.bounds[i]});
    }
    return _joined;
}

void StaticBatches::Rebuild(int b) {
    Bucket& bucket = _buckets[b];
    bucket.dirty = false;
    std::vector<Piece*> pieces;
    for (auto& [renderer, p] : _pieces) {
        if (p.bucket != b) continue;
        p.drawn = false;
        if (p.seen == _frame && p.visible && !p.baked.indices.empty()) pieces.push_back(&p);
    }
    // A fixed order (not the renderers' addresses), so two runs draw alike.
    std::sort(pieces.begin(), pieces.end(), [](const Piece* x, const Piece* y) {
        const Bounds &a = x->baked.GetBounds(), &c = y->baked.GetBounds();
        return std::tie(a.min.z, a.min.x, a.min.y, x->key) < std::tie(c.min.z, c.min.x, c.min.y, y->key);
    });

    size_t used = 0;
    std::vector<Part> parts;
    std::vector<std::vector<uint32_t>> lists; // per part of the mesh being joined
    for (size_t first = 0; first < pieces.size();) {
        // Take pieces while their parts (a material on casting pieces or on the others) fit.
        parts.clear();
        size_t end = first;
        for (; end < pieces.size(); ++end) {
            size_t before = parts.size();
            for (const Material* m : pieces[end]->materials)
                if (std::find(parts.begin(), parts.end(), Part{m, pieces[end]->casts}) == parts.end())
                    parts.push_back({m, pieces[end]->casts});
            if (end > first && parts.size() > static_cast<size_t>(FrameData::MaxParts)) {
                parts.resize(before);
                break;
            }
        }
        // Parts of one draw state side by side, so each draw keeps to one span of the mesh.
        std::stable_sort(parts.begin(), parts.end(), [](const Part& x, const Part& y) {
            return std::make_tuple(x.material->HasTexture() ? x.material->Id() : 0, x.material->doubleSided) <
                   std::make_tuple(y.material->HasTexture() ? y.material->Id() : 0, y.material->doubleSided);
        });
        if (used == bucket.meshes.size()) {
            bucket.meshes.push_back(std::make_shared<Mesh>());
            bucket.meshes.back()->name = "Static";
            bucket.materials.emplace_back();
            bucket.castless.emplace_back();
            bucket.bounds.emplace_back();
        }
        Mesh& mesh = *bucket.meshes[used];
        mesh.positions.clear();
        mesh.normals.clear();
        mesh.uvs.clear();
        mesh.colors.clear();
        mesh.indices.clear();
        mesh.subMeshes.clear();
        lists.assign(parts.size(), {});
        Bounds bounds;
        for (size_t i = first; i < end; ++i) {
            Piece& p = *pieces[i];
            p.drawn = true;
            const Mesh& baked = p.baked;
            auto base = static_cast<uint32_t>(mesh.positions.size());
            mesh.positions.insert(mesh.positions.end(), baked.positions.begin(), baked.positions.end());
            mesh.normals.insert(mesh.normals.end(), baked.normals.begin(), baked.normals.end());
            mesh.uvs.insert(mesh.uvs.end(), baked.uvs.begin(), baked.uvs.end());
            mesh.colors.insert(mesh.colors.end(), baked.colors.begin(), baked.colors.end());
            for (int sub = 0; sub < baked.SubMeshCount(); ++sub) {
                auto k =
                    std::find(parts.begin(), parts.end(), Part{p.materials[sub], p.casts}) - parts.begin();
                Mesh::SubMesh range = baked.GetSubMesh(sub);
                for (uint32_t at = range.firstIndex; at < range.firstIndex + range.indexCount; ++at)
                    lists[k].push_back(base + baked.indices[at]);
            }
            bounds.Encapsulate(baked.GetBounds());
        }
        std::vector<const Material*>& materials = bucket.materials[used];
        materials.clear();
        uint32_t castless = 0;
        for (size_t k = 0; k < parts.size(); ++k) {
            mesh.subMeshes.push_back(
                {static_cast<uint32_t>(mesh.indices.size()), static_cast<uint32_t>(lists[k].size())});
            mesh.indices.insert(mesh.indices.end(), lists[k].begin(), lists[k].end());
            materials.push_back(parts[k].material);
            if (!parts[k].casts) castless |= 1u << k;
        }
        mesh.MarkChanged();
        bucket.castless[used] = castless;
        bucket.bounds[used] = bounds;
        ++used;
        first = end;
    }
    bucket.meshes.resize(used);
    bucket.materials.resize(used);
    bucket.castless.resize(used);
    bucket.bounds.resize(used);
}

} // namespace Engine
