// Levels of detail: lighter copies generated from a mesh's description, the level chosen by the
// size on screen with a band against flicker, and what the frame draws with them.
#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/QualitySettings.h"
#include "support/TestScene.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

constexpr const char* Glass = R"({
    "lods": [{"detail": 0.5, "below": 0.12}, {"detail": 0.25, "below": 0.04}],
    "generator": "lathe", "segments": 24,
    "profile": [[0, 0], [0.3, 0], [0.35, 0.8], [0.32, 0.8], [0.27, 0.05], [0, 0.05]]})";

constexpr const char* Liquid = R"({
    "lods": [{"detail": 0.5, "below": 0.12}],
    "generator": "liquid", "bottomRadius": 0.26, "topRadius": 0.3, "height": 0.7, "layers": 3})";

std::shared_ptr<Mesh> Gen(const std::string& json, LoadContext& ctx) {
    return GenerateMesh(Json::parse(json), ctx);
}
std::shared_ptr<Mesh> Gen(const std::string& json) {
    LoadContext ctx("test");
    return Gen(json, ctx);
}

TEST(LevelOfDetail, LighterCopiesKeepTheMeshsPartsAndShapesWithFewerTriangles) {
    auto glass = Gen(Glass);
    ASSERT_EQ(glass->lods.size(), 2u);
    EXPECT_EQ(glass->lods[0].mesh->TriangleCount() * 2, glass->TriangleCount());
    EXPECT_EQ(glass->lods[1].mesh->TriangleCount() * 4, glass->TriangleCount());
    // The same outline: a lighter copy only drops segments.
    EXPECT_NEAR(glass->lods[1].mesh->GetBounds().max.y, glass->GetBounds().max.y, 1e-5f);

    auto liquid = Gen(Liquid);
    ASSERT_EQ(liquid->lods.size(), 1u);
    const Mesh& light = *liquid->lods[0].mesh;
    EXPECT_LT(light.TriangleCount(), liquid->TriangleCount());
    EXPECT_EQ(light.SubMeshCount(), liquid->SubMeshCount());
    ASSERT_EQ(light.BlendShapeCount(), liquid->BlendShapeCount());
    EXPECT_EQ(light.blendShapes[0].deltaPositions.size(), light.positions.size());
    // A copy that kept a segment count above its floor: a lathe never goes under three.
    auto tiny = Gen(R"({"lods": [{"detail": 0.01, "below": 0.1}], "generator": "lathe", "segments": 8,
                        "profile": [[0, 0], [0.3, 0], [0.3, 1]]})");
    ASSERT_EQ(tiny->lods.size(), 1u);
    EXPECT_EQ(tiny->lods[0].mesh->TriangleCount() * 8, tiny->TriangleCount() * 3);
}

TEST(LevelOfDetail, ALevelIsChosenBySizeAndHeldInsideTheBandAroundEachThreshold) {
    auto glass = Gen(Glass); // level 1 below 0.12, level 2 below 0.04; the band is 15 %
    struct Case {
        float size;
        int from, expected;
    } cases[] = {
        {0.50f, 0, 0},  {0.50f, 2, 0},  // large: the full mesh from anywhere
        {0.01f, 0, 2},  {0.01f, 1, 2},  // tiny: the lightest
        {0.09f, 0, 1},  {0.03f, 0, 2},  // well past a threshold
        {0.11f, 0, 0},  {0.13f, 1, 1},  // just either side of 0.12: held
        {0.035f, 1, 1}, {0.045f, 2, 2}, // just either side of 0.04: held
        {0.047f, 2, 1}, {0.139f, 1, 0}, // once past the band, back up
        {0.08f, 2, 1},  {0.20f, 5, 0},  // a level beyond the chain comes back into it
    };
    for (const Case& c : cases)
        EXPECT_EQ(glass->LodFor(c.size, c.from), c.expected) << c.size << " from " << c.from;
    auto plain = Gen(R"({"generator": "box"})");
    EXPECT_EQ(plain->LodFor(0.001f, 0), 0);
    EXPECT_EQ(&plain->AtLevel(3), plain.get());
}

TEST(LevelOfDetail, BadLevelsAreReportedAndLeftOutWithTheOnesAfterThem) {
    struct Case {
        const char* lods;
        size_t kept;
        const char* where;
    } cases[] = {
        {R"([{"detail": 0.5}])", 0, "lods[0]"},                                               // no size
        {R"([{"detail": 0.5, "below": 0.1}, {"detail": 0.7, "below": 0.05}])", 1, "lods[1]"}, // finer
        {R"([{"detail": 0.5, "below": 0.1}, {"detail": 0.3, "below": 0.2}])", 1, "lods[1]"},  // larger
        {R"([{"detail": 0, "below": 0.1}])", 0, "lods[0]"},
        {R"([{"detail": 0.5, "below": 0.1}, 3, {"detail": 0.2, "below": 0.01}])", 1, "lods[1]"},
        {R"(7)", 0, "expected an array"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        LoadContext ctx("content/Meshes/Bad");
        auto m = Gen(std::string(R"({"generator": "sphere", "lods": )") + c.lods + "}", ctx);
        EXPECT_GT(m->TriangleCount(), 0) << c.lods;
        EXPECT_EQ(m->lods.size(), c.kept) << c.lods;
        EXPECT_EQ(log.Count(Log::Level::Error, c.where), 1) << c.lods;
        EXPECT_EQ(log.Count(Log::Level::Error, "content/Meshes/Bad"), 1) << c.lods;
    }
    // A problem in the description itself is told once, not once more per copy.
    LogCapture log;
    LoadContext ctx("content/Meshes/Bad");
    Gen(R"({"generator": "sphere", "rings": 1000, "lods": [{"detail": 0.5, "below": 0.1}]})", ctx);
    EXPECT_EQ(log.Count(Log::Level::Error), 1);
}

TEST(LevelOfDetail, APartCanBelongToTheFineOrTheLightCopiesOnly) {
    // Twelve boxes of detail drawn near; one plain box stands in for them far away.
    std::string parts;
    for (int i = 0; i < 12; ++i)
        parts += R"({"generator": "box", "minDetail": 0.4, "position": [)" + std::to_string(i) + ", 0, 0]},";
    auto m = Gen(R"({"lods": [{"detail": 0.5, "below": 0.1}, {"detail": 0.3, "below": 0.05}],
                     "generator": "composite", "parts": [)" +
                 parts + R"({"generator": "box", "maxDetail": 0.3, "scale": [12, 1, 1]}]})");
    ASSERT_EQ(m->lods.size(), 2u);
    EXPECT_EQ(m->TriangleCount(), 12 * 12);
    EXPECT_EQ(m->lods[0].mesh->TriangleCount(), 12 * 12); // 0.5 keeps the detail
    EXPECT_EQ(m->lods[1].mesh->TriangleCount(), 12);      // 0.3: the stand-in alone

    LogCapture log;
    LoadContext ctx("content/Meshes/Bad");
    auto bad = Gen(R"({"lods": [{"detail": 0.5, "below": 0.1}], "generator": "composite",
                       "parts": [{"generator": "box", "minDetail": 7}, {"generator": "box"}]})",
                   ctx);
    // Clamped to 1: the part is in the mesh only, and the problem is told once with its place.
    EXPECT_EQ(log.Count(Log::Level::Error, "parts[0].minDetail"), 1);
    EXPECT_EQ(bad->TriangleCount(), 24);
    EXPECT_EQ(bad->lods[0].mesh->TriangleCount(), 12);
}

class LevelOfDetailFrame : public Testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        QualitySettings::SetQualityLevel(2);
        SceneObject& cam = scene->CreateObject("Camera");
        cam.SetPosition(Vec3(0, 2, -4));
        cam.AddComponent<Camera>();
        SceneObject& sun = scene->CreateObject("Sun");
        sun.SetEulerAngles(Vec3(50, 30, 0));
        sun.AddComponent<Light>().shadows = Light::Shadows::Hard;
        glassMaterial->transparent = true;
    }
    // A stack of cups running away from the camera: a see-through glass and its liquid.
    void Stack(int cups, float from, float step) {
        for (int i = 0; i < cups; ++i) {
            Vec3 p(0, 0, from + step * static_cast<float>(i));
            SceneObject& g = scene->CreateObject("Glass");
            g.SetPosition(p);
            auto& r = g.AddComponent<MeshRenderer>();
            r.SetMesh(glass);
            r.SetMaterial(0, glassMaterial);
            glasses.push_back(&g);
            SceneObject& l = scene->CreateObject("Liquid");
            l.SetPosition(p);
            auto& s = l.AddComponent<SkinnedMeshRenderer>();
            s.SetMesh(liquid);
            s.SetMaterial(0, liquidMaterial);
            s.blendShapeWeights = {100, 0, 0};
        }
    }
    int Instances(const std::vector<DrawBatch>& batches, const Mesh& mesh) const {
        int n = 0;
        for (const DrawBatch& b : batches)
            if (b.mesh == &mesh) n += static_cast<int>(b.instanceCount);
        return n;
    }

    std::shared_ptr<Mesh> glass = Gen(Glass), liquid = Gen(Liquid);
    std::shared_ptr<Material> glassMaterial = std::make_shared<Material>();
    std::shared_ptr<Material> liquidMaterial = std::make_shared<Material>();
    std::vector<SceneObject*> glasses;
    NullRenderer renderer;
};

TEST_F(LevelOfDetailFrame, FarCupsDrawLightMeshesFarFirstInABoundedNumberOfDraws) {
    Stack(60, 2, 0.8f);
    renderer.Render(*scene, 720, 1280);
    const FrameData& f = renderer.LastFrame();
    // Nearer cups draw finer levels: each level's cups lie beyond every finer level's.
    float farthest[3] = {}, nearest[3] = {1e9f, 1e9f, 1e9f};
    int counts[3] = {};
    for (const DrawBatch& b : f.transparent)
        for (int level = 0; level < 3; ++level)
            if (b.mesh == &glass->AtLevel(level))
                for (uint32_t i = b.firstInstance; i < b.firstInstance + b.instanceCount; ++i) {
                    float z = f.instances[i].model[3][2];
                    farthest[level] = std::max(farthest[level], z);
                    nearest[level] = std::min(nearest[level], z);
                    ++counts[level];
                }
    for (int level = 0; level < 3; ++level)
        EXPECT_GT(counts[level], 0) << level;
    EXPECT_LT(farthest[0], nearest[1]);
    EXPECT_LT(farthest[1], nearest[2]);
    EXPECT_EQ(counts[0] + counts[1] + counts[2], 60);
    // One see-through draw per level, the lighter (farther) first; the liquid likewise.
    ASSERT_EQ(f.transparent.size(), 3u);
    EXPECT_EQ(f.transparent[0].mesh, glass->lods[1].mesh.get());
    EXPECT_EQ(f.transparent[2].mesh, glass.get());
    EXPECT_EQ(f.opaque.size(), 2u);
    EXPECT_GT(Instances(f.opaque, *liquid->lods[0].mesh), 0);
    // Inside each draw, far to near.
    for (const DrawBatch& b : f.transparent)
        for (uint32_t i = b.firstInstance + 1; i < b.firstInstance + b.instanceCount; ++i)
            EXPECT_GE(f.instances[i - 1].model[3][2], f.instances[i].model[3][2]);
    // The shadow map draws every liquid with its lightest copy in one draw.
    ASSERT_EQ(f.shadowCasters.size(), 1u);
    EXPECT_EQ(f.shadowCasters[0].mesh, liquid->lods[0].mesh.get());

    // As many draws for three hundred cups (the new ones are past the shadows' range).
    auto draws = [&] { return renderer.Stats().drawCalls - renderer.Stats().shadowDrawCalls; };
    int before = draws();
    Stack(240, 50, 0.2f);
    renderer.Render(*scene, 720, 1280);
    EXPECT_EQ(draws(), before);
}

TEST_F(LevelOfDetailFrame, ACupSwayingAroundAThresholdKeepsItsMesh) {
    // Sized near the 0.12 threshold at this distance (the box's diagonal over the view's height).
    Stack(1, 0, 0);
    SceneObject& cup = *glasses[0];
    auto& r = *cup.GetComponent<MeshRenderer>();
    auto levelAt = [&](float depth) {
        cup.SetPosition(Vec3(0, 0, depth - 4)); // the camera stands at z = -4
        renderer.Render(*scene, 720, 1280);
        return r.LodLevel();
    };
    float height = 2 * std::tan(0.5f * renderer.LastFrame().fieldOfView * Deg2Rad);
    float edge = 2 * glm::length(glass->GetBounds().Extents()) / (0.12f * height);
    int first = levelAt(edge);
    int changes = 0;
    for (int i = 0; i < 40; ++i)
        changes += levelAt(edge * (1 + 0.1f * std::sin(static_cast<float>(i)))) != first;
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(levelAt(edge * 2), 1);
    EXPECT_EQ(levelAt(edge * 0.5f), 0);
    EXPECT_EQ(levelAt(edge * 1.3f), 1);
    // A finer quality keeps the full mesh further away.
    levelAt(edge * 0.5f);
    QualitySettings::SetQualityLevel(3);
    EXPECT_EQ(levelAt(edge * 1.3f), 0);
}

} // namespace
