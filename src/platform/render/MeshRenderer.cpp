/*
 * Holds what an object shows and answers the questions drawing asks about it. Enabling and
 * disabling a renderer adds it to and takes it from the scene's registry list. Material lookups
 * fall back to the default, and the skinned kind hands out either the shared mesh, its weights
 * going to the GPU, or a private copy with the shapes already applied.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/TextMesh.h"

namespace Engine {

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    t.Field("mesh", &MeshRenderer::mesh)
        .Field("materials", &MeshRenderer::materials)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Field("receiveShadows", &MeshRenderer::receiveShadows);
}
TR_COMPONENT(Engine::MeshRenderer, "MeshRenderer")

void MeshRenderer::OnEnable() {
    RenderRegistry::Add(RenderRegistry::Of(GetScene()).meshRenderers, this);
}
void MeshRenderer::OnDisable() {
    if (auto* r = GetScene().FindModule<RenderRegistry>()) RenderRegistry::Remove(r->meshRenderers, this);
}

Material* MeshRenderer::MaterialFor(int subMesh) const {
    if (materials.empty()) return Material::Default().get();
    // With two slots, sub-mesh 5 uses slot 1. The empty check above keeps the upper limit from
    // being -1.
    int slot = std::clamp(subMesh, 0, static_cast<int>(materials.size()) - 1);
    Material* m = materials[slot].Get();
    return m ? m : Material::Default().get();
}

void MeshRenderer::SetMaterial(int slot, std::shared_ptr<Material> material) {
    if (slot < 0 || slot > 63) {
        Log::Warning("MeshRenderer on '" + GetObject().Path() + "': material slot " + std::to_string(slot) +
                     " out of range, ignored");
        return;
    }
    // Growing may leave empty slots in between, which MaterialFor draws with the default material.
    if (static_cast<int>(materials.size()) <= slot) materials.resize(slot + 1);
    materials[slot].asset = std::move(material);
    materials[slot].path = materials[slot].asset ? materials[slot].asset->name : "";
}

Bounds MeshRenderer::LocalBounds() const {
    return mesh ? mesh->GetBounds() : Bounds{};
}

Bounds MeshRenderer::GetBounds() const {
    // LocalBounds is virtual, so a skinned renderer's morph box is used here.
    return LocalBounds().Transformed(GetObject().LocalToWorld());
}

// ---------------------------------------------------------------- skinned

void SkinnedMeshRenderer::Reflect(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.Base<MeshRenderer>().Field("blendShapeWeights", &SkinnedMeshRenderer::blendShapeWeights);
}
TR_COMPONENT(Engine::SkinnedMeshRenderer, "SkinnedMeshRenderer")

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    if (index < 0 || index >= static_cast<int>(blendShapeWeights.size())) return 0.0f;
    return blendShapeWeights[index];
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    int count = mesh ? mesh->BlendShapeCount() : 0;
    // Index 0 is accepted even without a mesh or shapes, so a first weight can be set before the
    // mesh.
    if (index < 0 || index >= std::max(count, 1) || index > 63) {
        Log::Warning("SkinnedMeshRenderer on '" + GetObject().Path() + "': no blend shape " +
                     std::to_string(index) + ", ignored");
        return;
    }
    // A stored NaN never equals itself, so DrawMesh would bake again on each call.
    if (!std::isfinite(weight)) return;
    if (static_cast<int>(blendShapeWeights.size()) <= index) blendShapeWeights.resize(index + 1, 0.0f);
    blendShapeWeights[index] = weight;
}

bool SkinnedMeshRenderer::BlendsOnGpu() const {
    return !mesh || mesh->BlendShapeCount() <= GpuShapes;
}

Vec4 SkinnedMeshRenderer::GpuWeights() const {
    Vec4 w(0.0f);
    // Weights become fractions, 25 giving 0.25, and unset ones give 0.
    for (int i = 0; i < GpuShapes; ++i)
        w[i] = GetBlendShapeWeight(i) / 100.0f;
    return w;
}

Bounds SkinnedMeshRenderer::LocalBounds() const {
    return mesh ? mesh->GetMorphBounds() : Bounds{};
}

const Mesh* SkinnedMeshRenderer::DrawMesh() {
    Mesh* base = mesh.Get();
    if (!base || BlendsOnGpu()) return base;
    // Bakes again only when the mesh, its version or the weights differ from the last bake.
    // Comparing the weights by value also catches direct writes to the public list.
    if (!_baked || _bakedFrom != base->Id() || _bakedVersion != base->Version() ||
        _bakedWeights != blendShapeWeights) {
        if (!_baked) _baked = std::make_shared<Mesh>();
        base->ApplyBlendShapes(blendShapeWeights, *_baked);
        _bakedFrom = base->Id();
        _bakedVersion = base->Version();
        _bakedWeights = blendShapeWeights;
    }
    return _baked.get();
}

Bounds RendererBoundsOf(const SceneObject& object) {
    Bounds b;
    std::vector<MeshRenderer*> renderers;
    object.GetComponents(renderers);
    for (MeshRenderer* r : renderers)
        b.Encapsulate(r->GetBounds());
    // Text is collected separately, so its boxes count as well.
    std::vector<TextMesh*> texts;
    object.GetComponents(texts);
    for (TextMesh* t : texts)
        b.Encapsulate(t->GetBounds());
    return b;
}

} // namespace Engine
