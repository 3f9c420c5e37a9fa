// RoadMesh: builds the road along a SplinePath (its own object's, or `path`) into the
// MeshRenderer on the same object: a cream surface with raised darker edges and dashed lane
// marks, on a slab above the ground. The mesh is made in the road object's frame, so a stage
// that is moved as a whole keeps its road; it is rebuilt when the path's points change.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/Material.h"
#include "platform/render/MeshGenerators.h"

namespace Engine {

class SplinePath;
class MeshRenderer;

class RoadMesh : public Component {
public:
    Ref<SplinePath> path;
    RoadStyle style;
    float step = 0.5f; // sample spacing along the road, world units
    AssetRef<Material> material;

    static void Reflect(TypeBuilder<RoadMesh>& t);
    void OnCreate() override;
    void OnLateUpdate() override;

    // Builds now (also called when the path changed).
    void Rebuild();

private:
    SplinePath* ThePath() const;
    std::vector<Vec3> _builtPoints;
    Mat4 _builtRelative{0.0f};
};

} // namespace Engine
