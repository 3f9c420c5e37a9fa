// Mesh generators: shapes have the counts and extents asked for, unit normals, triangles that
// face their normals, and bad descriptions report the field and give no crash.
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/MeshGenerators.h"
#include "support/TestScene.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// Turns JSON descriptions into meshes and measures the result: bounds, normals, winding, colours
// and counts. Tests of sound shapes mostly take the short route through Gen, while those that
// check reports make their own LoadContext and a LogCapture, which must exist before the mesh is
// generated to hear its lines. The winding measure serves both the table of shapes and the shipped
// meshes. The last test loads real content, so it points the resource root elsewhere and sets it
// again at its end.
std::shared_ptr<Mesh> Gen(const std::string& json, LoadContext* ctxOut = nullptr) {
    LoadContext ctx("test");
    auto mesh = GenerateMesh(Json::parse(json), ctx);
    if (ctxOut) *ctxOut = ctx;
    return mesh;
}

// Share of triangles whose winding agrees with their vertex normals.
float FacingShare(const Mesh& m) {
    int good = 0, total = 0;
    // Adding 2 to the index, rather than subtracting from the size, keeps an empty list from
    // wrapping round and leaves out an incomplete last triangle.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
             c = m.positions[m.indices[i + 2]];
        Vec3 face = glm::cross(b - a, c - a);
        // The cross product's length is twice the triangle's area; near zero it has no usable
        // direction, so the triangle counts neither for nor against.
        if (glm::length(face) < 1e-9f) continue; // degenerate (a lathe's axis)
        // The sum is left unnormalised because only the sign of the dot product is used.
        Vec3 n = m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]];
        ++total;
        if (glm::dot(face, n) > 0) ++good;
    }
    // A mesh with no measurable triangle scores 0, so it fails the callers' thresholds instead of
    // passing unseen.
    return total ? float(good) / total : 0.0f;
}

struct ShapeCase {
    // May hold spaces, as "star prism" does; the name function of the suite replaces them.
    const char* name;
    const char* json;
    // Expected corners of the bounding box, compared axis by axis.
    Vec3 min, max;
};

class GeneratorShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(GeneratorShapes, ExtentsNormalsAndWinding) {
    const ShapeCase& c = GetParam();
    LoadContext ctx("test");
    auto m = GenerateMesh(Json::parse(c.json), ctx);
    // Checked first, since a bad field is reported and still gives a mesh, whose wrong size would
    // be harder to explain.
    EXPECT_EQ(ctx.errors, 0);
    ASSERT_GT(m->TriangleCount(), 0);
    ASSERT_EQ(m->normals.size(), m->positions.size());
    for (auto& n : m->normals)
        ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
    // Must come before the winding check, which looks up positions and normals by these indices
    // without testing them.
    for (uint32_t i : m->indices)
        ASSERT_LT(i, m->positions.size());
    const Bounds& b = m->GetBounds();
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(b.min[k], c.min[k], 2e-3f) << "axis " << k;
        EXPECT_NEAR(b.max[k], c.max[k], 2e-3f) << "axis " << k;
    }
    EXPECT_GT(FacingShare(*m), 0.999f);
}

INSTANTIATE_TEST_SUITE_P(
    Render, GeneratorShapes,
    ::testing::Values(
        ShapeCase{"box", R"({"generator": "box", "size": [2, 1, 4]})", {-1, -0.5f, -2}, {1, 0.5f, 2}},
        ShapeCase{"roundedBox",
                  R"({"generator": "roundedBox", "size": [1, 2, 1], "radius": 0.2})",
                  {-0.5f, -1, -0.5f},
                  {0.5f, 1, 0.5f}},
        ShapeCase{"cylinder",
                  R"({"generator": "cylinder", "radius": 0.5, "height": 2, "segments": 32})",
                  {-0.5f, 0, -0.5f},
                  {0.5f, 2, 0.5f}},
        ShapeCase{"cone", R"({"generator": "cone", "radius": 1, "height": 1})", {-1, 0, -1}, {1, 1, 1}},
        ShapeCase{"sphere",
                  R"({"generator": "sphere", "radius": 2, "segments": 16, "rings": 8})",
                  {-2, -2, -2},
                  {2, 2, 2}},
        ShapeCase{"capsule",
                  R"({"generator": "capsule", "radius": 0.25, "height": 1.5, "segments": 16})",
                  {-0.25f, -0.75f, -0.25f},
                  {0.25f, 0.75f, 0.25f}},
        ShapeCase{"torus",
                  R"({"generator": "torus", "radius": 1, "tube": 0.25, "segments": 32})",
                  {-1.25f, -0.25f, -1.25f},
                  {1.25f, 0.25f, 1.25f}},
        ShapeCase{"panel",
                  R"({"generator": "panel", "size": [2, 1], "radius": 0.2, "depth": 0.1})",
                  {-1, -0.5f, -0.05f},
                  {1, 0.5f, 0.05f}},
        ShapeCase{"star prism",
                  R"({"generator": "prism", "star": {"points": 5, "outer": 1, "inner": 0.4}, "depth": 0.2})",
                  {-0.9511f, -0.809f, -0.1f},
                  {0.9511f, 1, 0.1f}},
        ShapeCase{
            "plane", R"({"generator": "plane", "size": [10, 4], "subdivisions": 3})", {-5, 0, -2}, {5, 0, 2}},
        ShapeCase{"tube",
                  R"({"generator": "tube", "points": [[0,0,0],[0,1,0],[0.5,1.5,0]], "radius": 0.1,
                  "bandLength": 0.2, "bandColors": ["#ff0000", "#ffffff"]})",
                  {-0.1f, -0.0f, -0.1f},
                  {0.5707f, 1.5707f, 0.1f}},
        ShapeCase{"composite",
                  R"({"generator": "composite", "parts": [
                  {"generator": "box", "size": 1, "position": [0, 0.5, 0]},
                  {"generator": "sphere", "radius": 0.5, "position": [0, 2, 0], "scale": [2, 1, 1]}]})",
                  {-1, 0, -0.5f},
                  {1, 2.5f, 0.5f}}),
    [](const auto& info) {
        std::string n = info.param.name;
        // GoogleTest accepts only letters, digits and underscores here, so "star prism" becomes
        // "star_prism". The cast matters because isalnum is undefined for negative char values.
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(MeshGenerators, BoxHasFourVerticesAndTwoTrianglesPerFace) {
    auto m = Gen(R"({"generator": "box"})");
    // Six faces of four: the three faces at a corner need different normals, so they cannot share
    // its vertex.
    EXPECT_EQ(m->VertexCount(), 24);
    EXPECT_EQ(m->TriangleCount(), 12);
}

TEST(MeshGenerators, SphereVerticesLieOnTheRadius) {
    // The sphere is moved off the origin so that the part's position is tested too. With unit
    // normals the dot product is 1.5 times the cosine of the angle to the radius, so 0.99 allows
    // about 8 degrees.
    auto m =
        Gen(R"({"generator": "sphere", "radius": 1.5, "segments": 12, "rings": 6, "position": [1, 2, 3]})");
    for (auto& p : m->positions)
        EXPECT_NEAR(glm::length(p - Vec3(1, 2, 3)), 1.5f, 1e-4f);
    // Outward normals.
    for (int i = 0; i < m->VertexCount(); ++i)
        EXPECT_GT(glm::dot(m->normals[i], m->positions[i] - Vec3(1, 2, 3)), 0.99f * 1.5f);
}

TEST(MeshGenerators, LatheRadiusFollowsTheProfileBetweenPoints) {
    // A tapered wall from radius 0.3 at y 0 to 0.5 at y 1.
    auto m = Gen(R"({"generator": "lathe", "profile": [[0, 0], [0.3, 0], [0.5, 1]], "segments": 20})");
    int wall = 0;
    for (auto& p : m->positions) {
        float r = std::sqrt(p.x * p.x + p.z * p.z);
        // Skips the flat bottom, whose vertices run in to the axis. Above it only the wall is
        // left, for example radius 0.3 + 0.2 * 1 = 0.5 at the top.
        if (p.y > 0.01f) {
            EXPECT_NEAR(r, 0.3f + 0.2f * p.y, 1e-4f);
            ++wall;
        }
    }
    // Without a count, a mesh with no vertices above the floor would pass the loop.
    EXPECT_GT(wall, 20);
    const Bounds& b = m->GetBounds();
    EXPECT_NEAR(b.max.x, 0.5f, 1e-4f);
    EXPECT_NEAR(b.max.y, 1.0f, 1e-4f);
}

TEST(MeshGenerators, LatheSplitsNormalsAtSharpCornersOnly) {
    // Bottom to wall is a 90 degree corner: its normals stay straight down and straight out.
    auto m = Gen(R"({"generator": "lathe", "profile": [[0, 0], [1, 0], [1, 1]], "segments": 8})");
    bool sawDown = false, sawOut = false;
    for (int i = 0; i < m->VertexCount(); ++i) {
        Vec3 p = m->positions[i], n = m->normals[i];
        // Picks the ring at y 0 and radius 1, where bottom and wall meet.
        if (std::fabs(p.y) < 1e-5f && std::fabs(glm::length(Vec2(p.x, p.z)) - 1) < 1e-4f) {
            // The flags gather over the whole ring because one vertex carries one normal. A
            // smoothed corner would have normals slanting about 45 degrees, and neither flag would
            // be set.
            sawDown = sawDown || n.y < -0.999f;
            sawOut = sawOut || std::fabs(n.y) < 1e-4f;
        }
    }
    EXPECT_TRUE(sawDown);
    EXPECT_TRUE(sawOut);
}

TEST(MeshGenerators, SubMeshesKeepTheirSlots) {
    auto m = Gen(R"({"generator": "composite", "parts": [
        {"generator": "box", "subMesh": 0}, {"generator": "sphere", "subMesh": 2, "segments": 8, "rings": 4}]})");
    // Slots 0 and 2 are used, so the count is the highest slot plus one and slot 1 stays as an
    // empty range. Closing the gap would move the sphere to another material slot.
    ASSERT_EQ(m->SubMeshCount(), 3);
    // A box has 12 triangles of 3 indices.
    EXPECT_EQ(m->GetSubMesh(0).indexCount, 36u);
    EXPECT_EQ(m->GetSubMesh(1).indexCount, 0u);
    EXPECT_GT(m->GetSubMesh(2).indexCount, 0u);
}

TEST(MeshGenerators, VertexColoursMultiplyThroughParts) {
    auto m = Gen(
        R"({"generator": "composite", "color": "#808080", "parts": [{"generator": "box", "color": "#ff0000"}]})");
    // The parent's grey times the part's red: 128/255 * 1 = 0.502 in red, and 128/255 * 0 = 0 in
    // green.
    for (auto& c : m->colors) {
        EXPECT_NEAR(c.r, 128 / 255.0f, 1e-3f);
        EXPECT_NEAR(c.g, 0, 1e-6f);
    }
}

TEST(MeshGenerators, RoadHasRaisedEdgesDarkerThanItsSurfaceAndLaneMarks) {
    auto m = Gen(R"({"generator": "road", "path": [[0,0,0],[0,0,20]], "width": 4, "edgeHeight": 0.1,
                     "thickness": 0.3, "lanes": 2, "surface": "#f0e8dc", "edge": "#a09080", "mark": "#ffffff"})");
    const Bounds& b = m->GetBounds();
    // The driving surface is at y 0: the slab goes down by the thickness and the edges rise by the
    // edge height.
    EXPECT_NEAR(b.min.y, -0.3f, 1e-4f);
    EXPECT_NEAR(b.max.y, 0.1f, 1e-4f);
    EXPECT_NEAR(b.max.z, 20 + RoadStyle::EndOverlap, 1e-4f)
        << "a little past the end, to overlap the next road";
    EXPECT_NEAR(b.min.z, -RoadStyle::EndOverlap, 1e-4f);
    int surface = 0, edge = 0, mark = 0;
    for (int i = 0; i < m->VertexCount(); ++i) {
        Vec3 p = m->positions[i];
        Color c = m->colors[i];
        // The upward normal singles out the top of the edge from its sides, which reach the same
        // height.
        if (std::fabs(p.y - 0.1f) < 1e-4f && m->normals[i].y > 0.99f) {
            ++edge;
            // The edge's red is 160/255 = 0.63 and the surface's 240/255 = 0.94, so 0.7 tells them
            // apart.
            EXPECT_LT(c.r, 0.7f); // the raised edge is the darker colour
        }
        // The width of 4 puts the road's sides at x = -2 and 2; the extra 0.01 lets in vertices
        // exactly on them.
        if (std::fabs(p.y) < 1e-5f && std::fabs(p.x) < 2.01f && m->normals[i].y > 0.99f) {
            ++surface;
            EXPECT_NEAR(c.r, 240 / 255.0f, 1e-3f);
        }
        // Marks float a little above the surface, so height alone finds them: over 0 and far below
        // the edge's 0.1.
        if (p.y > 0.005f && p.y < 0.02f) {
            ++mark;
            EXPECT_NEAR(p.x, 0, 0.06f); // two lanes: one line of marks in the middle
            EXPECT_NEAR(c.r, 1, 1e-3f);
        }
    }
    // The checks above run only for vertices that were matched, so each kind must have been found
    // at least once.
    EXPECT_GT(surface, 0);
    EXPECT_GT(edge, 0);
    EXPECT_GT(mark, 0);
}

TEST(MeshGenerators, BadDescriptionsReportTheFieldAndStillGiveAMesh) {
    struct Case {
        const char* json;
        // Text that must appear in exactly one error line.
        const char* needle;
    } cases[] = {
        {R"({"generator": "teapot"})", "unknown generator \"teapot\""},
        {R"({"size": [1, 1, 1]})", "needs a \"generator\""},
        {R"({"generator": "box", "size": "big"})", "size"},
        {R"({"generator": "sphere", "segments": 100000000})", "out of range"},
        {R"({"generator": "lathe", "profile": [[0, 0]]})", "at least two"},
        {R"({"generator": "composite", "parts": [{"generator": "box"}, 7]})", "parts[1]"},
        {R"([1, 2])", "must be an object"},
        // A name of the wrong type once aborted the game and the validator.
        {R"({"name": 5, "generator": "box"})", "name: expected a string, got integer 5"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps one description's lines out of the next one's
        // counts.
        LogCapture log;
        LoadContext ctx("content/Meshes/Bad");
        auto m = GenerateMesh(Json::parse(c.json), ctx);
        // Even a description that is not an object gives a mesh, so callers have something to
        // draw.
        ASSERT_TRUE(m) << c.json;
        EXPECT_GE(ctx.errors, 1) << c.json;
        EXPECT_EQ(log.Count(Log::Level::Error, c.needle), 1) << c.json;
        // Comparing with the number of captured lines demands that every line is an error and
        // names the content path.
        EXPECT_EQ(log.Count(Log::Level::Error, "content/Meshes/Bad"), static_cast<int>(log.Lines().size()))
            << c.json;
    }
}

// One number in a description cannot make the game build a mesh without bound: points far away,
// bands or marks that would number in the billions, sweeps and composites that ask for too much.
TEST(MeshGenerators, WhatADescriptionAsksForIsBounded) {
    // Each sphere is a grid of about 256 * 128 = 32,768 points, so a hundred ask for some 3.3
    // million vertices, more than the 2,097,152 allowed below. No single part is too large; only
    // the sum is.
    std::string manyParts = R"({"generator": "composite", "parts": [)";
    for (int i = 0; i < 100; ++i)
        manyParts += std::string(i ? "," : "") + R"({"generator": "sphere", "segments": 256, "rings": 128})";
    manyParts += "]}";
    // Two kinds of excess appear here. Some are refused with an error. Others are limited quietly:
    // 900 units in bands of 0.0002 would be 4.5 million bands, and the road asks for two billion
    // lanes, yet both must build without an error line.
    struct Case {
        std::string json;
        const char* needle; // nullptr: built, within bounds, without a line
    } cases[] = {
        {R"({"generator": "tube", "points": [[0, 0, 0], [0, 0, 1e30]], "bandLength": 0.001})",
         "is farther than 1000"},
        {R"({"generator": "tube", "points": [[0, 0, 0], [0, 0, 1e308]]})", "out of range"},
        {R"({"generator": "tube", "points": [[0, 0, 0], [0, 0, 900]], "bandLength": 0.0002})", nullptr},
        {R"({"generator": "road", "path": [[0, 0, 0], [0, 0, 900]], "lanes": 2000000000, "markLength": 0.0001,
             "markGap": -1e30})",
         nullptr},
        {R"({"generator": "sweep", "path": [)" +
             [] {
                 // The path is 399.9 long, so no point is too far away and the vertex count is
                 // what gets refused: 4000 path points times 4000 profile points is 16 million.
                 std::string p;
                 for (int i = 0; i < 4000; ++i)
                     p += (i ? "," : "") + std::string("[0, 0, ") + std::to_string(i * 0.1) + "]";
                 return p;
             }() +
             R"(], "profile": [)" +
             [] {
                 std::string p;
                 for (int i = 0; i < 4000; ++i)
                     p += (i ? "," : "") + std::string("[") + std::to_string(i * 0.001) + ", 0]";
                 return p;
             }() +
             "]}",
         "make too many vertices"},
        {manyParts, "vertices; the parts from"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        LoadContext ctx("content/Meshes/Big");
        auto m = GenerateMesh(Json::parse(c.json), ctx);
        ASSERT_TRUE(m);
        // The shift gives 2 * 1,048,576 = 2,097,152 vertices, a ceiling for every case whether or
        // not it is reported. The message shows only the start of the JSON because some of these
        // strings are very long.
        EXPECT_LE(m->positions.size(), 2u << 20) << c.json.substr(0, 80);
        if (c.needle)
            EXPECT_EQ(log.Count(Log::Level::Error, c.needle), 1) << c.json.substr(0, 80);
        else
            EXPECT_EQ(log.Count(Log::Level::Error), 0) << c.json.substr(0, 80);
    }
}

TEST(MeshGenerators, TriangulateHandlesConcavePolygons) {
    // An L shape: 6 corners, 4 triangles, total area 3.
    std::vector<Vec2> poly = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    auto tris = Shapes::Triangulate(poly);
    // A simple polygon of n corners splits into n - 2 triangles, here 4, and the result holds
    // three corner indices for each.
    ASSERT_EQ(tris.size(), 12u);
    float area = 0;
    for (size_t i = 0; i < tris.size(); i += 3) {
        Vec2 a = poly[tris[i]], b = poly[tris[i + 1]], c = poly[tris[i + 2]];
        // Absolute areas make overlaps add up instead of cancelling. The L covers 2 * 1 + 1 * 1 =
        // 3, so a triangle spilling into the notch at (1, 1) or lying over another would raise the
        // sum.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
    }
    EXPECT_NEAR(area, 3.0f, 1e-5f);
}

} // namespace

namespace {

// Every shipped mesh and material description loads cleanly, and the cup liquids have the three
// layers and blend shapes the gates expect.
TEST(ShippedArt, EveryMeshAndMaterialLoadsWithoutProblems) {
    Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
    // Opened before the first load, so the check at the end covers every mesh and material.
    LogCapture log;
    int meshes = 0, materials = 0;
    for (const std::string& path : Resources::List("Meshes")) {
        auto m = Resources::Load<Mesh>(path);
        ASSERT_TRUE(m) << path;
        EXPECT_GT(m->TriangleCount(), 0) << path;
        // Slightly looser than the 0.999 asked of the plain shapes above.
        EXPECT_GT(FacingShare(*m), 0.99f) << path;
        ++meshes;
    }
    for (const std::string& path : Resources::List("Materials")) {
        EXPECT_TRUE(Resources::Load<Material>(path)) << path;
        ++materials;
    }
    for (const char* look : {"Tumbler", "Goblet", "Cocktail"}) {
        auto liquid = Resources::Load<Mesh>(std::string("Meshes/Cup/") + look + "Liquid");
        auto glass = Resources::Load<Mesh>(std::string("Meshes/Cup/") + look);
        // Both pointers are dereferenced below, so a failed load must stop the test.
        ASSERT_TRUE(liquid && glass);
        EXPECT_EQ(liquid->SubMeshCount(), 3) << look;
        EXPECT_EQ(liquid->BlendShapeCount(), 3) << look;
        // The full liquid stays inside its glass.
        EXPECT_LT(liquid->GetBounds().max.y, glass->GetBounds().max.y) << look;
        // Compares the widest reach along x only, not the wall at each height.
        EXPECT_LT(liquid->GetBounds().max.x, glass->GetBounds().max.x) << look;
    }
    // Each look is taller than the one before.
    EXPECT_LT(Resources::Load<Mesh>("Meshes/Cup/Tumbler")->GetBounds().max.y,
              Resources::Load<Mesh>("Meshes/Cup/Goblet")->GetBounds().max.y);
    EXPECT_LT(Resources::Load<Mesh>("Meshes/Cup/Goblet")->GetBounds().max.y,
              Resources::Load<Mesh>("Meshes/Cup/Cocktail")->GetBounds().max.y);
    EXPECT_EQ(log.Count(Log::Level::Error), 0);
    // Stricter than the error count: a captured line of any level fails the test and shows its
    // text.
    for (auto& line : log.Lines())
        ADD_FAILURE() << line.text;
    // An empty listing, for instance from a wrong content root, would let the loops pass without
    // loading anything.
    EXPECT_GT(meshes, 20);
    EXPECT_GT(materials, 20);
    // The root is set through a static call and would otherwise stay in force for tests that run
    // later in the same process.
    Resources::SetContentRoot("content");
}

} // namespace
