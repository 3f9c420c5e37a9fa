#include "platform/render/RenderFrame.h"

#include "platform/camera/Camera.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/TextMesh.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace Engine {

namespace {
uint64_t Fnv(uint64_t h, const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}
} // namespace

void FrameData::Clear() {
    hasCamera = false;
    materials.clear();
    instances.clear();
    shadowInstances.clear();
    opaque.clear();
    transparent.clear();
    shadowCasters.clear();
    casterBounds = {};
    texts.clear();
    particles.clear();
    overlayParticles.clear();
    visibleRenderers = culledRenderers = 0;
    light = {};
}

uint32_t FrameBuilder::RunSlot(FrameData& out) {
    auto place = [&] {
        constexpr size_t page = FrameData::MaterialsPerPage;
        if (out.materials.size() % page + _run.size() > page)
            out.materials.resize((out.materials.size() / page + 1) * page, nullptr);
        auto first = static_cast<uint32_t>(out.materials.size());
        out.materials.insert(out.materials.end(), _run.begin(), _run.end());
        return first;
    };
    if (_run.size() == 1) {
        auto it = _slots.find(_run[0]);
        if (it == _slots.end()) it = _slots.emplace(_run[0], place()).first;
        return it->second;
    }
    auto it = _runs.find(_run);
    if (it == _runs.end()) it = _runs.emplace(_run, place()).first;
    return it->second;
}

void FrameBuilder::Emit(const Item* items, size_t count, std::vector<InstanceData>& instances,
                        std::vector<DrawBatch>& batches, bool withState) {
    for (size_t i = 0; i < count; ++i) {
        const Item& it = items[i];
        DrawBatch* last = batches.empty() ? nullptr : &batches.back();
        bool same = last && last->mesh == it.mesh && last->firstIndex == it.firstIndex &&
                    last->indexCount == it.indexCount && last->morph == it.morph &&
                    last->palettePage == it.page && (!withState || last->state == it.state);
        if (!same) {
            DrawBatch b;
            b.mesh = it.mesh;
            b.subMesh = it.subMesh;
            b.firstIndex = it.firstIndex;
            b.indexCount = it.indexCount;
            b.material = it.material;
            b.morph = it.morph;
            b.state = it.state;
            b.palettePage = it.page;
            b.depth = it.depth;
            b.firstInstance = static_cast<uint32_t>(instances.size());
            batches.push_back(b);
            last = &batches.back();
        }
        instances.push_back(it.instance);
        ++last->instanceCount;
    }
}

void FrameBuilder::EmitTransparent(FrameData& out) {
    // Group by what one draw shares, far to near inside a group; then the groups by sort order,
    // farthest first.
    std::stable_sort(_transparent.begin(), _transparent.end(), [](const Item& a, const Item& b) {
        auto ka =
            std::make_tuple(a.material->sortOrder, a.state, a.page, a.mesh->Id(), a.firstIndex, a.indexCount);
        auto kb =
            std::make_tuple(b.material->sortOrder, b.state, b.page, b.mesh->Id(), b.firstIndex, b.indexCount);
        if (ka != kb) return ka < kb;
        return a.depth > b.depth;
    });
    EmitRuns(_transparent, true, out.instances, out.transparent);
}

void FrameBuilder::EmitRuns(const std::vector<Item>& items, bool seeThrough,
                            std::vector<InstanceData>& instances, std::vector<DrawBatch>& batches) {
    // A run is one draw: items of one key, sorted next to each other. See-through runs keep to
    // their sort order and go farthest first; opaque ones go by their nearest item.
    _groups.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        int order = seeThrough ? it.material->sortOrder : 0;
        bool joins = i > 0 && [&] {
            const Item& p = items[i - 1];
            return _groups.back().order == order && p.state == it.state && p.page == it.page &&
                   p.mesh == it.mesh && p.firstIndex == it.firstIndex && p.indexCount == it.indexCount;
        }();
        if (joins)
            ++_groups.back().count;
        else
            _groups.push_back({it.depth, order, i, 1});
    }
    std::stable_sort(_groups.begin(), _groups.end(), [seeThrough](const Group& a, const Group& b) {
        if (a.order != b.order) return a.order < b.order;
        return seeThrough ? a.depth > b.depth : a.depth < b.depth;
    });
    for (const Group& g : _groups)
        Emit(&items[g.first], g.count, instances, batches, true);
}

void FrameBuilder::JoinSmallCasters() {
    _small.clear();
    size_t kept = 0;
    int runs = 0;
    uint64_t key = 14695981039346656037ull;
    for (const Item& c : _casters) {
        if (c.morph || c.mesh->VertexCount() > JoinedCasterVerticesAtMost) {
            _casters[kept++] = c;
            continue;
        }
        const Item* last = _small.empty() ? nullptr : &_small.back();
        if (!last || last->mesh != c.mesh || last->firstIndex != c.firstIndex ||
            last->indexCount != c.indexCount)
            ++runs;
        _small.push_back(c);
        uint64_t what[4] = {c.mesh->Id(), c.mesh->Version(), c.firstIndex, c.indexCount};
        key = Fnv(key, what, sizeof what);
        key = Fnv(key, &c.instance.model, sizeof c.instance.model);
        key = Fnv(key, &c.instance.params.z, sizeof c.instance.params.z);
    }
    _casters.resize(kept);
    if (runs < 2) { // as few draws without joining
        _casters.insert(_casters.end(), _small.begin(), _small.end());
        return;
    }
    key |= 1; // never the 0 of a mesh not made yet
    Mesh& joined = *_joinedCasters;
    if (key != _joinedKey) {
        _joinedKey = key;
        joined.name = "Shadow casters";
        joined.positions.clear();
        joined.indices.clear();
        for (const Item& c : _small) {
            const Mesh& from = *c.mesh;
            auto base = static_cast<uint32_t>(joined.positions.size());
            for (const Vec3& p : from.positions)
                joined.positions.push_back(Vec3(c.instance.model * Vec4(p, 1.0f)));
            // The parts the draw would show: inside its range, and not hidden by the instance.
            auto hidden = static_cast<uint32_t>(c.instance.params.z);
            for (int k = 0; k < from.SubMeshCount(); ++k) {
                if (k < FrameData::MaxParts && (hidden >> k & 1u)) continue;
                Mesh::SubMesh sub = from.GetSubMesh(k);
                uint32_t lo = std::max(sub.firstIndex, c.firstIndex);
                uint32_t hi = std::min(sub.firstIndex + sub.indexCount, c.firstIndex + c.indexCount);
                for (uint32_t i = lo; i < hi; ++i)
                    joined.indices.push_back(base + from.indices[i]);
            }
        }
        joined.normals.assign(joined.positions.size(), Vec3(0, 1, 0)); // depth only
        joined.MarkChanged();
    }
    Item item = _small.front();
    item.mesh = &joined;
    item.subMesh = -1;
    item.firstIndex = 0;
    item.indexCount = static_cast<uint32_t>(joined.indices.size());
    item.instance = InstanceData{};
    item.state = 0;
    item.page = 0;
    _casters.push_back(item);
}

void FrameBuilder::PlaceShadow(FrameData& out) {
    if (out.light.shadows <= 0 || out.shadowCasters.empty()) {
        _shadowKey = 0;
        return;
    }
    // The lit region: a sphere around the near part of the view, snapped to whole texels so
    // shadows do not shimmer as the camera moves.
    const auto& level = QualitySettings::Current();
    int size = std::clamp(level.shadowResolution, 256, 4096);
    float radius = level.shadowDistance * 0.5f;
    Vec3 centre = out.cameraPosition + out.cameraForward * (radius + out.nearPlane);
    Vec3 dir = glm::normalize(out.light.direction);
    Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Mat4 view = glm::lookAtRH(Vec3(0.0f), dir, up);
    Vec3 c = Vec3(view * Vec4(centre, 1.0f));
    float texel = 2 * radius / static_cast<float>(size);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    Mat4 proj = glm::orthoRH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius, -c.z - radius * 3,
                                -c.z + radius * 3);
    out.lightViewProj = proj * view;

    // What the map shows: its projection, every caster's pose and blend weights, the meshes.
    uint64_t key = 14695981039346656037ull;
    key = Fnv(key, &out.lightViewProj, sizeof out.lightViewProj);
    key = Fnv(key, &size, sizeof size);
    for (const InstanceData& inst : out.shadowInstances) {
        key = Fnv(key, &inst.model, sizeof inst.model);
        key = Fnv(key, &inst.weights, sizeof inst.weights);
        key = Fnv(key, &inst.params.z, sizeof inst.params.z);
    }
    for (const DrawBatch& b : out.shadowCasters) {
        uint64_t parts[5] = {b.mesh->Id(), b.mesh->Version(), b.firstIndex, b.indexCount, b.instanceCount};
        key = Fnv(key, parts, sizeof parts);
    }
    key |= 1; // never 0, which means "no map"
    out.shadowReused = key == _shadowKey;
    _shadowKey = key;
}

int ShownTriangles(const DrawBatch& batch, const std::vector<InstanceData>& instances) {
    int whole = static_cast<int>(batch.indexCount / 3 * batch.instanceCount);
    if (batch.subMesh >= 0 || batch.mesh->SubMeshCount() == 1) return whole;
    int shown = 0;
    for (uint32_t i = batch.firstInstance;
         i < batch.firstInstance + batch.instanceCount && i < instances.size(); ++i) {
        auto hidden = static_cast<uint32_t>(instances[i].params.z);
        for (int k = 0; k < batch.mesh->SubMeshCount(); ++k) {
            Mesh::SubMesh sub = batch.mesh->GetSubMesh(k);
            bool inside = sub.firstIndex >= batch.firstIndex &&
                          sub.firstIndex + sub.indexCount <= batch.firstIndex + batch.indexCount;
            if (inside && !(hidden >> k & 1u)) shown += static_cast<int>(sub.indexCount / 3);
        }
    }
    return shown;
}

Camera* FindRenderCamera(Scene& scene) {
    Camera* main = Camera::Main();
    if (main && main->HasScene() && &main->GetScene() == &scene && main->IsActiveAndEnabled()) return main;
    for (Camera* c : scene.FindComponents<Camera>())
        if (c->IsActiveAndEnabled()) return c;
    return nullptr;
}

namespace {
// Sub-meshes that follow one another over the whole index list can be drawn as one range.
bool PartsTileIndices(const Mesh& mesh) {
    int n = mesh.SubMeshCount();
    if (n > FrameData::MaxParts) return false;
    uint32_t next = 0;
    for (int k = 0; k < n; ++k) {
        Mesh::SubMesh sub = mesh.GetSubMesh(k);
        if (sub.firstIndex != next) return false;
        next += sub.indexCount;
    }
    return next == mesh.indices.size();
}
} // namespace

void FrameBuilder::AddRenderer(MeshRenderer& r, const Mesh& mesh, const Bounds& bounds, bool visible,
                               FrameData& out, float shadowRange) {
    if (visible)
        ++out.visibleRenderers;
    else
        ++out.culledRenderers;
    if (_static.Take(r, mesh, visible) || !visible) return;
    float depth = glm::dot(bounds.Center() - out.cameraPosition, out.cameraForward);
    float extent = glm::length(bounds.Extents());
    bool casts = r.castShadows && out.light.shadows > 0 && depth < shadowRange + extent;
    // A renderer that draws a baked copy of its own has no lighter ones.
    bool leveled = !mesh.lods.empty() && &mesh == r.GetMesh();
    const Mesh& drawn = leveled ? mesh.AtLevel(LevelOfDetail(r, mesh, depth, out)) : mesh;
    // The shadow map's texels are coarser than any level's facets: every caster of a mesh takes
    // its lightest copy, so the map keeps one draw per mesh whatever levels the view shows.
    const Mesh* caster = leveled ? mesh.lods.back().mesh.get() : nullptr;
    if (MovingBatches::Suits(r, drawn))
        _moving.Add({&r, &drawn, bounds, depth, depth + extent, casts});
    else
        AddInstance(r, drawn, bounds, depth, depth + extent, casts, out, caster);
}

int FrameBuilder::LevelOfDetail(MeshRenderer& r, const Mesh& mesh, float depth, const FrameData& out) {
    // The local box's diagonal, scaled: a world box would grow and shrink as a cup tilts.
    const Mat4& model = r.GetObject().LocalToWorld();
    float scale =
        std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    float span = 2 * glm::length(r.LocalBounds().Extents()) * scale;
    float height = 2 * std::max(depth, out.nearPlane) * std::tan(0.5f * out.fieldOfView * Deg2Rad);
    r.SetLodLevel(mesh.LodFor(span / height * QualitySettings::Current().lodBias, r.LodLevel()));
    return r.LodLevel();
}

void FrameBuilder::AddInstance(MeshRenderer& r, const Mesh& mesh, const Bounds& bounds, float depth,
                               float farSide, bool casts, FrameData& out, const Mesh* caster) {
    InstanceData inst;
    inst.model = r.GetObject().LocalToWorld();
    inst.params.y = r.receiveShadows ? 1.0f : 0.0f;
    bool morph = false;
    if (r.IsSkinned()) {
        auto& s = static_cast<SkinnedMeshRenderer&>(r);
        if (s.BlendsOnGpu() && mesh.BlendShapeCount() > 0) {
            inst.weights = s.GpuWeights();
            morph = true;
        }
    }
    _materials.clear();
    for (int sub = 0; sub < mesh.SubMeshCount(); ++sub)
        _materials.push_back(r.MaterialFor(sub));
    AddParts(mesh, _materials, inst, morph, depth, farSide, casts, bounds, false, out, 0, caster);
}

void FrameBuilder::AddParts(const Mesh& mesh, const std::vector<const Material*>& materials,
                            InstanceData inst, bool morph, float depth, float farSide, bool casts,
                            const Bounds& bounds, bool ownRanges, FrameData& out, uint32_t castless,
                            const Mesh* caster) {
    if (!caster) caster = &mesh;
    int parts = mesh.SubMeshCount();
    bool merged = PartsTileIndices(mesh);
    size_t castersBefore = _casters.size();
    uint32_t slot = 0;
    if (merged) {
        _run = materials;
        slot = RunSlot(out);
    }
    auto stateOf = [&](const Material* m) -> uint64_t {
        // Textured materials draw alone (one texture per draw); so does each side mode.
        return (m->HasTexture() ? m->Id() << 2 : 0) | (m->doubleSided ? 2u : 0u) | (morph ? 1u : 0u);
    };
    // The parts one draw shows together share its state, see-through-ness and sort order.
    auto sameDraw = [&](const Material* a, const Material* b) {
        return stateOf(a) == stateOf(b) && a->transparent == b->transparent &&
               (!a->transparent || a->sortOrder == b->sortOrder);
    };
    uint32_t all = merged ? (1u << parts) - 1 : 0, done = 0, seeThrough = 0;
    Mesh::SubMesh whole{0, static_cast<uint32_t>(mesh.indices.size())};
    for (int sub = 0; sub < parts; ++sub) {
        if (done >> sub & 1u) continue;
        Mesh::SubMesh range = mesh.GetSubMesh(sub);
        if (range.indexCount == 0) continue;
        const Material* m = materials[sub];
        uint32_t shown = 1u << sub;
        if (merged) {
            int last = sub;
            for (int other = sub + 1; other < parts; ++other)
                if (sameDraw(m, materials[other])) {
                    shown |= 1u << other;
                    last = other;
                }
            // Instances of one mesh share a draw only over one range; a mesh drawn once can
            // keep to the span of what it shows.
            if (ownRanges) {
                Mesh::SubMesh end = mesh.GetSubMesh(last);
                range.indexCount = end.firstIndex + end.indexCount - range.firstIndex;
            } else {
                range = whole;
            }
        }
        done |= shown;
        if (m->transparent) seeThrough |= shown;
        // A sub-mesh drawn alone names its own material's slot: w takes its part back off.
        float offset = 0;
        if (!merged) {
            _run.assign(1, m);
            slot = RunSlot(out);
            offset = static_cast<float>(sub);
        }
        inst.params = Vec4(static_cast<float>(slot % FrameData::MaterialsPerPage), inst.params.y,
                           static_cast<float>(all & ~shown), offset);
        Item item{&mesh,
                  merged ? -1 : sub,
                  range.firstIndex,
                  range.indexCount,
                  m,
                  inst,
                  depth,
                  morph,
                  stateOf(m),
                  static_cast<int>(slot / FrameData::MaterialsPerPage)};
        if (m->transparent) {
            _transparent.push_back(item);
            continue;
        }
        // Opaque parts go by their far side: a small part in front of a large one (a cup on the
        // road, the road on the ground) is drawn first.
        Item front = item;
        front.depth = farSide;
        _opaque.push_back(front);
        if (casts && !merged) {
            Item cast = item;
            Mesh::SubMesh own = caster->GetSubMesh(sub);
            cast.mesh = caster;
            cast.firstIndex = own.firstIndex;
            cast.indexCount = own.indexCount;
            cast.state = morph ? 1u : 0u;
            _casters.push_back(cast);
        }
    }
    // The shadow map takes every opaque part of a merged mesh that casts, in one draw.
    uint32_t shadowless = seeThrough | (castless & all);
    if (casts && merged && shadowless != all) {
        inst.params = Vec4(static_cast<float>(slot % FrameData::MaterialsPerPage), inst.params.y,
                           static_cast<float>(shadowless), 0);
        _casters.push_back(Item{caster, -1, 0, static_cast<uint32_t>(caster->indices.size()), materials[0],
                                inst, depth, morph, morph ? 1u : 0u,
                                static_cast<int>(slot / FrameData::MaterialsPerPage)});
    }
    if (_casters.size() > castersBefore) out.casterBounds.Encapsulate(bounds);
}

void FrameBuilder::Build(Scene& scene, int width, int height, FrameData& out) {
    out.Clear();
    out.width = width;
    out.height = height;
    out.settings = RenderSettings::Of(scene);
    Camera* camera = FindRenderCamera(scene);
    out.aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    if (camera) {
        out.hasCamera = true;
        out.view = camera->ViewMatrix();
        out.projection = camera->ProjectionMatrix(out.aspect);
        out.viewProjection = out.projection * out.view;
        out.cameraPosition = camera->GetObject().Position();
        out.cameraForward = glm::normalize(camera->GetObject().Forward());
        out.nearPlane = camera->nearClipPlane;
        out.farPlane = camera->farClipPlane;
        out.fieldOfView = camera->FieldOfViewAt(out.aspect);
        out.background = camera->backgroundColor;
    }
    out.frustum = Frustum::FromMatrix(out.viewProjection);

    if (Light* light = Light::Main(scene)) {
        out.light.enabled = true;
        out.light.direction = light->Direction();
        out.light.color = light->color;
        out.light.intensity = light->intensity;
        out.light.strength = Clamp01(light->shadowStrength);
        int cap = static_cast<int>(QualitySettings::Current().shadows);
        out.light.shadows = std::min(static_cast<int>(light->shadows), cap);
    }
    if (!out.hasCamera) return;

    _opaque.clear();
    _transparent.clear();
    _casters.clear();
    _slots.clear();
    _runs.clear();
    RenderRegistry& registry = RenderRegistry::Of(scene);
    float shadowRange = QualitySettings::Current().shadowDistance;
    // Past the end of linear fog a part is the fog's colour all over, which the scene's horizon
    // matches: it is left out rather than shaded (a long stack reaches far into the fog).
    const RenderSettingsData& fog = out.settings;
    float fogFar = fog.fog && fog.fogMode == RenderSettingsData::FogMode::Linear && fog.fogEnd > fog.fogStart
                       ? fog.fogEnd
                       : std::numeric_limits<float>::infinity();
    auto fogged = [&](const Bounds& b) {
        Vec3 nearest = glm::clamp(out.cameraPosition, b.min, b.max);
        return glm::length(nearest - out.cameraPosition) > fogFar;
    };
    _static.Begin();
    _moving.Begin();
    for (MeshRenderer* r : registry.meshRenderers) {
        const Mesh* mesh = r->DrawMesh();
        if (!mesh || mesh->indices.empty()) continue;
        Bounds bounds = r->GetBounds();
        AddRenderer(*r, *mesh, bounds, out.frustum.Intersects(bounds) && !fogged(bounds), out, shadowRange);
    }
    _alone.clear();
    for (const MovingBatches::Joined& j : _moving.Finish(_alone)) {
        InstanceData inst;
        inst.params.y = j.receiveShadows ? 1.0f : 0.0f;
        AddParts(*j.joined->mesh, j.joined->materials, inst, false, j.farSide, j.farSide,
                 out.light.shadows > 0, j.joined->bounds, true, out, j.joined->castless);
    }
    for (const MovingBatches::Candidate& c : _alone)
        AddInstance(*c.renderer, *c.mesh, c.bounds, c.depth, c.farSide, c.casts, out);
    // Merged still parts after every other opaque part: they are mostly the ground under them.
    for (const StaticBatches::Joined& j : _static.Finish()) {
        InstanceData inst;
        inst.params.y = j.receiveShadows ? 1.0f : 0.0f;
        float behind = out.farPlane * 2;
        AddParts(*j.mesh, *j.materials, inst, false, behind, behind, out.light.shadows > 0, j.bounds, true,
                 out, j.castless);
    }

    // Opaque: grouped by batch, near to far inside a batch, and the batches by their nearest
    // instance, so the depth test turns away hidden pixels before they are shaded.
    // Shadow casters sort the same way (one sort for both in the program): their state is only
    // their morphing, so they fall into runs of one shadow draw each.
    auto byBatch = [](const Item& a, const Item& b) {
        auto ka = std::make_tuple(a.state, a.page, a.mesh->Id(), a.firstIndex, a.indexCount);
        auto kb = std::make_tuple(b.state, b.page, b.mesh->Id(), b.firstIndex, b.indexCount);
        if (ka != kb) return ka < kb;
        return a.depth < b.depth;
    };
    std::sort(_opaque.begin(), _opaque.end(), byBatch);
    std::sort(_casters.begin(), _casters.end(), byBatch);
    JoinSmallCasters();
    EmitRuns(_opaque, false, out.instances, out.opaque);
    EmitTransparent(out);
    Emit(_casters.data(), _casters.size(), out.shadowInstances, out.shadowCasters, false);
    PlaceShadow(out);

    for (TextMesh* t : registry.textMeshes) {
        if (t->text.empty() || t->color.a <= 0) continue;
        if (out.frustum.Intersects(t->GetBounds()))
            out.texts.push_back(t);
        else
            ++out.culledRenderers;
    }
    for (ParticleSystem* p : registry.particleSystems) {
        if (p->ParticleCount() == 0) continue;
        if (p->drawOnTop)
            out.overlayParticles.push_back(p);
        else if (out.frustum.Intersects(p->GetBounds()))
            out.particles.push_back(p);
    }
}

} // namespace Engine
