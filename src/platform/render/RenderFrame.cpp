#include "platform/render/RenderFrame.h"

#include "platform/camera/Camera.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/TextMesh.h"

#include <algorithm>
#include <numeric>

namespace Engine {

void FrameData::Clear() {
    hasCamera = false;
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

Camera* FindRenderCamera(Scene& scene) {
    Camera* main = Camera::Main();
    if (main && main->HasScene() && &main->GetScene() == &scene && main->IsActiveAndEnabled()) return main;
    for (Camera* c : scene.FindComponents<Camera>())
        if (c->IsActiveAndEnabled()) return c;
    return nullptr;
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
    RenderRegistry& registry = RenderRegistry::Of(scene);
    float shadowRange = QualitySettings::Current().shadowDistance;
    for (MeshRenderer* r : registry.meshRenderers) {
        const Mesh* mesh = r->DrawMesh();
        if (!mesh || mesh->indices.empty()) continue;
        Bounds bounds = r->GetBounds();
        if (!out.frustum.Intersects(bounds)) {
            ++out.culledRenderers;
            continue;
        }
        ++out.visibleRenderers;
        InstanceData inst;
        inst.model = r->GetObject().LocalToWorld();
        bool morph = false;
        if (auto* s = dynamic_cast<SkinnedMeshRenderer*>(r);
            s && s->BlendsOnGpu() && mesh->BlendShapeCount() > 0) {
            inst.weights = s->GpuWeights();
            morph = true;
        }
        float depth = glm::dot(bounds.Center() - out.cameraPosition, out.cameraForward);
        bool casts =
            r->castShadows && out.light.shadows > 0 && depth < shadowRange + glm::length(bounds.Extents());
        for (int sub = 0; sub < mesh->SubMeshCount(); ++sub) {
            if (mesh->GetSubMesh(sub).indexCount == 0) continue;
            const Material* m = r->MaterialFor(sub);
            Item item{mesh, sub, m, inst, depth, r->receiveShadows, morph};
            (m->transparent ? _transparent : _opaque).push_back(item);
            if (casts && !m->transparent) {
                _casters.push_back(item);
                out.casterBounds.Encapsulate(bounds);
            }
        }
    }

    auto emit = [&](std::vector<Item>& items, std::vector<InstanceData>& instances,
                    std::vector<DrawBatch>& batches, bool useMaterial) {
        for (const Item& it : items) {
            DrawBatch* last = batches.empty() ? nullptr : &batches.back();
            bool same =
                last && last->mesh == it.mesh && last->subMesh == it.subMesh &&
                (!useMaterial || (last->material == it.material && last->receiveShadows == it.receive)) &&
                last->morph == it.morph;
            if (!same) {
                DrawBatch b;
                b.mesh = it.mesh;
                b.subMesh = it.subMesh;
                b.material = it.material;
                b.receiveShadows = it.receive;
                b.morph = it.morph;
                b.firstInstance = static_cast<uint32_t>(instances.size());
                batches.push_back(b);
                last = &batches.back();
            }
            instances.push_back(it.instance);
            ++last->instanceCount;
        }
    };
    auto key = [](const Item& a) {
        return std::make_tuple(a.material->Id(), a.mesh->Id(), a.subMesh, a.receive, a.morph);
    };
    std::stable_sort(_opaque.begin(), _opaque.end(),
                     [&](const Item& a, const Item& b) { return key(a) < key(b); });
    // Far first; a material's sort order decides between surfaces at the same depth.
    std::stable_sort(_transparent.begin(), _transparent.end(), [](const Item& a, const Item& b) {
        if (a.material->sortOrder != b.material->sortOrder)
            return a.material->sortOrder < b.material->sortOrder;
        return a.depth > b.depth;
    });
    std::stable_sort(_casters.begin(), _casters.end(), [](const Item& a, const Item& b) {
        return std::make_tuple(a.mesh->Id(), a.subMesh, a.morph) <
               std::make_tuple(b.mesh->Id(), b.subMesh, b.morph);
    });
    emit(_opaque, out.instances, out.opaque, true);
    emit(_transparent, out.instances, out.transparent, true);
    emit(_casters, out.shadowInstances, out.shadowCasters, false);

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
