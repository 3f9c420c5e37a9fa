// MeshGenerators: the shapes all of the game's art is made of, built in code.
//
// MeshBuilder collects vertices and triangles (in sub-meshes) under a current transform and
// colour; the shape functions append to it. Triangles are wound so that their front faces the
// vertex normals (the builder flips any triangle that faces away), so generators only need to
// get the normals right.
//
// Descriptions (JSON, see GenerateMesh) name a generator and its parameters; "composite" joins
// several descriptions, each with its own "position", "rotation" (degrees), "scale", "color" and
// "subMesh". Every generator takes "color" (vertex colour, multiplied with the material).
// A description's top level may add "lods": [{"detail": 0.5, "below": 0.1}, ...], lighter copies
// (Mesh::lods) made again from it with that share of every segment and side count; a composite's
// part with "minDetail" is left out of copies lighter than that, one with "maxDetail" out of
// the mesh and the copies finer than that.
#pragma once

#include "platform/core/Reflection.h"
#include "platform/render/Mesh.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class MeshBuilder {
public:
    Color color{1.0f};
    Mat4 transform{1.0f};

    // Adds a vertex in the builder's current transform and colour; returns its index.
    uint32_t Vertex(Vec3 position, Vec3 normal, Vec2 uv = Vec2(0.0f));
    // Adds a triangle, wound to face its vertices' normals.
    void Triangle(uint32_t a, uint32_t b, uint32_t c);
    // a-b-c-d around a quad.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // Later triangles go to this sub-mesh (created as needed).
    void SetSubMesh(int index);
    int CurrentSubMesh() const { return _subMesh; }
    // Appends another mesh's vertices and triangles under the current transform, tinted by the
    // current colour; its sub-meshes are folded into the current one.
    void Append(const Mesh& mesh);

    uint32_t VertexCount() const { return static_cast<uint32_t>(_positions.size()); }
    // Moves vertices added since `firstVertex` (blend shapes are built from such ranges).
    std::vector<Vec3>& Positions() { return _positions; }

    std::shared_ptr<Mesh> Build(std::string name = "") const;

private:
    std::vector<Vec3> _positions, _normals;
    std::vector<Vec2> _uvs;
    std::vector<Color> _colors;
    std::vector<std::vector<uint32_t>> _subIndices{1};
    int _subMesh = 0;
};

// A cross-section point for sweeps and lathes: `point` in 2D (x across / radius, y up); `color`
// colours the part from this point to the next when `hasColor` is set.
struct ProfilePoint {
    Vec2 point{0.0f};
    Color color{1.0f};
    bool hasColor = false;
};

// A frame along a path: where the cross-section sits and how it is turned.
struct PathFrame {
    Vec3 position{0.0f};
    Vec3 right{1, 0, 0};
    Vec3 up{0, 1, 0};
    float distance = 0; // along the path, for uvs and dashes
};

namespace Shapes {

// Face uvs run 0..1 across each face, or in world units with `metricUv` (patterns then keep their
// size on long thin boxes).
void Box(MeshBuilder& b, Vec3 size, bool metricUv = false);
void RoundedBox(MeshBuilder& b, Vec3 size, float radius, int segments = 3, bool metricUv = false);
// A cylinder along y from 0 to height, centred on the axis (a cone when radiusTop is 0).
void Cylinder(MeshBuilder& b, float radiusBottom, float radiusTop, float height, int segments = 24,
              bool capBottom = true, bool capTop = true);
void Sphere(MeshBuilder& b, float radius, int segments = 24, int rings = 12);
// Along y, centred; `height` includes the two half-spheres.
void Capsule(MeshBuilder& b, float radius, float height, int segments = 16);
// A ring in the xz plane.
void Torus(MeshBuilder& b, float radius, float tube, int segments = 32, int sides = 12,
           float sweepDegrees = 360);
// Turns a (radius, height) profile about y. Corners sharper than `smoothDegrees` get split
// normals. The profile runs bottom to top on the outside; a glass goes on over the rim and down
// the inside. stripes > 1 colours the turn in that many alternating wedges of `stripeColors`.
void Lathe(MeshBuilder& b, const std::vector<ProfilePoint>& profile, int segments = 24,
           float smoothDegrees = 40, int stripes = 0, const std::vector<Color>& stripeColors = {});
// A flat polygon (x, y; either winding) pushed along z from -depth/2 to +depth/2, with caps.
void Prism(MeshBuilder& b, const std::vector<Vec2>& polygon, float depth, float smoothDegrees = 30);
// Sweeps a cross-section along path frames. `closed` joins the last profile point to the first.
void Sweep(MeshBuilder& b, const std::vector<ProfilePoint>& profile, const std::vector<PathFrame>& frames,
           bool closed, float smoothDegrees = 40, float uvScale = 1);
// A round tube through points, optionally banded in two colours every `bandLength` units.
void Tube(MeshBuilder& b, const std::vector<Vec3>& points, float radius, int sides = 12, float bandLength = 0,
          Color bandA = Color(1), Color bandB = Color(1));
// Lying in xz, facing +y, centred.
void Plane(MeshBuilder& b, Vec2 size, int subdivisions = 1);
// A flat rounded rectangle slab in xy facing -z (towards a camera looking along +z), depth along z.
void Panel(MeshBuilder& b, Vec2 size, float radius, float depth, int cornerSegments = 4);
// A flat n-pointed star / toothed disc polygon in xy.
std::vector<Vec2> StarPolygon(int points, float outerRadius, float innerRadius, float twist = 0);
std::vector<Vec2> CirclePolygon(int segments, float radius);

// Layers of liquid inside a cone-shaped glass (radius bottomRadius at y = 0 to topRadius at y =
// height). Layer i (bottom first) is sub-mesh i. Blend shape (layers - 1 - i) empties layer i at
// weight 100, lowering everything above it, so weight 0 shows the layer and any mix stacks up.
void Liquid(MeshBuilder& b, float bottomRadius, float topRadius, float height, int layers, int segments,
            std::vector<Mesh::BlendShape>& shapes);

// Triangulates a simple polygon (ear clipping); returns index triples into `polygon`.
std::vector<uint32_t> Triangulate(const std::vector<Vec2>& polygon);

} // namespace Shapes

// Frames along a polyline with a steady up axis (sampled every `step` units).
std::vector<PathFrame> FramesAlongPolyline(const std::vector<Vec3>& points, Vec3 up = Vec3(0, 1, 0));

// Road cross-section and marks along path frames: a surface with raised darker edges and dashed
// lane marks, on a slab standing `thickness` above the ground.
struct RoadStyle {
    float width = 5;
    float edgeWidth = 0.3f;
    float edgeHeight = 0.12f;
    float thickness = 0.4f;
    int lanes = 3;
    float markWidth = 0.1f;
    float markLength = 1.2f;
    float markGap = 1.4f;
    Color surface = Rgb(0xF3E9DC);
    Color edge = Rgb(0xB9A89A);
    Color mark = Rgb(0xFFFFFF);
    Color side = Rgb(0xD8CABD);

    // The slab reaches this far past both ends of its path, so two roads that meet overlap
    // instead of leaving a hairline gap (a dark line across the road) where their end frames
    // do not quite match.
    static constexpr float EndOverlap = 0.06f;

    static void Reflect(TypeBuilder<RoadStyle>& t);
};
void BuildRoad(MeshBuilder& b, const std::vector<PathFrame>& frames, const RoadStyle& style);

// Builds a mesh from a description object; problems are reported through ctx (with the
// location) and give an empty or partial mesh, never a crash.
std::shared_ptr<Mesh> GenerateMesh(const Json& description, LoadContext& ctx);
// Names of the generators GenerateMesh knows.
std::vector<std::string> MeshGeneratorNames();

} // namespace Engine
