// Renderer components and frame collection: blend shapes, renderer bounds, frustum culling,
// batching by (mesh, material) and the order transparent surfaces are drawn in.
#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/render/Frustum.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MovingBatches.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/StaticBatches.h"
#include "platform/render/TextMesh.h"
#include "platform/render/gl/GlShaders.h"
#include "support/TempDir.h"
#include "support/TestScene.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// Builds a mesh from an inline JSON description, so a test can state its geometry beside the
// numbers it expects. Draws are grouped by mesh pointer, so a test that wants renderers to share a
// draw keeps one returned pointer and hands it to them all.
std::shared_ptr<Mesh> Gen(const std::string& json) {
    LoadContext ctx("test");
    return GenerateMesh(Json::parse(json), ctx);
}

// Three layers share a height of 0.9, so each is 0.3 tall and the full ones end at 0.3, 0.6 and
// 0.9. The radius grows by 0.1 over that height. The blend shape tests take their expected numbers
// from these proportions, so changing one here means changing them there.
std::shared_ptr<Mesh> LiquidMesh() {
    return Gen(
        R"({"generator": "liquid", "bottomRadius": 0.3, "topRadius": 0.4, "height": 0.9, "layers": 3})");
}

// Looks at the stored positions, whether or not a triangle uses them. A mesh without vertices
// gives -1e9.
float TopOf(const Mesh& m) {
    float top = -1e9f;
    for (auto& p : m.positions)
        top = std::max(top, p.y);
    return top;
}

// ---------------------------------------------------------------- blend shapes

TEST(BlendShapes, EachLiquidShapeEmptiesOneLayerBottomLayerLast) {
    // Shape 0 empties the top layer and shape 2 the bottom one, so weights 100, 100, 0 leave only
    // the bottom 0.3 standing. In the last case the bottom layer is half empty: 0.3 * 0.5 = 0.15.
    auto liquid = LiquidMesh();
    ASSERT_EQ(liquid->BlendShapeCount(), 3);
    ASSERT_EQ(liquid->SubMeshCount(), 3);
    // Reused for all the cases, so anything left over from the previous weights would show up as a
    // wrong height.
    Mesh out;
    // Weight 100 empties a layer; the gates reveal shape 2 first, then 1, then 0.
    struct Case {
        std::vector<float> weights;
        float top;
    } cases[] = {
        {{100, 100, 100}, 0.0f}, {{100, 100, 0}, 0.3f},   {{100, 0, 0}, 0.6f},
        {{0, 0, 0}, 0.9f},       {{100, 100, 50}, 0.15f},
    };
    for (const Case& c : cases) {
        liquid->ApplyBlendShapes(c.weights, out);
        // The tolerance is far below a layer's 0.3 and the half layer's 0.15, so a mixed-up shape
        // order still fails.
        EXPECT_NEAR(TopOf(out), c.top, 0.012f) << c.weights[0] << "," << c.weights[1] << "," << c.weights[2];
        // Whatever the weights, the liquid stays inside the glass's cone.
        for (auto& p : out.positions) {
            // Distance from the vertical axis, compared with the cone's radius at that height: at
            // y = 0.45 it is 0.3 + 0.05 = 0.35. Vertices sunk below the base are held to the base
            // radius, which is why y is clamped at 0.
            float r = std::sqrt(p.x * p.x + p.z * p.z);
            EXPECT_LE(r, 0.3f + (0.1f / 0.9f) * std::max(p.y, 0.0f) + 2e-3f);
        }
    }
}

TEST(BlendShapes, AnEmptiedLayerSinksBelowTheFilledOneSoItsTopIsHidden) {
    auto liquid = LiquidMesh();
    Mesh out;
    liquid->ApplyBlendShapes({100, 100, 0}, out); // only the bottom layer filled
    // Finds the height of one layer's cap. Only vertices whose normal points almost straight up
    // count, so the slanted side wall, which reaches the same height, is left out.
    auto top = [&](int sub) {
        float t = -1e9f;
        Mesh::SubMesh s = out.GetSubMesh(sub);
        for (uint32_t i = s.firstIndex; i < s.firstIndex + s.indexCount; ++i)
            if (out.normals[out.indices[i]].y > 0.99f)
                t = std::max(t, out.positions[out.indices[i]].y); // the cap
        return t;
    };
    // Sub-meshes run from the bottom up while the shapes run from the top down: sub-mesh 0 is the
    // layer that shape 2 empties. With that weight at 0 its cap stays at 0.3, and the two emptied
    // caps must lie strictly below it to stay hidden.
    EXPECT_NEAR(top(0), 0.3f, 1e-4f);
    EXPECT_LT(top(1), top(0));
    EXPECT_LT(top(2), top(0));
}

TEST(BlendShapes, MorphBoundsCoverEveryShape) {
    auto liquid = LiquidMesh();
    // The plain bounds are those of the unmorphed, full glass. The morph bounds may reach lower,
    // because emptied layers sink, but must never start higher, or culling by them could drop
    // visible liquid.
    EXPECT_NEAR(liquid->GetBounds().max.y, 0.9f, 1e-4f);
    EXPECT_LE(liquid->GetMorphBounds().min.y, liquid->GetBounds().min.y);
}

// Fixture for tests that render a whole scene. Its helpers add objects to the inherited `scene`
// and return references into it, so a reference must not be used after its object has been
// destroyed.
class RenderSceneTest : public Testing::SceneTest {
protected:
    // Without a rotation the camera looks along +Z, so larger z means farther away in these tests.
    // Angles are in degrees. The object is returned rather than the component so that a test can
    // move it.
    SceneObject& MakeCamera(Vec3 pos, Vec3 euler = Vec3(0)) {
        SceneObject& o = scene->CreateObject("Camera");
        o.SetPosition(pos);
        o.SetEulerAngles(euler);
        o.AddComponent<Camera>();
        return o;
    }
    // A sun from above and to the side, as the game's.
    Light& MakeSun() {
        // The light keeps its default shadow mode; tests that need a particular one set it on the
        // returned component.
        SceneObject& o = scene->CreateObject("Sun");
        o.SetEulerAngles(Vec3(50, 30, 0));
        return o.AddComponent<Light>();
    }
    // Fills material slot 0 only, and only when a material is given. A mesh with more sub-meshes
    // needs its other slots set by the caller. The mesh is assigned before the material, and
    // callers may go on to change either.
    MeshRenderer& MakeRenderer(const std::string& name, std::shared_ptr<Mesh> mesh, Vec3 pos,
                               std::shared_ptr<Material> material = nullptr) {
        SceneObject& o = scene->CreateObject(name);
        o.SetPosition(pos);
        auto& r = o.AddComponent<MeshRenderer>();
        r.SetMesh(std::move(mesh));
        if (material) r.SetMaterial(0, material);
        return r;
    }
};

TEST_F(RenderSceneTest, SkinnedRendererBlendsUpToFourShapesOnTheGpuAndBakesMore) {
    SceneObject& o = scene->CreateObject("Liquid");
    auto& r = o.AddComponent<SkinnedMeshRenderer>();
    r.SetMesh(LiquidMesh());
    // Weights are percentages by shape index, while the GPU gets fractions: 25 for shape 2 arrives
    // as 0.25 in the third component. On this path the shared mesh itself is drawn, with no copy
    // made.
    r.SetBlendShapeWeight(2, 25);
    EXPECT_TRUE(r.BlendsOnGpu());
    EXPECT_FLOAT_EQ(r.GpuWeights().z, 0.25f);
    EXPECT_EQ(r.DrawMesh(), r.GetMesh());
    {
        // The capture lives in its own block, so it covers just this call. An index past the
        // mesh's three shapes is reported as a warning and does not stop the test.
        LogCapture log;
        r.SetBlendShapeWeight(7, 10);
        EXPECT_EQ(log.Count(Log::Level::Warning, "no blend shape 7"), 1);
    }
    // Five shapes: drawn from a CPU-baked copy that follows the weights.
    auto five = Gen(R"({"generator": "liquid", "layers": 5, "height": 1})");
    // The weights are set after the mesh and straight through the field, giving one entry for each
    // of the five shapes. One shape more than four is enough to leave the GPU path.
    r.SetMesh(five);
    r.blendShapeWeights = {100, 100, 100, 100, 100};
    EXPECT_FALSE(r.BlendsOnGpu());
    const Mesh* baked = r.DrawMesh();
    ASSERT_NE(baked, five.get());
    EXPECT_NEAR(TopOf(*baked), 0.0f, 0.02f);
    // Shape 4 of five belongs to the bottom layer. Refilling it alone raises the top to 1 / 5 =
    // 0.2, which shows that the baked copy is brought up to date when the weights change after a
    // bake.
    r.SetBlendShapeWeight(4, 0);
    EXPECT_NEAR(TopOf(*r.DrawMesh()), 0.2f, 0.02f);
}

// ---------------------------------------------------------------- bounds

TEST_F(RenderSceneTest, BoundsOfARotatedScaledRendererEncloseItsTurnedBox) {
    // A quarter turn about Y swaps the 2 and the 1, so the world box is 1 wide and 2 deep. Its
    // centre stays at the object's position.
    auto& r = MakeRenderer("Box", Gen(R"({"generator": "box", "size": [2, 1, 1]})"), Vec3(5, 0, 0));
    r.GetObject().SetEulerAngles(Vec3(0, 90, 0));
    Bounds b = r.GetBounds();
    EXPECT_NEAR(b.Center().x, 5, 1e-4f);
    EXPECT_NEAR(b.Size().x, 1, 1e-4f);
    EXPECT_NEAR(b.Size().z, 2, 1e-4f);
    // At 45 degrees both horizontal sides add to the width: (2 + 1) / sqrt(2), about 2.12. The
    // scale of 3 acts on the height alone, since the turn is about the vertical axis.
    r.GetObject().SetEulerAngles(Vec3(0, 45, 0));
    r.GetObject().SetLocalScale(Vec3(1, 3, 1));
    b = r.GetBounds();
    EXPECT_NEAR(b.Size().x, 3 / std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(b.Size().y, 3, 1e-4f);
    // A child follows its parent's matrix.
    SceneObject& child = scene->CreateObject("Child", &r.GetObject());
    // A local offset of 1 under a parent scaled by 3 in y ends up at world height 3.
    child.SetLocalPosition(Vec3(0, 1, 0));
    auto& cr = child.AddComponent<MeshRenderer>();
    cr.SetMesh(Gen(R"({"generator": "box", "size": 0.5})"));
    EXPECT_NEAR(cr.GetBounds().Center().y, 3, 1e-4f);
    // The expected 3 is the parent box's own height, from -1.5 to 1.5. The child, which reaches up
    // to 3.75, does not widen it.
    Bounds all = RendererBoundsOf(r.GetObject());
    EXPECT_NEAR(all.Size().y, 3, 1e-4f);
}

TEST(Frustum, KeepsBoxesInsideOrCrossingAndDropsThoseOutside) {
    // With a 60 degree field of view and a square aspect, the view reaches 10 * tan(30), about
    // 5.77, to either side at depth 10. This test looks along -Z, unlike the scene cameras in the
    // other tests.
    Mat4 proj = glm::perspective(60 * Deg2Rad, 1.0f, 0.5f, 100.0f);
    Mat4 view = glm::lookAt(Vec3(0), Vec3(0, 0, -1), Vec3(0, 1, 0));
    Frustum f = Frustum::FromMatrix(proj * view);
    // The edge cases sit just across a plane. A unit box at x 6.2 starts at 5.7, inside 5.77. One
    // at depth 100.4 starts at 99.9, just before the far plane at 100. The small box at 0.2 ends
    // at 0.25, short of the near plane at 0.5.
    struct Case {
        Vec3 center;
        float size;
        bool visible;
    } cases[] = {
        {{0, 0, -10}, 1, true},     {{0, 0, 10}, 1, false},    {{0, 0, -200}, 1, false},
        {{30, 0, -10}, 1, false},   {{6.2f, 0, -10}, 1, true}, {{0, 0, -0.2f}, 0.1f, false},
        {{0, 0, -100.4f}, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.Intersects(Bounds::FromCenterSize(c.center, Vec3(c.size))), c.visible)
            << c.center.x << "," << c.center.y << "," << c.center.z;
    // A default Bounds holds nothing, so it must count as outside; otherwise objects without
    // geometry would pass culling.
    EXPECT_FALSE(f.Intersects(Bounds{}));
}

TEST_F(RenderSceneTest, FrameCullsRenderersOutsideTheCameraView) {
    // The camera sits at z -10 facing +Z. One box fails for being behind it, one for lying far to
    // the side and one for being 2010 units away, which relies on the default far plane being
    // nearer than that.
    MakeCamera(Vec3(0, 2, -10));
    auto box = Gen(R"({"generator": "box"})");
    MakeRenderer("Ahead", box, Vec3(0, 0, 10));
    MakeRenderer("Behind", box, Vec3(0, 0, -30));
    MakeRenderer("FarSide", box, Vec3(80, 0, 0));
    MakeRenderer("BeyondFar", box, Vec3(0, 0, 2000));
    NullRenderer renderer;
    renderer.Render(*scene, 540, 960);
    // Visible and culled add up to the four boxes, so none is counted twice or lost.
    EXPECT_EQ(renderer.Stats().visibleRenderers, 1);
    EXPECT_EQ(renderer.Stats().culledRenderers, 3);
    ASSERT_EQ(renderer.LastFrame().opaque.size(), 1u);
}

TEST_F(RenderSceneTest, PartsWhollyPastTheEndOfLinearFogAreCulled) {
    using Mode = RenderSettingsData::FogMode;
    // A unit box ahead of a camera at the origin, its near face at `distance - 0.5`; fog ends at 50.
    struct Case {
        // The nearest point decides, not the centre: at 50.4 the near face is at 49.9, still short
        // of the fog's end at 50, while at 51 it is at 50.5 and nothing of the box could show.
        bool fog;
        Mode mode;
        float distance;
        bool drawn;
    } cases[] = {
        {true, Mode::Linear, 40, true},
        {true, Mode::Linear, 50.4f, true}, // its near face is in the fog
        {true, Mode::Linear, 51, false},
        {true, Mode::Linear, 300, false},
        {true, Mode::Exponential, 300, true}, // never wholly fogged
        {false, Mode::Linear, 300, true},
    };
    // One scene and one renderer serve all the cases, so the fog settings have to be read anew in
    // each frame.
    MakeCamera(Vec3(0));
    auto& settings = scene->CreateObject("Settings").AddComponent<RenderSettings>();
    settings.fogStart = 20;
    settings.fogEnd = 50;
    MeshRenderer& box = MakeRenderer("Box", Gen(R"({"generator": "box"})"), Vec3(0));
    NullRenderer renderer;
    for (const Case& c : cases) {
        settings.fog = c.fog;
        settings.fogMode = c.mode;
        box.GetObject().SetPosition(Vec3(0, 0, c.distance));
        renderer.Render(*scene, 540, 960);
        // The box is the only renderer, so the count is 1 when it is drawn and 0 when fog or the
        // view culls it.
        EXPECT_EQ(renderer.Stats().visibleRenderers, c.drawn ? 1 : 0)
            << "fog " << c.fog << " mode " << int(c.mode) << " at " << c.distance;
    }
}

// ---------------------------------------------------------------- batching

TEST_F(RenderSceneTest, DrawCallsStayFlatAsTheStackGrows) {
    MakeCamera(Vec3(0, 6, -12), Vec3(25, 0, 0));
    // Both materials and both meshes are shared by all the cups. Batches form by pointer, so
    // creating them inside the loop would give every cup its own draws and defeat the test.
    auto glass = std::make_shared<Material>();
    glass->transparent = true;
    auto liquid = std::make_shared<Material>();
    auto glassMesh = Gen(
        R"({"generator": "lathe", "profile": [[0,0],[0.3,0],[0.35,0.8],[0.32,0.8],[0.27,0.05],[0,0.05]]})");
    auto liquidMesh = LiquidMesh();
    NullRenderer renderer;
    int callsAt[2] = {};
    int cups[2] = {10, 300};
    for (int run = 0; run < 2; ++run) {
        // Destroying a root changes the list, so it is asked for again at each step instead of
        // being iterated. The camera goes too, which is why the loop makes a new one before it
        // adds cups.
        while (!scene->Roots().empty())
            scene->DestroyImmediate(*scene->Roots().back());
        MakeCamera(Vec3(0, 6, -12), Vec3(25, 0, 0));
        for (int i = 0; i < cups[run]; ++i) {
            Vec3 p(0, 0, i * 0.2f);
            MakeRenderer("Glass", glassMesh, p, glass);
            SceneObject& l = scene->CreateObject("Liquid");
            l.SetPosition(p);
            auto& s = l.AddComponent<SkinnedMeshRenderer>();
            s.SetMesh(liquidMesh);
            s.materials = {{"", liquid}};
            // The middle layer alternates between full and empty. Weights belong to the instance,
            // so cups that differ only in how full they are must still share a draw.
            s.blendShapeWeights = {100.0f, float(i % 2) * 100, 0};
        }
        renderer.Render(*scene, 540, 960);
        callsAt[run] = renderer.Stats().drawCalls;
        // Counted by renderer and not by sub-mesh: 10 cups give 20 instances and 300 give 600. It
        // also proves that no cup was culled, without which equal call counts would mean little.
        EXPECT_EQ(renderer.Stats().instances, cups[run] * 2); // a glass and its three liquid layers
    }
    EXPECT_EQ(callsAt[0], callsAt[1]);
    // Equality alone would also hold for two equally high counts, so an absolute limit is checked
    // as well.
    EXPECT_LE(callsAt[1], 8);
}

TEST_F(RenderSceneTest, MaterialsTravelWithInstancesAndSeeThroughPartsDrawFarFirstInOneDraw) {
    MakeCamera(Vec3(0, 0, -10));
    auto box = Gen(R"({"generator": "box"})");
    auto ball = Gen(R"({"generator": "sphere"})");
    auto red = std::make_shared<Material>(), blue = std::make_shared<Material>();
    auto glass = std::make_shared<Material>(), tinted = std::make_shared<Material>();
    auto ice = std::make_shared<Material>();
    // Three distinct see-through materials, two with the default sort order and one above it, let
    // the test tell ordering by depth from grouping by material.
    glass->transparent = tinted->transparent = ice->transparent = true;
    ice->sortOrder = 1;
    auto textured = std::make_shared<Material>();
    textured->texture.pattern = TextureDesc::Pattern::Stripes;
    for (int i = 0; i < 4; ++i)
        MakeRenderer("Red", box, Vec3(i, 0, 0), red);
    MakeRenderer("Blue", box, Vec3(0, 1, 0), blue);
    MakeRenderer("Striped", box, Vec3(0, 2, 0), textured);
    MakeRenderer("Near", box, Vec3(0, 0, 1), glass);
    MakeRenderer("Far", box, Vec3(0, 0, 20), glass);
    MakeRenderer("Middle", box, Vec3(1, 0, 5), tinted);
    MakeRenderer("AlsoFar", box, Vec3(0, 0, 19), glass);
    MakeRenderer("Ball", ball, Vec3(0, 0, 30), glass);
    MakeRenderer("Ice", box, Vec3(0, 0, 40), ice);
    NullRenderer renderer;
    renderer.Render(*scene, 100, 100);
    const FrameData& f = renderer.LastFrame();
    // An instance carries the index of its material as a float in params.x; the frame's material
    // list turns it back into a pointer that can be compared.
    auto material = [&](const InstanceData& inst) { return f.materials[static_cast<size_t>(inst.params.x)]; };
    // Red and blue boxes share a draw, each instance naming its own material; a texture draws alone.
    ASSERT_EQ(f.opaque.size(), 2u);
    // The order of the two opaque draws is not part of the contract, so the plain one is
    // recognised by its five instances: four red and one blue.
    const DrawBatch& plain = f.opaque[0].instanceCount == 5 ? f.opaque[0] : f.opaque[1];
    ASSERT_EQ(plain.instanceCount, 5u);
    int reds = 0;
    for (uint32_t i = 0; i < plain.instanceCount; ++i)
        reds += material(f.instances[plain.firstInstance + i]) == red.get();
    EXPECT_EQ(reds, 4);
    // See-through: one draw per mesh, far to near inside it whatever the material; the batch
    // whose farthest part is farther goes first, a higher sort order after every lower one (the
    // far ice box after the near glass, in the same draw since it follows it in the buffer).
    ASSERT_EQ(f.transparent.size(), 2u);
    // The ball at z 30 goes before the boxes, whose farthest part of the same sort order is at 20.
    // The ice box at 40 is farther still but does not count here, because its higher sort order
    // puts it last.
    EXPECT_EQ(f.transparent[0].mesh, ball.get());
    const DrawBatch& boxes = f.transparent[1];
    ASSERT_EQ(boxes.instanceCount, 5u);
    // Holds the four boxes of the default sort order; the fifth instance is the ice, checked on
    // its own below. The fourth matrix column is the translation, so [3][2] is the world z.
    float z[4];
    for (int i = 0; i < 4; ++i)
        z[i] = f.instances[boxes.firstInstance + i].model[3][2];
    EXPECT_FLOAT_EQ(z[0], 20);
    EXPECT_FLOAT_EQ(z[1], 19);
    EXPECT_FLOAT_EQ(z[2], 5);
    EXPECT_FLOAT_EQ(z[3], 1);
    // Index 2 is the box at z 5. The tinted one sits between glass ones, so changing the material
    // neither breaks the depth order nor splits the draw.
    EXPECT_EQ(material(f.instances[boxes.firstInstance + 2]), tinted.get());
    EXPECT_EQ(material(f.instances[boxes.firstInstance + 4]), ice.get());
    EXPECT_EQ(renderer.Stats().transparentDrawCalls, 2);
    // Four boxes, the ball and the ice: parts are counted one by one even though two draws cover
    // them.
    EXPECT_EQ(renderer.Stats().transparentParts, 6);
}

TEST_F(RenderSceneTest, AMeshOfSeveralSubMeshesDrawsOncePerPassEachPartInItsOwnMaterial) {
    MakeCamera(Vec3(0, 6, -12), Vec3(25, 0, 0));
    MakeSun().shadows = Light::Shadows::Soft;
    // Level 3 is the one that lets soft shadows through, and the shadow masks below need a shadow
    // pass.
    QualitySettings::SetQualityLevel(3);
    auto lime = std::make_shared<Material>(), orange = std::make_shared<Material>();
    auto glass = std::make_shared<Material>(), striped = std::make_shared<Material>();
    glass->transparent = true;
    striped->texture.pattern = TextureDesc::Pattern::Stripes;
    auto liquid = LiquidMesh(); // three layers, sub-meshes 0..2
    struct Cup {
        std::vector<std::shared_ptr<Material>> layers;
        // A mask of sub-meshes the pass must leave out, with bit k standing for sub-mesh k. For
        // lime, orange, glass the opaque pass hides bit 2 and the see-through pass bits 0 and 1,
        // so the two masks complement each other.
        uint32_t opaqueHides;
        std::vector<uint32_t> seeThroughHides; // none when it has no see-through part
    };
    const Cup cups[] = {
        {{lime, orange, glass}, 0b100, {0b011}},
        {{lime, lime, lime}, 0b000, {}},
        {{orange, glass, glass}, 0b110, {0b001}},
    };
    std::vector<MeshRenderer*> renderers;
    for (size_t i = 0; i < std::size(cups); ++i) {
        MeshRenderer& r = MakeRenderer("Cup", liquid, Vec3(0, 0, 2.0f * i));
        // SetMesh may already have left entries in the list, so it is emptied first; the three
        // pushes then land in slots 0 to 2.
        r.materials.clear();
        for (auto& m : cups[i].layers)
            r.materials.push_back({"", m});
        renderers.push_back(&r);
    }
    MeshRenderer& odd = MakeRenderer("Striped", liquid, Vec3(3, 0, 0));
    // The texture sits on the middle part, so the plain draw of this cup has a hole in its index
    // range that only a mask can express.
    odd.materials = {{"", lime}, {"", striped}, {"", lime}};
    // Enough of them that they stay instances rather than being joined into one mesh.
    for (int i = 0; i < MovingBatches::InstancesAtMost; ++i)
        MakeRenderer("More", liquid, Vec3(-3, 0, 2.0f * i)).SetMaterial(0, lime);

    NullRenderer renderer;
    renderer.Render(*scene, 540, 960);
    const FrameData& f = renderer.LastFrame();
    // One opaque draw for the three cups, one for the striped part (a texture draws alone), one
    // see-through draw; the shadow map takes every opaque part in one draw.
    ASSERT_EQ(f.opaque.size(), 2u);
    ASSERT_EQ(f.transparent.size(), 1u);
    ASSERT_EQ(f.shadowCasters.size(), 1u);
    // A batch always spans the mesh's whole index range. Parts are left out by the instance's
    // mask, which is what lets cups with different see-through parts share one draw.
    for (const DrawBatch& b : f.opaque) {
        EXPECT_EQ(b.firstIndex, 0u);
        EXPECT_EQ(b.indexCount, liquid->indices.size());
    }
    // Returns the materials of an instance's three parts. A renderer's slots form one run, and
    // taking params.w from params.x gives its start, whichever part the instance names.
    auto instancesAt = [&](const InstanceData& inst) {
        std::vector<const Material*> parts;
        for (int k = 0; k < 3; ++k)
            parts.push_back(f.materials[static_cast<size_t>(inst.params.x - inst.params.w) + k]);
        return parts;
    };
    // Collects the hide masks, kept in params.z, of the instances standing at a given place.
    // Instances do not name their renderer, so the position identifies it; this works only while
    // the renderers in the test stand apart. An empty result means the pass does not draw that
    // renderer.
    auto masksOf = [&](const std::vector<DrawBatch>& batches, const std::vector<InstanceData>& instances,
                       Vec3 at) {
        std::vector<uint32_t> masks;
        for (const DrawBatch& b : batches)
            for (uint32_t i = 0; i < b.instanceCount; ++i) {
                const InstanceData& inst = instances[b.firstInstance + i];
                if (glm::length(Vec3(inst.model[3]) - at) < 1e-4f) masks.push_back(uint32_t(inst.params.z));
            }
        return masks;
    };
    for (size_t i = 0; i < std::size(cups); ++i) {
        Vec3 at(0, 0, 2.0f * i);
        const Cup& cup = cups[i];
        std::vector<uint32_t> opaque = masksOf(f.opaque, f.instances, at);
        // Exactly one opaque instance per cup, however many opaque materials it mixes.
        ASSERT_EQ(opaque.size(), 1u) << i;
        EXPECT_EQ(opaque[0], cup.opaqueHides) << i;
        // See-through parts cast no shadow, so the shadow pass hides the same parts as the opaque
        // one.
        EXPECT_EQ(masksOf(f.shadowCasters, f.shadowInstances, at), opaque) << i;
        // For the all-lime cup both sides are empty: it has no instance in the see-through pass at
        // all, rather than one with everything hidden.
        EXPECT_EQ(masksOf(f.transparent, f.instances, at), cup.seeThroughHides) << i;
    }
    // Each instance's run of slots holds its renderer's materials in sub-mesh order.
    for (const DrawBatch& b : f.opaque)
        for (uint32_t i = 0; i < b.instanceCount; ++i) {
            const InstanceData& inst = f.instances[b.firstInstance + i];
            // The list holds just the three cups, so instances of the other renderers match no
            // position and are passed over.
            for (MeshRenderer* r : renderers)
                if (glm::length(Vec3(inst.model[3]) - r->GetObject().Position()) < 1e-4f)
                    EXPECT_EQ(instancesAt(inst),
                              (std::vector<const Material*>{r->MaterialFor(0), r->MaterialFor(1),
                                                            r->MaterialFor(2)}));
        }
    std::vector<uint32_t> stripedMasks = masksOf(f.opaque, f.instances, Vec3(3, 0, 0));
    // Sorted because the order of the draws is free. One instance hides the striped part (0b010)
    // and the other hides the two plain ones (0b101), so each part is drawn once.
    std::sort(stripedMasks.begin(), stripedMasks.end());
    EXPECT_EQ(stripedMasks, (std::vector<uint32_t>{0b010, 0b101}));
    // The quality level is global state, so it is put back for the tests that run after this one.
    QualitySettings::SetQualityLevel(QualitySettings::DefaultLevel);
}

TEST_F(RenderSceneTest, StillPartsDrawMergedAndAPartThatMovesOrGoesDrawsRightAtOnce) {
    MakeCamera(Vec3(0, 2, -10));
    MakeSun().shadows = Light::Shadows::Soft;
    QualitySettings::SetQualityLevel(3);
    auto box = Gen(R"({"generator": "box"})");
    auto ball = Gen(R"({"generator": "sphere"})");
    auto red = std::make_shared<Material>(), blue = std::make_shared<Material>();
    auto striped = std::make_shared<Material>();
    striped->texture.pattern = TextureDesc::Pattern::Stripes;
    MeshRenderer& a = MakeRenderer("A", box, Vec3(-2, 0, 0), red);
    MeshRenderer& b = MakeRenderer("B", ball, Vec3(0, 0, 0), blue);
    MakeRenderer("C", box, Vec3(2, 0, 0), striped);
    MakeRenderer("D", ball, Vec3(0, 0, 3), red).castShadows = false; // joined, but out of the shadow map
    MakeRenderer("Off", box, Vec3(0, 0, -40), red);                  // behind the camera
    NullRenderer renderer;
    // Taken once, before the first frame, and read again after each Render: the reference shows
    // the latest frame, while a copy would stay as it was.
    const FrameData& f = renderer.LastFrame();
    // Triangles shown by the colour and the shadow pass: every visible part once in each.
    auto shown = [&] {
        // Counting triangles works however the parts are grouped. A part drawn both in its old
        // batch and in its new one raises the total, and a lost part lowers it.
        int colour = 0, shadow = 0;
        for (const DrawBatch& batch : f.opaque)
            colour += ShownTriangles(batch, f.instances);
        for (const DrawBatch& batch : f.shadowCasters)
            shadow += ShownTriangles(batch, f.shadowInstances);
        return std::pair(colour, shadow);
    };
    // A and C are boxes, B and D are balls. D casts no shadow, so its triangles are taken off the
    // shadow total. The box behind the camera belongs to neither.
    int all = 2 * box->TriangleCount() + 2 * ball->TriangleCount(), casting = all - ball->TriangleCount();
    renderer.Render(*scene, 100, 100);
    ASSERT_FALSE(f.opaque.empty());
    EXPECT_EQ(f.opaque[0].mesh->name, "Moving"); // joined again every frame until they keep still
    for (int i = 0; i <= StaticBatches::StillFrames; ++i)
        renderer.Render(*scene, 100, 100);
    // One joined mesh: its plain parts in one draw, the striped one in another; one shadow draw.
    ASSERT_EQ(f.opaque.size(), 2u);
    ASSERT_EQ(f.shadowCasters.size(), 1u);
    const Mesh& joined = *f.opaque[0].mesh;
    EXPECT_EQ(joined.name, "Static");
    EXPECT_EQ(f.opaque[1].mesh, &joined);
    EXPECT_EQ(f.shadowCasters[0].mesh, &joined);
    EXPECT_EQ(shown(), std::pair(all, casting));
    // Each part of the joined mesh is coloured by its renderer's material.
    std::vector<const Material*> parts;
    // The joined mesh keeps one sub-mesh for each part and one material slot for each sub-mesh, in
    // a run that starts here. Two parts with the same red material therefore still take two slots.
    auto first = static_cast<size_t>(f.instances[f.opaque[0].firstInstance].params.x);
    for (int k = 0; k < joined.SubMeshCount(); ++k)
        parts.push_back(f.materials[first + k]);
    // The order of parts inside the joined mesh is free, so both lists are sorted by address and
    // compared as sets that allow repeats.
    std::sort(parts.begin(), parts.end());
    std::vector<const Material*> expected{red.get(), red.get(), blue.get(),
                                          striped.get()}; // D: red, no shadow
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(parts, expected);

    // A part that moves leaves the still ones at once and is drawn where it is now, once.
    b.GetObject().SetPosition(Vec3(0, 1, 0));
    renderer.Render(*scene, 100, 100);
    EXPECT_EQ(shown(), std::pair(all, casting));
    bool moving = false;
    for (const DrawBatch& batch : f.opaque)
        if (batch.mesh->name == "Moving") {
            moving = true;
            // The moving mesh must hold the ball alone. Its centre at height 1 shows that its
            // vertices are in world space and taken from the new position.
            EXPECT_EQ(batch.mesh->TriangleCount(), ball->TriangleCount());
            EXPECT_NEAR(batch.mesh->GetBounds().Center().y, 1.0f, 1e-4f);
        }
    EXPECT_TRUE(moving);
    // One that goes away leaves the joined mesh.
    a.GetObject().SetActive(false);
    renderer.Render(*scene, 100, 100);
    int left = all - box->TriangleCount();
    // A was a casting box, so both totals fall by its triangles; D still accounts for the
    // difference between them.
    EXPECT_EQ(shown(), std::pair(left, left - ball->TriangleCount()));
    QualitySettings::SetQualityLevel(QualitySettings::DefaultLevel);
}

TEST_F(RenderSceneTest, SmallCastersOfManyMeshesShareOneShadowDraw) {
    MakeCamera(Vec3(0, 2, -10));
    MakeSun().shadows = Light::Shadows::Hard;
    // Level 2 allows hard shadows, which is what the sun asks for here.
    QualitySettings::SetQualityLevel(2);
    auto box = Gen(R"({"generator": "box"})");
    auto can = Gen(R"({"generator": "cylinder", "segments": 8})");
    auto big = Gen(R"({"generator": "sphere", "segments": 48, "rings": 24})"); // too many vertices to join
    // A cup: its glass (part 1) is see-through, so only its base casts.
    auto cup = Gen(R"({"generator": "composite", "parts": [{"generator": "box", "subMesh": 0},
                       {"generator": "sphere", "segments": 8, "rings": 4, "subMesh": 1}]})");
    auto glass = std::make_shared<Material>();
    glass->transparent = true;
    std::vector<MeshRenderer*> small;
    // More of each than are joined into one mesh for the colour pass, so they stay instances.
    for (int i = 0; i <= MovingBatches::InstancesAtMost; ++i) {
        float z = 2.0f * static_cast<float>(i);
        small.push_back(&MakeRenderer("Box", box, Vec3(-3, 0, z)));
        small.push_back(&MakeRenderer("Can", can, Vec3(0, 0, z)));
        MeshRenderer& c = MakeRenderer("Cup", cup, Vec3(3, 0, z));
        c.SetMaterial(1, glass);
        small.push_back(&c);
        MakeRenderer("Big", big, Vec3(6, 0, z));
    }
    NullRenderer renderer;
    renderer.Render(*scene, 100, 100);
    const FrameData& f = renderer.LastFrame();
    // Two draws: the large mesh's instances, and one mesh joining every small caster.
    ASSERT_EQ(f.shadowCasters.size(), 2u);
    // There should be two shadow draws in either order; the one that does not use the big sphere's
    // mesh has to be the joined one.
    const DrawBatch* joined = nullptr;
    for (const DrawBatch& b : f.shadowCasters)
        if (b.mesh == big.get())
            EXPECT_EQ(b.instanceCount, static_cast<uint32_t>(MovingBatches::InstancesAtMost + 1));
        else
            joined = &b;
    ASSERT_NE(joined, nullptr);
    // The joined vertices already stand in their final places, so a single instance draws them
    // all.
    EXPECT_EQ(joined->instanceCount, 1u);
    const int n = MovingBatches::InstancesAtMost + 1;
    // Only the first sub-mesh, the box, is counted for a cup, since its glass part casts no
    // shadow. Three indices make a triangle.
    int cupBase = cup->GetSubMesh(0).indexCount / 3;
    EXPECT_EQ(ShownTriangles(*joined, f.shadowInstances),
              n * (box->TriangleCount() + can->TriangleCount() + cupBase));
    // In world space: its box spans the small casters'.
    Bounds expected;
    for (MeshRenderer* r : small)
        expected.Encapsulate(r->GetBounds());
    EXPECT_NEAR(glm::length(joined->mesh->GetBounds().min - expected.min), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(joined->mesh->GetBounds().max - expected.max), 0.0f, 1e-4f);

    // Nothing moved: the map is kept. One caster moves: the joined mesh follows it.
    renderer.Render(*scene, 100, 100);
    EXPECT_TRUE(f.shadowReused);
    // Renderers were added as box, can, cup, so index 1 is the first can. Raising it to y 5 puts
    // it above the others, and the top of the joined mesh must then equal the can's own.
    small[1]->GetObject().SetPosition(Vec3(0, 5, 0));
    renderer.Render(*scene, 100, 100);
    EXPECT_FALSE(f.shadowReused);
    EXPECT_NEAR(f.shadowCasters.back().mesh->GetBounds().max.y, small[1]->GetBounds().max.y, 1e-4f);
    QualitySettings::SetQualityLevel(QualitySettings::DefaultLevel);
}

TEST_F(RenderSceneTest, FewPartsOfAMeshJoinOneMeshAFrameAndManyStayInstanced) {
    MakeCamera(Vec3(0, 2, -10));
    auto box = Gen(R"({"generator": "box"})");
    auto red = std::make_shared<Material>(), blue = std::make_shared<Material>();
    for (int i = 0; i <= MovingBatches::InstancesAtMost; ++i)
        MakeRenderer("Box", box, Vec3(i - 2.0f, 0, 0), red);
    auto sphere = Gen(R"({"generator": "sphere"})");
    MeshRenderer& ball = MakeRenderer("Ball", sphere, Vec3(0, 2, 0), blue);
    MakeRenderer("Capsule", Gen(R"({"generator": "capsule"})"), Vec3(2, 2, 0), red);
    NullRenderer renderer;
    // Fetched before the first frame and kept, since the checks below read whichever frame was
    // rendered last.
    const FrameData& f = renderer.LastFrame();
    renderer.Render(*scene, 100, 100);
    // The boxes in one instanced draw; the ball and the capsule in one joined mesh.
    ASSERT_EQ(f.opaque.size(), 2u);
    // Told apart by mesh, because either draw may come first. The joined one mixes a red capsule
    // with a blue ball, so different materials do not keep parts from being joined.
    const DrawBatch& boxes = f.opaque[0].mesh == box.get() ? f.opaque[0] : f.opaque[1];
    const DrawBatch& joined = f.opaque[0].mesh == box.get() ? f.opaque[1] : f.opaque[0];
    EXPECT_EQ(boxes.instanceCount, static_cast<uint32_t>(MovingBatches::InstancesAtMost + 1));
    EXPECT_EQ(joined.mesh->name, "Moving");
    const Mesh* mesh = joined.mesh;
    // The version tells whether the vertices were written again. The same mesh object is expected
    // to be reused from frame to frame, so the pointer taken here stays in use after later
    // renders.
    uint64_t version = mesh->Version();
    // Made again only when a part moved.
    renderer.Render(*scene, 100, 100);
    EXPECT_EQ(mesh->Version(), version);
    ball.GetObject().SetPosition(Vec3(0, 3, 0));
    renderer.Render(*scene, 100, 100);
    EXPECT_NE(mesh->Version(), version);
    // The ball, now at y 3, is the highest of the joined parts, so the top of the mesh is 3 plus
    // the sphere's own reach.
    EXPECT_FLOAT_EQ(mesh->GetBounds().max.y, 3 + sphere->GetBounds().max.y);
}

TEST(MeshParts, AVertexTwoSubMeshesShareIsSplitSoEachVertexHasOnePart) {
    Mesh quad;
    quad.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Both triangles use the diagonal from vertex 0 to vertex 2, and each belongs to its own
    // sub-mesh. Four vertices thus become six.
    quad.indices = {0, 1, 2, 0, 2, 3};
    quad.subMeshes = {{0, 3}, {3, 3}};
    // The arrays were filled directly, so the mesh has to be told that they changed before
    // anything reads it.
    quad.MarkChanged();
    PartedVertices v = SplitVerticesByPart(quad);
    ASSERT_EQ(v.indices.size(), 6u);
    ASSERT_EQ(v.source.size(), 6u); // vertices 0 and 2 copied for the second triangle
    // Checked through the new indices, so the split vertices may be numbered freely: `source` must
    // lead back to the original vertex and `part` to the triangle's sub-mesh.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(v.source[v.indices[i]], quad.indices[i]) << i;
        EXPECT_EQ(v.part[v.indices[i]], i < 3 ? 0 : 1) << i;
    }
}

TEST_F(RenderSceneTest, ShadowCastersFollowTheQualityLevelsCap) {
    MakeCamera(Vec3(0, 2, -10));
    Light& light = MakeSun();
    light.shadows = Light::Shadows::Soft;
    MakeRenderer("Box", Gen(R"({"generator": "box"})"), Vec3(0, 0, 5));
    NullRenderer renderer;
    // The light asks for soft shadows throughout and the level caps it: 0 is none, 1 hard and 2
    // soft. At level 2 the soft request is lowered to hard; at level 3 it passes unchanged.
    struct Case {
        int level;
        int shadows;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}};
    for (const Case& c : cases) {
        QualitySettings::SetQualityLevel(c.level);
        renderer.Render(*scene, 100, 100);
        EXPECT_EQ(renderer.LastFrame().light.shadows, c.shadows) << c.level;
        EXPECT_EQ(renderer.Stats().shadowDrawCalls, c.shadows > 0 ? 1 : 0) << c.level;
    }
    // The level stays at 3 from the last case. A cap only lowers what the light asks for, so a
    // light without shadows still gets none.
    light.shadows = Light::Shadows::None;
    renderer.Render(*scene, 100, 100);
    EXPECT_EQ(renderer.Stats().shadowDrawCalls, 0);
}

TEST_F(RenderSceneTest, OnlyMidCountsTheEdgeFilterPassAsOneMoreDraw) {
    MakeCamera(Vec3(0, 2, -10));
    MakeRenderer("Box", Gen(R"({"generator": "box"})"), Vec3(0, 0, 5));
    NullRenderer renderer;
    // The order of the rows matters. The last one picks level 2 without applying the costly part,
    // right after level 3 was applied in full, so level 3's anti-aliasing still holds and no
    // filter pass is added.
    struct Case {
        int level;
        bool applied; // false: the samples of the level before stay until the window is rebuilt
        int passes;
    } cases[] = {{0, true, 0}, {1, true, 0}, {2, true, 1}, {3, true, 0}, {2, false, 0}};
    for (const Case& c : cases) {
        QualitySettings::SetQualityLevel(c.level, c.applied);
        renderer.Render(*scene, 100, 100);
        EXPECT_EQ(renderer.Stats().postPasses, c.passes) << c.level;
        // There is no sun in this scene, so no shadow draw enters the count: it is 3 at a fully
        // applied level 2 and 2 otherwise.
        EXPECT_EQ(renderer.Stats().drawCalls, 2 + c.passes) << c.level; // the sky, the box, the pass
    }
}

TEST_F(RenderSceneTest, TheShadowMapIsKeptWhileNothingItShowsChanges) {
    MakeCamera(Vec3(0, 2, -10));
    MakeSun().shadows = Light::Shadows::Hard;
    MeshRenderer& box = MakeRenderer("Box", Gen(R"({"generator": "box"})"), Vec3(0, 0, 5));
    NullRenderer renderer;
    // Renders a frame and returns how often the shadow map was drawn in it. Every call advances
    // the renderer by one frame, so the checks below depend on their order.
    auto passes = [&] {
        renderer.Render(*scene, 100, 100);
        return renderer.Stats().shadowPasses;
    };
    EXPECT_EQ(passes(), 1);
    EXPECT_EQ(passes(), 0) << "nothing moved";
    // Reads the statistics of the frame rendered by the line above. A kept map costs neither a
    // pass nor draws.
    EXPECT_EQ(renderer.Stats().shadowDrawCalls, 0);
    box.GetObject().SetPosition(Vec3(0.5f, 0, 5));
    EXPECT_EQ(passes(), 1) << "a caster moved";
    EXPECT_EQ(passes(), 0);
    // The box and the sun stay put here; moving the camera alone shifts the area the map covers.
    scene->Find("Camera")->SetPosition(Vec3(3, 2, -10));
    EXPECT_EQ(passes(), 1) << "the lit region moved with the camera";
}

TEST(QualityLevels, AntiAliasingWaitsForAnExpensiveChange) {
    // Level and listeners are global, so the test starts from a known state whatever ran before
    // it.
    Statics::ResetAll();
    int announced = -1;
    // The handler writes to a local by reference, so it must not be called once this test has
    // returned.
    QualitySettings::OnLevelChanged().Add([&](int l) { announced = l; });
    // With false, the cheap settings such as shadows change at once and the listeners are told,
    // but anti-aliasing stays at the default level's value until the pending changes are applied.
    QualitySettings::SetQualityLevel(3, false);
    EXPECT_EQ(announced, 3);
    EXPECT_EQ(QualitySettings::Current().shadows, QualitySettings::ShadowQuality::All);
    EXPECT_EQ(QualitySettings::AntiAliasing(),
              QualitySettings::Levels()[QualitySettings::DefaultLevel].antiAliasing);
    QualitySettings::ApplyPendingChanges();
    EXPECT_EQ(QualitySettings::AntiAliasing(), 4);
    // Numbers out of range are clamped to the nearest level: 99 becomes 3, the highest, and -5
    // becomes 0.
    QualitySettings::SetQualityLevel(99);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
    QualitySettings::SetQualityLevel(-5);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    Statics::ResetAll();
}

TEST(ShaderText, LosesCommentsAndIndentationAndKeepsTheCode) {
    // Being constexpr, the text is stripped while compiling. The sample covers a comment on its
    // own line, which vanishes with its line break, one after code, which takes the space before
    // it along, and one at the very end with no line break after it. The #version line must stay
    // first, as GLSL requires.
    constexpr GlShaders::Glsl glsl =
        "#version 300 es\n// why\nvoid main() {\n    x = 1; // set\n    y = 2;\n}//";
    EXPECT_STREQ(glsl, "#version 300 es\nvoid main() {\nx = 1;\ny = 2;\n}");
}

// ---------------------------------------------------------------- content

TEST_F(RenderSceneTest, RenderersLoadFromTemplatesWithPathAndInlineMeshes) {
    Testing::TempDir dir;
    // Must come before the first load, because the paths in the files below are looked up under
    // this root and are written without their extension.
    Resources::SetContentRoot(dir.Path());
    dir.Write("Meshes/Cube.json", R"({"generator": "box", "size": 2})");
    dir.Write("Materials/Red.json", R"({"color": "#ff0000", "rim": 0.5})");
    // One object uses both ways to name a mesh: a path to a file and a description written in
    // place.
    dir.Write("Cup.json", R"({"objects": [{"name": "Cup", "components": [
        {"type": "MeshRenderer", "fields": {"mesh": "Meshes/Cube", "materials": ["Materials/Red"]}},
        {"type": "SkinnedMeshRenderer", "fields": {"mesh": {"generator": "liquid", "layers": 3},
                                                   "blendShapeWeights": [100, 100, 100]}}]}]})");
    auto tpl = Resources::Load<Template>("Cup");
    ASSERT_TRUE(tpl);
    auto cup = scene->Instantiate(*tpl);
    ASSERT_TRUE(cup);
    auto* r = cup->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r && r->GetMesh());
    // A width of 2 can only come from the cube's file, so it proves that the path was followed.
    EXPECT_NEAR(r->GetBounds().Size().x, 2, 1e-4f);
    EXPECT_NEAR(r->MaterialFor(0)->color.r, 1, 1e-4f);
    EXPECT_NEAR(r->MaterialFor(0)->rimStrength, 0.5f, 1e-4f);
    auto* s = cup->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(s && s->GetMesh());
    EXPECT_EQ(s->GetMesh()->BlendShapeCount(), 3);
    EXPECT_FLOAT_EQ(s->GetBlendShapeWeight(1), 100);
    // A clone shares the mesh and copies the weights.
    auto clone = scene->Instantiate(*cup);
    auto* cs = clone->GetComponent<SkinnedMeshRenderer>();
    EXPECT_EQ(cs->GetMesh(), s->GetMesh());
    cs->SetBlendShapeWeight(1, 0);
    EXPECT_FLOAT_EQ(s->GetBlendShapeWeight(1), 100);
    // The content root is global and the folder was temporary, so later tests need the usual root
    // back.
    Resources::SetContentRoot("content");
}

TEST(MaterialLoading, ReadsFieldsAndReportsBadOnes) {
    LogCapture log;
    LoadContext ctx("content/Materials/Glass");
    // Three entries are bad on purpose: a rim of 9 is above the limit of 4, a float is given as
    // text, and `glow` is not a known field. The rest must load as if they were not there.
    auto m = Material::FromJson(Json::parse(R"({"color": "#aaddffaa", "transparent": true, "rim": 9,
        "texture": {"pattern": "Stripes", "repeats": 6}, "floats": {"_ShineWidth": 0.2, "_Bad": "x"},
        "colors": {"_ShineColor": "#ffffff"}, "glow": 1})"),
                                ctx);
    EXPECT_TRUE(m->transparent);
    // The last two hex digits are the alpha: 0xaa is 170, and 170 / 255 is about 0.67.
    EXPECT_NEAR(m->color.a, 0xaa / 255.0f, 1e-3f);
    EXPECT_FLOAT_EQ(m->rimStrength, 4); // clamped
    EXPECT_EQ(m->texture.pattern, TextureDesc::Pattern::Stripes);
    EXPECT_EQ(m->texture.repeats, 6);
    EXPECT_FLOAT_EQ(m->GetFloat("_ShineWidth"), 0.2f);
    // A bad entry is left out instead of being stored as 0, while its valid neighbour
    // `_ShineWidth` is kept.
    EXPECT_FALSE(m->HasFloat("_Bad"));
    EXPECT_TRUE(m->HasColor("_ShineColor"));
    // The exact total also proves that the valid fields reported nothing; the checks below then
    // tie each error to its field.
    EXPECT_EQ(log.Count(Log::Level::Error), 3);
    EXPECT_EQ(log.Count(Log::Level::Error, "rim"), 1);
    EXPECT_EQ(log.Count(Log::Level::Error, "floats._Bad"), 1);
    EXPECT_EQ(log.Count(Log::Level::Error, "glow"), 1);
    // Parameters bump the version only when they change, so a shine sweep re-uploads only then.
    uint64_t v = m->Version();
    // Writing the value it already has must not count as a change. Setting a parameter that was
    // not there before does.
    m->SetFloat("_ShineWidth", 0.2f);
    EXPECT_EQ(m->Version(), v);
    m->SetFloat("_ShineLocation", 0.5f);
    EXPECT_GT(m->Version(), v);
}

TEST(Textures, PatternsTileAtTheEdges) {
    for (auto pattern : {TextureDesc::Pattern::Stripes, TextureDesc::Pattern::Checker,
                         TextureDesc::Pattern::Dots, TextureDesc::Pattern::Noise}) {
        TextureDesc d;
        d.pattern = pattern;
        d.size = 64;
        // Four repeats over 64 pixels make a period of 16, so the middle of the image, between
        // columns 31 and 32, is a border between periods just like the wrapped edge.
        d.repeats = 4;
        Image img = GenerateTexture(d);
        ASSERT_EQ(img.width, 64);
        // The first column continues the last: their difference is no larger than inside.
        float seam = 0, inside = 0;
        for (int y = 0; y < 64; ++y) {
            // Column 63 meets column 0 when the texture repeats. Taking the largest step over all
            // rows finds a seam even if only one row breaks, and comparing it with the step in the
            // middle allows for patterns that have hard edges there anyway.
            seam = std::max(seam, glm::length(img.Get(0, y) - img.Get(63, y)));
            inside = std::max(inside, glm::length(img.Get(31, y) - img.Get(32, y)));
        }
        EXPECT_LE(seam, inside + 0.05f) << int(pattern);
    }
}

} // namespace
