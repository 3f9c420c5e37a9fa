// RenderFrame: what one frame draws, collected from the scene without any GL: the camera's
// matrices, the light and atmosphere, and the visible renderers grouped into instanced batches.
//
// Materials travel with the instances: every material of the frame has a slot in the frame's
// palette (`materials`), and each instance names its slot, so one draw serves every instance of
// a mesh whatever their colours. A mesh of several sub-meshes draws them in one call: each
// vertex knows its sub-mesh (its part), the instance names the first of a run of slots (one per
// part) and a mask of the parts another draw shows (a see-through layer, a textured part).
// A batch is one (mesh, index range, draw state) where the draw state is what a draw call
// cannot vary per instance: a texture, double-sidedness, morphing.
//   - Opaque batches near to far (by their nearest instance), instances near to far inside.
//   - See-through batches: one per (sort order, mesh, index range, state), its instances back to
//     front inside it; batches by the material's sort order, then farthest first. A part that
//     sits inside another of the same order (a cup's liquid in its glass) therefore draws with
//     its own mesh's batch, and the sort order puts what must come first first.
//   - Shadow casters: one batch per (mesh, index range, morph).
// Opaque parts that keep still (StaticBatches) and small ones of which few share a mesh
// (MovingBatches) are joined into meshes of their own first.
// Both backends build their frame with FrameBuilder, so the null backend counts what the GL one
// would draw.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Frustum.h"
#include "platform/render/Lighting.h"
#include "platform/render/MovingBatches.h"
#include "platform/render/StaticBatches.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace Engine {

class Scene;
class Camera;
class Mesh;
class Material;
class TextMesh;
class MeshRenderer;
class ParticleSystem;

struct InstanceData {
    Mat4 model{1.0f};
    Vec4 weights{0.0f}; // blend-shape weights 0..1 for the GPU-blended shapes
    // x: the palette slot of part 0 (part k uses the slot x + k - w), y: 1 when it receives
    // shadows, z: the mask of parts this draw hides, w: the part of a sub-mesh drawn alone
    Vec4 params{0.0f};
};

struct DrawBatch {
    const Mesh* mesh = nullptr;
    int subMesh = 0; // -1: the parts its instances' masks leave
    uint32_t firstIndex = 0, indexCount = 0;
    // The first instance's material: what the batch shares (texture, sides, see-through).
    const Material* material = nullptr;
    uint32_t firstInstance = 0;
    uint32_t instanceCount = 0;
    bool morph = false;  // instances carry blend weights
    uint64_t state = 0;  // what its draw cannot vary per instance (texture, sides, morphing)
    int palettePage = 0; // which MaterialsPerPage slots its instances name
    float depth = 0;     // its first instance's distance along the view
};

struct LightData {
    bool enabled = false;
    Vec3 direction{0, -1, 0}; // the way the light travels
    Color color{1.0f};
    float intensity = 1;
    int shadows = 0; // 0 none, 1 hard, 2 soft (after the quality cap)
    float strength = 0.5f;
};

struct FrameData {
    bool hasCamera = false;
    int width = 0, height = 0;
    Mat4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
    Vec3 cameraPosition{0.0f};
    Vec3 cameraForward{0, 0, 1};
    float nearPlane = 0.3f, farPlane = 1000, fieldOfView = 60, aspect = 1;
    Color background{0, 0, 0, 1};
    RenderSettingsData settings;
    LightData light;
    Frustum frustum;

    // Materials by palette slot (nullptr: a slot left free so a run does not cross a page);
    // instance slots count from their batch's page.
    static constexpr int MaterialsPerPage = 128;
    // Sub-meshes one draw can show; a mesh with more draws each sub-mesh alone.
    static constexpr int MaxParts = 24;
    std::vector<const Material*> materials;
    std::vector<InstanceData> instances;       // for opaque and transparent batches
    std::vector<InstanceData> shadowInstances; // for shadow batches
    std::vector<DrawBatch> opaque, transparent, shadowCasters;
    Bounds casterBounds;      // world box of everything in shadowCasters
    Mat4 lightViewProj{1.0f}; // the shadow map's projection (when shadows are on)
    // Nothing the shadow map shows changed since the last frame built: it can be kept.
    bool shadowReused = false;
    std::vector<const TextMesh*> texts;
    std::vector<const ParticleSystem*> particles, overlayParticles;
    int visibleRenderers = 0;
    int culledRenderers = 0;

    void Clear();
};

// Triangles a batch shows (its instances' masks leave parts out), for the frame's statistics.
int ShownTriangles(const DrawBatch& batch, const std::vector<InstanceData>& instances);

// The camera a scene is drawn through: Camera::Main() when it belongs to the scene, else the
// scene's first enabled camera; nullptr when it has none.
Camera* FindRenderCamera(Scene& scene);

class FrameBuilder {
public:
    void Build(Scene& scene, int width, int height, FrameData& out);

private:
    struct Item {
        const Mesh* mesh;
        int subMesh;
        uint32_t firstIndex, indexCount;
        const Material* material;
        InstanceData instance;
        float depth;
        bool morph;
        uint64_t state; // what a draw cannot vary per instance
        int page;
    };
    // The first slot of a run holding `_run` in order, inside one page.
    uint32_t RunSlot(FrameData& out);
    // `visible`: in view and not lost in the fog.
    void AddRenderer(MeshRenderer& r, const Mesh& mesh, const Bounds& bounds, bool visible, FrameData& out,
                     float shadowRange);
    // The level of `mesh` the renderer draws at its size on screen (remembered on the renderer).
    static int LevelOfDetail(MeshRenderer& r, const Mesh& mesh, float depth, const FrameData& out);
    // A renderer drawn as an instance of its own mesh (`caster`: what the shadow map draws for it).
    void AddInstance(MeshRenderer& r, const Mesh& mesh, const Bounds& bounds, float depth, float farSide,
                     bool casts, FrameData& out, const Mesh* caster = nullptr);
    // Items for a mesh's parts, coloured by `materials` (one per sub-mesh). `ownRanges`: the mesh
    // has a single instance, so each draw may keep to the index span of the parts it shows;
    // `castless`: parts of a merged mesh the shadow map leaves out; `caster`: the mesh the map
    // draws instead (a lighter copy with the same parts).
    void AddParts(const Mesh& mesh, const std::vector<const Material*>& materials, InstanceData inst,
                  bool morph, float depth, float farSide, bool casts, const Bounds& bounds, bool ownRanges,
                  FrameData& out, uint32_t castless = 0, const Mesh* caster = nullptr);
    // Appends items as batches, merging each into the batch before when they share it.
    void Emit(const Item* items, size_t count, std::vector<InstanceData>& instances,
              std::vector<DrawBatch>& batches, bool withState);
    void EmitTransparent(FrameData& out);
    // Emits sorted items run by run (one batch each), the runs in drawing order.
    void EmitRuns(const std::vector<Item>& items, bool seeThrough, std::vector<InstanceData>& instances,
                  std::vector<DrawBatch>& batches);
    // Joins the casters of small meshes (sorted, not morphing) into one mesh drawn once, when
    // they would take more than one draw: the dressings and scenery near a stack are many meshes.
    void JoinSmallCasters();
    void PlaceShadow(FrameData& out);

    std::vector<Item> _opaque, _transparent, _casters;
    std::unordered_map<const Material*, uint32_t> _slots;
    std::map<std::vector<const Material*>, uint32_t> _runs;
    std::vector<const Material*> _run, _materials;
    StaticBatches _static;
    MovingBatches _moving;
    std::vector<MovingBatches::Candidate> _alone;
    struct Group {
        float depth;         // its first item's: the farthest see-through one, the nearest opaque one
        int order;           // a see-through material's sort order
        size_t first, count; // a run of items after sorting by key
    };
    std::vector<Group> _groups;
    uint64_t _shadowKey = 0; // what the last frame's shadow map showed (0: none)
    // Casters of at most this many vertices are joined (in world space, every frame they move).
    static constexpr int JoinedCasterVerticesAtMost = 512;
    std::vector<Item> _small;
    std::shared_ptr<Mesh> _joinedCasters = std::make_shared<Mesh>();
    uint64_t _joinedKey = 0; // what _joinedCasters was made from
};

} // namespace Engine
