// MeshJoin: several renderers' meshes made into one, for drawing them in one call. A piece is a
// mesh baked into world space with its materials; joined meshes take pieces until their parts
// (a material on pieces that cast shadows, or on pieces that do not) would pass
// FrameData::MaxParts, each part a sub-mesh, parts of one draw state side by side so each state
// draws over one span.
#pragma once

#include "platform/render/Bounds.h"
#include "platform/render/Mesh.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Engine {

class Material;

// `from` moved by `model` into `out` (its sub-meshes kept), normals turned as the vertex shader
// turns an instance's.
void BakeMesh(const Mesh& from, const Mat4& model, Mesh& out);

struct JoinPiece {
    const Mesh* baked;
    const std::vector<const Material*>* materials; // per sub-mesh of `baked`
    bool casts;
};

struct JoinedMesh {
    std::shared_ptr<Mesh> mesh; // kept from one join to the next, so the GPU copy is refreshed in place
    std::vector<const Material*> materials; // per sub-mesh
    uint32_t castless = 0;                  // the parts that cast no shadow
    Bounds bounds;
};

// Joins `pieces` in their order into `out`, reusing its meshes (new ones get `name`).
void JoinPieces(const std::vector<JoinPiece>& pieces, std::vector<JoinedMesh>& out, std::string_view name);

} // namespace Engine
