#include "platform/render/RoadMesh.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/spline/SplinePath.h"

#include <cmath>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace Engine {

namespace {
// Roads of the same shape and style (a stage used twice in a level) share one mesh, so they
// draw as instances of one batch. Keyed by the inputs, the points to a tenth of a millimetre
// (a turned stage reads its own points back with rounding noise).
std::shared_ptr<Mesh> SharedRoad(const std::vector<Vec3>& local, Vec3 up, const RoadStyle& style) {
    static std::unordered_map<std::string, std::weak_ptr<Mesh>> cache;
    static_assert(std::is_trivially_copyable_v<RoadStyle>);
    std::string key;
    auto add = [&key](Vec3 v) {
        for (int i = 0; i < 3; ++i) {
            auto q = static_cast<int64_t>(std::llround(static_cast<double>(v[i]) * 1e4));
            key.append(reinterpret_cast<const char*>(&q), sizeof q);
        }
    };
    for (const Vec3& p : local)
        add(p);
    add(up);
    key.append(reinterpret_cast<const char*>(&style), sizeof style);
    if (auto it = cache.find(key); it != cache.end())
        if (std::shared_ptr<Mesh> mesh = it->second.lock()) return mesh;
    if (cache.size() > 64) std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
    MeshBuilder b;
    BuildRoad(b, FramesAlongPolyline(local, up), style);
    std::shared_ptr<Mesh> mesh = b.Build("Road");
    cache[key] = mesh;
    return mesh;
}
} // namespace

void RoadMesh::Reflect(TypeBuilder<RoadMesh>& t) {
    t.Field("path", &RoadMesh::path)
        .Field("style", &RoadMesh::style)
        .Field("step", &RoadMesh::step)
        .Field("material", &RoadMesh::material);
}
TR_COMPONENT(Engine::RoadMesh, "RoadMesh")

SplinePath* RoadMesh::ThePath() const {
    if (path) return path.Get();
    return GetObject().GetComponent<SplinePath>();
}

void RoadMesh::OnCreate() {
    Rebuild();
}

void RoadMesh::OnLateUpdate() {
    SplinePath* p = ThePath();
    if (!p) return;
    // Rebuild when the points or the path's place relative to the road changed.
    Mat4 relative = GetObject().WorldToLocal() * p->GetObject().LocalToWorld();
    if (p->points != _builtPoints || relative != _builtRelative) Rebuild();
}

void RoadMesh::Rebuild() {
    SplinePath* p = ThePath();
    if (!p) {
        Log::Error("RoadMesh on '" + GetObject().Path() + "': no SplinePath to follow; no road is drawn");
        return;
    }
    _builtPoints = p->points;
    _builtRelative = GetObject().WorldToLocal() * p->GetObject().LocalToWorld();
    MeshRenderer* renderer = GetObject().GetComponent<MeshRenderer>();
    if (!renderer) renderer = &GetObject().AddComponent<MeshRenderer>();
    if (!material) material.asset = Material::Default();
    if (renderer->materials.empty()) renderer->materials.push_back(material);

    std::vector<Vec3> local;
    double length = p->Length();
    float spacing = std::clamp(step, 0.05f, 10.0f);
    int samples = std::clamp(static_cast<int>(length / spacing), 1, 20000);
    Mat4 toLocal = GetObject().WorldToLocal();
    for (int i = 0; i <= samples; ++i) {
        Vec3 world = p->EvaluatePosition(static_cast<double>(i) / samples);
        local.push_back(Vec3(toLocal * Vec4(world, 1.0f)));
    }
    Vec3 up = glm::normalize(Vec3(toLocal * Vec4(p->GetObject().Up(), 0.0f)));
    renderer->SetMesh(SharedRoad(local, up, style));
}

} // namespace Engine
