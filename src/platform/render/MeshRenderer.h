// MeshRenderer: draws a mesh with one material per sub-mesh (slot i colours sub-mesh i; missing
// slots use the last material, no material draws white). SkinnedMeshRenderer adds blend-shape
// weights 0..100: weight 100 applies a shape fully (the cup's liquid: weight 0 shows a layer).
//
// Bounds are world boxes from the mesh's local box and the object's matrix; culling and the
// game's bounding-box helpers read them.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/Bounds.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <memory>
#include <vector>

namespace Engine {

class MeshRenderer : public Component {
public:
    MeshRef mesh;
    std::vector<AssetRef<Material>> materials;
    bool castShadows = true;
    bool receiveShadows = true;

    static void Reflect(TypeBuilder<MeshRenderer>& t);
    void OnEnable() override;
    void OnDisable() override;

    void SetMesh(std::shared_ptr<Mesh> m) { mesh = MeshRef::FromMesh(std::move(m)); }
    Mesh* GetMesh() const { return mesh.Get(); }

    // --- material slots
    int MaterialCount() const { return static_cast<int>(materials.size()); }
    // A copy of the slot list (edit it and give it back with SetSharedMaterials).
    std::vector<AssetRef<Material>> GetSharedMaterials() const { return materials; }
    void SetSharedMaterials(std::vector<AssetRef<Material>> list) { materials = std::move(list); }
    // The material that colours sub-mesh `subMesh` (never null).
    Material* MaterialFor(int subMesh) const;
    void SetMaterial(int slot, std::shared_ptr<Material> material);

    // Local box of what is drawn, and that box in world space.
    virtual Bounds LocalBounds() const;
    Bounds GetBounds() const;

    // The mesh the renderer draws this frame (a morphing renderer may bake its own copy).
    virtual const Mesh* DrawMesh() { return mesh.Get(); }
    // A SkinnedMeshRenderer (asked once per renderer and frame, cheaper than a cast).
    virtual bool IsSkinned() const { return false; }

    // The mesh's level of detail drawn last (Mesh::LodFor), kept so the next frame's choice
    // can hold it near a threshold.
    int LodLevel() const { return _lodLevel; }
    void SetLodLevel(int level) { _lodLevel = level; }

private:
    int _lodLevel = 0;
};

class SkinnedMeshRenderer : public MeshRenderer {
public:
    std::vector<float> blendShapeWeights;

    static void Reflect(TypeBuilder<SkinnedMeshRenderer>& t);

    float GetBlendShapeWeight(int index) const;
    // Out-of-range indices are ignored (one warning), like a missing shape.
    void SetBlendShapeWeight(int index, float weight);

    // Up to this many shapes are blended on the GPU, per instance; more are baked on the CPU.
    static constexpr int GpuShapes = 4;
    bool BlendsOnGpu() const;
    Vec4 GpuWeights() const;

    Bounds LocalBounds() const override;
    const Mesh* DrawMesh() override;
    bool IsSkinned() const override { return true; }

private:
    std::shared_ptr<Mesh> _baked;
    std::vector<float> _bakedWeights;
    uint64_t _bakedFrom = 0, _bakedVersion = 0;
};

// World box of the renderers on one object (empty when it has none).
Bounds RendererBoundsOf(const SceneObject& object);

} // namespace Engine
