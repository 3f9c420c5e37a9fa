// RenderFrame: what one frame draws, collected from the scene without any GL: the camera's
// matrices, the light and atmosphere, and the visible renderers grouped into batches by (mesh,
// sub-mesh, material) so one draw call serves every instance of a batch. Opaque batches are in
// state order; transparent ones back to front (runs of the same key merge, keeping the order).
// Both backends build their frame with FrameBuilder, so the null backend counts what the GL one
// would draw.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Frustum.h"
#include "platform/render/Lighting.h"

#include <cstdint>
#include <vector>

namespace Engine {

class Scene;
class Camera;
class Mesh;
class Material;
class TextMesh;
class ParticleSystem;

struct InstanceData {
    Mat4 model{1.0f};
    Vec4 weights{0.0f}; // blend-shape weights 0..1 for the GPU-blended shapes
};

struct DrawBatch {
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    uint32_t firstInstance = 0;
    uint32_t instanceCount = 0;
    bool receiveShadows = true;
    bool morph = false; // instances carry blend weights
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

    std::vector<InstanceData> instances;       // for opaque and transparent batches
    std::vector<InstanceData> shadowInstances; // for shadow batches
    std::vector<DrawBatch> opaque, transparent, shadowCasters;
    Bounds casterBounds; // world box of everything in shadowCasters
    std::vector<const TextMesh*> texts;
    std::vector<const ParticleSystem*> particles, overlayParticles;
    int visibleRenderers = 0;
    int culledRenderers = 0;

    void Clear();
};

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
        const Material* material;
        InstanceData instance;
        float depth;
        bool receive;
        bool morph;
    };
    std::vector<Item> _opaque, _transparent, _casters;
    std::vector<uint32_t> _order;
};

} // namespace Engine
