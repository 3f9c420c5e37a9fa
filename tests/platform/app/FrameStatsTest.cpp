// Frame statistics: one record per frame of the loop, finished when the next frame begins, with
// the scene's phases timed and the renderer's counts copied in, written as one JSON line.
#include "platform/core/FrameStats.h"
#include "platform/app/GameLoop.h"
#include "platform/camera/Camera.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MovingBatches.h"
#include "platform/render/NullRenderer.h"
#include "platform/ui/UiSystem.h"
#include "support/TestScene.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace Engine;

namespace {

class FrameStatsTest : public Testing::SceneTest {};

TEST_F(FrameStatsTest, EachFrameGivesOneRecordWithItsPhasesAndDrawCounts) {
    SceneObject& cam = scene->CreateObject("Camera");
    cam.SetPosition(Vec3(0, 2, -10));
    cam.AddComponent<Camera>();
    LoadContext ctx("test");
    std::shared_ptr<Mesh> box = GenerateMesh(Json::parse(R"({"generator": "box"})"), ctx);
    // More boxes than are joined into one mesh, so they draw as instances.
    const int boxes = MovingBatches::InstancesAtMost + 1;
    for (int i = 0; i < boxes; ++i) {
        SceneObject& o = scene->CreateObject("Box");
        o.SetPosition(Vec3(static_cast<float>(i - boxes / 2) * 0.5f, 0, 0));
        o.AddComponent<MeshRenderer>().SetMesh(box);
    }
    std::vector<std::string> lines;
    FrameStats::SetSink([&](const FrameStats& f) { lines.push_back(f.ToJson()); });
    GameLoop loop(*scene);
    NullRenderer renderer;
    for (int i = 0; i < 3; ++i) {
        loop.Frame(1.0f / 60.0f);
        UI::DrawFrame(*scene, renderer, 540, 960);
    }
    EXPECT_EQ(lines.size(), 2u) << "a record is finished when the next frame begins";
    FrameStats::Flush();
    ASSERT_EQ(lines.size(), 3u);
    for (size_t i = 0; i < lines.size(); ++i) {
        nlohmann::json j = nlohmann::json::parse(lines[i]);
        EXPECT_EQ(j["frame"], static_cast<int>(i) + 1);
        EXPECT_EQ(j["drawCalls"], 3) << "the sky, one instanced draw for the boxes, and Mid's edge filter";
        EXPECT_EQ(j["postPasses"], 1);
        EXPECT_EQ(j["instances"], boxes);
        EXPECT_GE(j["frameMs"].get<double>(), j["workMs"].get<double>());
        for (const char* phase : {"update", "layout", "render", "ui", "present"})
            EXPECT_GE(j["phasesMs"][phase].get<double>(), 0.0) << phase;
    }
    EXPECT_EQ(FrameStats::Last().frame, 3);
    FrameStats::SetSink(nullptr);
}

} // namespace
