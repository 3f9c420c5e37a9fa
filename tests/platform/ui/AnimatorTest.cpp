/*
 * Checks an animator that poses UI objects from keyed clips. The fixture builds a controller with
 * two layers in code and puts it on an image with a child. Its tests play states by name, then
 * either pass exact seconds to Advance or run scene frames, and read the pose back from the
 * objects. They cover hand-over between states, looping, layers, bad input and the choice of game
 * or real time. The last test uses no fixture: it writes a controller as JSON, loads it as content
 * and checks its keys.
 */
#include "UiTestSupport.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/ui/Animator.h"
#include "platform/ui/CanvasGroup.h"
#include "support/TempDir.h"

#include <fstream>

using namespace Engine;
using namespace Engine::UI;

namespace {

using Engine::UI::Image;

AnimationTrack Track(std::string path, AnimationTrack::Property p, std::vector<AnimationKey> keys) {
    AnimationTrack t;
    t.path = std::move(path);
    t.property = p;
    t.keys = std::move(keys);
    return t;
}

// Builds a state around one clip. The length is in seconds, and next names the state that takes
// over when a clip that does not loop has ended.
AnimatorState State(std::string name, float length, bool loop, std::vector<AnimationTrack> tracks,
                    std::string next = "") {
    AnimatorState s;
    s.name = std::move(name);
    s.clip.length = length;
    s.clip.loop = loop;
    s.clip.tracks = std::move(tracks);
    s.next = std::move(next);
    return s;
}

class AnimatorTest : public Testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        image = &Box(Root(), "Badge", {540, 960}, {200, 200});
        // The child is called Star because the Welldone tracks find it by that path.
        UiFactory::CreateRect(image->GetObject(), "Star", {50, 50}).GetObject().AddComponent<Image>();
        using P = AnimationTrack::Property;
        auto controller = std::make_shared<AnimatorController>();
        AnimatorLayer base;
        base.defaultState = "Idle";
        // A single key holds the scale at 1 for the whole clip, so a return to Idle can be seen:
        // it undoes the scale that Pop leaves behind.
        base.states.push_back(State("Idle", 1, true, {Track("", P::Scale, {{0, Vec4(1, 1, 1, 0)}})}));
        // Scale grows from 0 to 2 in 0.5 s, so it equals 4 times the time in seconds: 1 at 0.25 s
        // and 1.6 at 0.4 s.
        base.states.push_back(State("Pop", 0.5f, false,
                                    {Track("", P::Scale, {{0, Vec4(0, 0, 0, 0)}, {0.5f, Vec4(2, 2, 2, 0)}})},
                                    "Idle"));
        base.states.push_back(State("Welldone", 1, false,
                                    {Track("Star", P::Alpha, {{0, Vec4(0)}, {1, Vec4(1)}}),
                                     Track("Star", P::Rotation, {{0, Vec4(0)}, {1, Vec4(0, 0, 90, 0)}})}));
        base.states.push_back(
            State("Spin", 2, true, {Track("", P::Rotation, {{0, Vec4(0)}, {2, Vec4(0, 0, 360, 0)}})}));
        AnimatorLayer glow;
        glow.name = "Glow";
        glow.states.push_back(
            State("Pulse", 1, true, {Track("", P::Color, {{0, Vec4(1, 0, 0, 1)}, {1, Vec4(0, 0, 1, 1)}})}));
        // The order matters: base is layer 0 and glow is layer 1 in the calls that take an index.
        // Glow names no default state, so the layer test starts Pulse itself.
        controller->layers = {base, glow};
        animator = &image->GetObject().AddComponent<Animator>();
        // Starts the default state straight away; the first test reads Idle before any time has
        // passed.
        animator->SetController(controller);
    }
    Image* image = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, StatesPlayByNameAndHandOn) {
    EXPECT_EQ(animator->CurrentState(), "Idle");
    ASSERT_TRUE(animator->Play("Pop"));
    animator->Advance(0.25f);
    EXPECT_NEAR(image->GetObject().LocalScale().x, 1.0f, 1e-5f);
    animator->Advance(0.15f);
    EXPECT_NEAR(image->GetObject().LocalScale().x, 1.6f, 1e-5f);
    // The clip ends and its next state takes over with the time left over.
    animator->Advance(0.2f);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_NEAR(image->GetObject().LocalScale().x, 1.0f, 1e-5f);

    // A clip without a next state holds its last pose.
    animator->Play("Welldone");
    animator->Advance(5);
    SceneObject* star = image->GetObject().Find("Star");
    EXPECT_FLOAT_EQ(star->GetComponent<Image>()->Alpha(), 1);
    EXPECT_NEAR(star->LocalEulerAngles().z, 90, 1e-3f);
    EXPECT_EQ(animator->CurrentState(), "Welldone");
    // The pose is held, but the state's time runs on: 5 s into a 1 s clip is well past 1.
    EXPECT_GT(animator->NormalizedTime(), 1);
    // Played again from the start.
    animator->Play("Welldone", -1, 0);
    animator->Advance(0.5f);
    EXPECT_NEAR(star->GetComponent<Image>()->Alpha(), 0.5f, 1e-5f);
    // From a normalized time.
    animator->Play("Welldone", 0, 0.75f);
    // Adds no time and only writes the pose at the point where Play started, 0.75 of the clip.
    animator->Advance(0);
    EXPECT_NEAR(star->GetComponent<Image>()->Alpha(), 0.75f, 1e-5f);
}

TEST_F(AnimatorTest, LoopsWrapAndLayersWriteOverEachOther) {
    animator->Play("Spin");
    // 2.5 s wraps to 0.5 s in the 2 s loop, a quarter turn. The later 0.5 s brings it to 3 s,
    // which wraps to 1 s and gives 180 degrees, while Pulse reaches its halfway colour.
    animator->Advance(2.5f);
    EXPECT_NEAR(image->GetObject().LocalEulerAngles().z, 90, 1e-2f);
    ASSERT_TRUE(animator->Play("Pulse"));
    EXPECT_EQ(animator->CurrentState(1), "Pulse");
    EXPECT_EQ(animator->CurrentState(0), "Spin"); // the first layer goes on
    animator->Advance(0.5f);
    EXPECT_NEAR(image->color.r, 0.5f, 1e-5f);
    EXPECT_NEAR(image->color.b, 0.5f, 1e-5f);
    EXPECT_NEAR(image->GetObject().LocalEulerAngles().z, 180, 1e-2f);
}

TEST_F(AnimatorTest, UnknownStatesAreReportedOnceAndChangeNothing) {
    LogCapture log;
    EXPECT_FALSE(animator->Play("Missing"));
    EXPECT_FALSE(animator->Play("Missing"));
    EXPECT_FALSE(animator->Play("Pulse", 0)); // in another layer only
    // Missing was asked for twice, yet only one error names it, so a call repeated every frame
    // cannot flood the log.
    EXPECT_EQ(log.Count(Log::Level::Error, "Missing"), 1);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_TRUE(animator->HasState("Pulse"));
    EXPECT_FALSE(animator->HasState("Pulse", 0));

    // A controller made in code with a key time that is not a number: the key reads as time 0.
    auto odd = std::make_shared<AnimatorController>();
    AnimatorLayer layer;
    layer.defaultState = "Odd";
    // The keys are out of order and the length is negative. With the NaN key read as time 0, they
    // run from scale 1 at 0 s to scale 2 at 1 s, so 0.5 s gives 1.5.
    layer.states.push_back(State(
        "Odd", -1, true,
        {Track("", AnimationTrack::Property::Scale, {{1, Vec4(2, 2, 2, 0)}, {NAN, Vec4(1, 1, 1, 0)}})}));
    odd->layers = {layer};
    animator->SetController(odd);
    animator->Advance(0.5f);
    EXPECT_NEAR(image->GetObject().LocalScale().x, 1.5f, 1e-5f);
}

TEST_F(AnimatorTest, FramesDriveItOnGameOrRealTime) {
    animator->Play("Pop");
    scene->GetTime().timeScale = 0;
    Step(30);
    EXPECT_EQ(image->GetObject().LocalScale().x, 0.0f); // frozen at the clip's start
    animator->updateMode = Animator::UpdateMode::UnscaledTime;
    // Pop must now have run for about 0.25 s of real time, where its scale is 1. The 30 frozen
    // frames before must not count, or it would have ended already.
    Step(15);
    EXPECT_NEAR(image->GetObject().LocalScale().x, 1.0f, 0.05f);
    // Enabling again starts the default states; a state played while disabled wins.
    animator->SetEnabled(false);
    animator->SetEnabled(true);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    animator->SetEnabled(false);
    animator->Play("Welldone");
    animator->SetEnabled(true);
    EXPECT_EQ(animator->CurrentState(), "Welldone");
}

TEST(AnimatorContent, ControllersLoadFromContent) {
    Testing::TempDir dir;
    {
        // The inner block closes the stream, so the whole file is on disk before it is loaded. The
        // keys are written in reverse order and no length is given, to test what loading does
        // about both.
        std::ofstream f(dir.Path() + "/Pulse.json");
        f << R"({"type": "AnimatorController", "fields": {"layers": [{"name": "Base", "defaultState": "Beat",
            "states": [{"name": "Beat", "clip": {"loop": true, "tracks": [{"path": "", "property": "Scale",
            "keys": [{"time": 1, "value": [1, 1, 1, 0]}, {"time": 0, "value": [0.5, 0.5, 0.5, 0], "ease": "OutBack"}]}]}}]}]}})";
    }
    Resources::SetContentRoot(dir.Path());
    auto controller = Resources::Load<AnimatorController>("Pulse");
    // Stops the test here if loading failed, since the lines below read through the pointer.
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->layers.size(), 1u);
    const AnimationTrack& track = controller->layers[0].states[0].clip.tracks[0];
    // Keys are put in time order on load; the clip is as long as its last key.
    EXPECT_EQ(track.keys.front().time, 0);
    EXPECT_EQ(track.keys.front().ease, Ease::OutBack);
    EXPECT_FLOAT_EQ(controller->layers[0].states[0].clip.Length(), 1);
    // Times outside the keys give the nearest end key: 0.5 before the first and 1 after the last,
    // with no extrapolation.
    EXPECT_FLOAT_EQ(track.Sample(-1).x, 0.5f);
    EXPECT_FLOAT_EQ(track.Sample(9).x, 1);
    // The cache outlives this test, so it is emptied to keep a later load from getting this
    // controller.
    Resources::ClearCache();
}

} // namespace
