#include "platform/render/RoadMesh.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/spline/SplinePath.h"

namespace Engine {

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
    MeshBuilder b;
    Vec3 up = glm::normalize(Vec3(toLocal * Vec4(p->GetObject().Up(), 0.0f)));
    BuildRoad(b, FramesAlongPolyline(local, up), style);
    renderer->SetMesh(b.Build("Road"));
}

} // namespace Engine
