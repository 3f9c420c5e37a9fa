// Auto animation: what each mode does at the end of a pass, the three channels with and without
// root motion, start times, freezing, and randomly staggered starts.
#include "game/runner/AutoAnimation.h"
#include "game/flow/EventManager.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "support/GameTest.h"

#include <algorithm>
#include <functional>

using namespace Game;
using Engine::AnimationCurve;
using Engine::SceneObject;
using Engine::Vec3;

namespace {

// Tests that run an animation frame by frame and compare the object's pose with the value its
// curves should give. A shared helper configures the component while its object is inactive, and a
// second one builds on it for the common case of x going from 0 to 1 in one second. Because of
// that, expected positions can be read as passes: 60 frames make one, and the first frame shows
// time 0. The tests then vary the mode, the start time, root motion and whether frames are drawn.
class AutoAnimationTest : public Testing::GameTest {
protected:
    // Adds an animation configured by `setup` before its object becomes active (the created step
    // reads the settings, as it does for content).
    template <class F>
    AutoAnimation& Animate(SceneObject& o, F setup) {
        bool wasActive = o.ActiveSelf();
        o.SetActive(false);
        auto& a = o.AddComponent<AutoAnimation>();
        setup(a);
        // Restores the earlier state instead of always activating, so a test can keep its object
        // inactive and choose when the start happens.
        o.SetActive(wasActive);
        return a;
    }
    // An animation moving x from 0 to 1 over one pass (absolute values unless told).
    AutoAnimation& MakeMoverX(SceneObject& o, AutoAnimation::AnimationMode mode, bool rootMotion = false,
                              std::function<void(AutoAnimation&)> more = nullptr) {
        return Animate(o, [&](AutoAnimation& a) {
            a.animationMode = mode;
            a.applyRootMotion = rootMotion;
            // Selects the axes that are driven; the curve of an axis that is not selected has no
            // effect on the pose.
            a.position.animVector = SomeBitmaskEnum::X;
            a.position.x = AnimationCurve::Linear(0, 0, 1, 1);
            if (more) more(a);
        });
    }
};

TEST_F(AutoAnimationTest, EachModeDecidesWhatFollowsTheEndOfAPass) {
    using Mode = AutoAnimation::AnimationMode;
    struct Case {
        Mode mode;
        float x; // 1.25 passes after the start
        bool running;
    };
    // 76 frames reach time 75/60 = 1.25. Default stays at the end value 1, Loop starts over and is
    // at 0.25, PingPong is on its way back at 1 - 0.25, and AdditiveLoop keeps the finished pass
    // and adds 0.25. The tolerance is about two frames of movement.
    for (Case c : {Case{Mode::Default, 1.0f, false}, Case{Mode::Loop, 0.25f, true},
                   Case{Mode::PingPong, 0.75f, true}, Case{Mode::AdditiveLoop, 1.25f, true}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SceneObject& o = scene->CreateObject("Deco");
        // Root motion is turned on for AdditiveLoop only; the other modes write absolute values.
        auto& a = MakeMoverX(o, c.mode, c.mode == Mode::AdditiveLoop);
        Frames(76); // the first frame shows time 0, each frame adds 1/60
        EXPECT_NEAR(o.Position().x, c.x, 0.035f);
        EXPECT_EQ(a.isEnabled, c.running);
        scene->DestroyImmediate(o);
    }
}

TEST_F(AutoAnimationTest, DefaultModeEndsExactlyOnTheCurveEndAndPlayRestartsIt) {
    SceneObject& o = scene->CreateObject("Deco");
    auto& a = MakeMoverX(o, AutoAnimation::AnimationMode::Default, false,
                         [](AutoAnimation& a) { a.position.x = AnimationCurve::Linear(0, 0, 1, 2.5f); });
    // 70 frames go to 69/60 = 1.15, past the end. The exact comparison needs the final pose to be
    // taken at the curve's end, not at the last frame that fell inside the pass.
    Frames(70);
    EXPECT_FLOAT_EQ(o.Position().x, 2.5f);
    EXPECT_FALSE(a.isEnabled);
    a.Play();
    EXPECT_TRUE(a.isEnabled);
    // No frame has run since Play, so the call itself must put the object back on the curve's
    // start.
    EXPECT_NEAR(o.Position().x, 0.0f, 1e-6f);
    Frames(30);
    // Half a pass gives 1.25. One frame moves 2.5 / 60, about 0.042, so the tolerance allows for
    // one frame more or less.
    EXPECT_NEAR(o.Position().x, 2.5f * 30.0f / 60.0f, 0.05f);
}

TEST_F(AutoAnimationTest, AdditiveLoopMovesOneUnitFurtherEveryPass) {
    SceneObject& o = scene->CreateObject("Deco");
    o.SetPosition(Vec3(5, 0, 0));
    MakeMoverX(o, AutoAnimation::AnimationMode::AdditiveLoop, true);
    // One frame for time 0, three whole passes and half of a fourth. Each finished pass leaves its
    // 1 behind, so 3.5 is added to the starting 5.
    Frames(1 + 3 * 60 + 30);
    EXPECT_NEAR(o.Position().x, 5.0f + 3.5f, 0.03f);
}

TEST_F(AutoAnimationTest, PingPongRunsForwardThenBackForEver) {
    SceneObject& o = scene->CreateObject("Deco");
    MakeMoverX(o, AutoAnimation::AnimationMode::PingPong);
    // Frame i shows time i / 60, so the peak falls at i = 60 and the return to zero at i = 120.
    // The two windows each enclose one of these turning points. Starting the minimum at 1 lets any
    // lower value replace it.
    float highest = 0, lowestAfterPeak = 1;
    for (int i = 0; i < 240; ++i) {
        Frames(1);
        float x = o.Position().x;
        EXPECT_GE(x, -1e-5f);
        EXPECT_LE(x, 1.0f + 1e-5f);
        if (i < 90) highest = std::max(highest, x);
        if (i > 90 && i < 150) lowestAfterPeak = std::min(lowestAfterPeak, x);
    }
    EXPECT_NEAR(highest, 1.0f, 1e-5f);
    EXPECT_NEAR(lowestAfterPeak, 0.0f, 0.02f);
    // Two there-and-back passes later it is back at the start.
    EXPECT_NEAR(o.Position().x, 0.0f, 0.1f);
}

TEST_F(AutoAnimationTest, ChannelsWithRootMotionAreOffsetsFromTheStartPose) {
    SceneObject& parent = scene->CreateObject("Stage");
    // The parent is moved and turned so that a mix-up of local and world space would show: a world
    // offset or the parent's 90 degrees would upset the local values checked below.
    parent.SetPosition(Vec3(10, 0, 0));
    parent.SetEulerAngles(Vec3(0, 90, 0));
    SceneObject& o = scene->CreateObject("Deco", &parent);
    o.SetLocalPosition(Vec3(1, 2, 3));
    o.SetLocalEulerAngles(Vec3(0, 30, 0));
    o.SetLocalScale(Vec3(2, 2, 2));
    Animate(o, [](AutoAnimation& a) {
        a.applyRootMotion = true;
        a.animationMode = AutoAnimation::AnimationMode::Default;
        a.position.local = true;
        a.position.animVector = SomeBitmaskEnum::Y;
        a.position.y = AnimationCurve::Linear(0, 0, 1, 1);
        a.rotation.local = true;
        a.rotation.animVector = SomeBitmaskEnum::Y;
        a.rotation.y = AnimationCurve::Linear(0, 0, 1, 90);
        // With All, a single curve drives the three axes together, which is why x and z are both
        // checked.
        a.scale.animVector = SomeBitmaskEnum::All;
        a.scale.allAnim = AnimationCurve::Linear(0, 1, 1, 1.5f);
    });
    // Time 0.5. Position and rotation are added to the start pose, 2 + 0.5 = 2.5 and 30 + 45 = 75,
    // but scale multiplies it: 2 x 1.25 = 2.5, where adding would give 3.25.
    Frames(31); // half a pass
    Engine::Vec3 lp = o.LocalPosition();
    EXPECT_NEAR(lp.x, 1.0f, 1e-4f);
    EXPECT_NEAR(lp.y, 2.5f, 0.02f);
    EXPECT_NEAR(lp.z, 3.0f, 1e-4f);
    EXPECT_NEAR(Engine::QuatToEuler(o.LocalRotation()).y, 75.0f, 1.0f);
    EXPECT_NEAR(o.LocalScale().x, 2.5f, 0.02f);
    EXPECT_NEAR(o.LocalScale().z, 2.5f, 0.02f);
}

TEST_F(AutoAnimationTest, AbsoluteChannelsSetOnlyTheirAxes) {
    SceneObject& o = scene->CreateObject("Deco");
    o.SetPosition(Vec3(1, 2, 3));
    o.SetEulerAngles(Vec3(10, 20, 0));
    o.SetLocalScale(Vec3(4, 5, 6));
    Animate(o, [](AutoAnimation& a) {
        a.animationMode = AutoAnimation::AnimationMode::Loop;
        // Joining flags yields an integer, which C++ does not turn back into the enum without a
        // cast.
        a.position.animVector = static_cast<SomeBitmaskEnum>(2 | 8); // X | Z
        a.position.x = AnimationCurve::Constant(0, 1, -7);
        a.position.z = AnimationCurve::Constant(0, 1, 9);
        a.rotation.animVector = SomeBitmaskEnum::Y;
        a.rotation.y = AnimationCurve::Constant(0, 1, 45);
        a.scale.animVector = SomeBitmaskEnum::Y;
        a.scale.y = AnimationCurve::Constant(0, 1, 0.5f);
    });
    // Constant curves make the exact frame unimportant. Selected axes take the curve's value
    // outright, so scale y becomes 0.5 and not 5 x 0.5, while the others keep what was set before.
    Frames(5);
    EXPECT_NEAR(o.Position().x, -7.0f, 1e-5f);
    EXPECT_NEAR(o.Position().y, 2.0f, 1e-5f);
    EXPECT_NEAR(o.Position().z, 9.0f, 1e-5f);
    Vec3 e = o.EulerAngles();
    EXPECT_NEAR(e.x, 10.0f, 0.01f);
    EXPECT_NEAR(e.y, 45.0f, 0.01f);
    EXPECT_NEAR(o.LocalScale().x, 4.0f, 1e-5f);
    EXPECT_NEAR(o.LocalScale().y, 0.5f, 1e-5f);
    EXPECT_NEAR(o.LocalScale().z, 6.0f, 1e-5f);
}

TEST_F(AutoAnimationTest, OnGameStartedStandsStillUntilPlayStartsAndIsEnabledFreezesIt) {
    SceneObject& o = scene->CreateObject("Hand");
    auto& a = MakeMoverX(o, AutoAnimation::AnimationMode::Loop, true,
                         [](AutoAnimation& a) { a.startTime = AutoAnimation::StartTime::OnGameStarted; });
    Frames(30);
    EXPECT_FLOAT_EQ(o.Position().x, 0.0f);
    EXPECT_FALSE(a.isEnabled);
    EventManager::OnGameplayStarted();
    // The first frame after the event shows time 0, so 21 frames give 20/60; the 30 frames before
    // it must not count.
    Frames(21);
    EXPECT_NEAR(o.Position().x, 20.0f / 60.0f, 0.02f);
    // Clearing the flag stops the animation where it is; the pose does not go back to the start.
    a.isEnabled = false;
    float frozen = o.Position().x;
    Frames(30);
    EXPECT_FLOAT_EQ(o.Position().x, frozen);
}

TEST_F(AutoAnimationTest, OnEnableRestartsFromThePoseAtEachEnabling) {
    SceneObject& o = scene->CreateObject("Deco");
    MakeMoverX(o, AutoAnimation::AnimationMode::Default, true,
               [](AutoAnimation& a) { a.startTime = AutoAnimation::StartTime::OnEnable; });
    Frames(90);
    EXPECT_NEAR(o.Position().x, 1.0f, 1e-5f);
    // Each enabling takes the present pose as the new start. The first pass ended at 1, so the
    // second adds its 1 on top and ends at 2.
    o.SetActive(false);
    o.SetActive(true);
    Frames(90);
    EXPECT_NEAR(o.Position().x, 2.0f, 1e-5f);
}

TEST_F(AutoAnimationTest, DelayedStartWaitsTheDelayInRealTime) {
    SceneObject& o = scene->CreateObject("Deco");
    o.SetActive(false);
    auto& a = MakeMoverX(o, AutoAnimation::AnimationMode::Default, true, [](AutoAnimation& a) {
        a.startTime = AutoAnimation::StartTime::OnEnableDelayed;
        a.startDelay = 0.5f;
    });
    // Set before the object becomes active, so the whole delay runs under the slowed clock. Half a
    // second is 30 frames in real time but would be 60 if scaled; checking at 29 and at 32 tells
    // the two apart.
    scene->GetTime().timeScale = 0.5f; // a real-time delay is not slowed
    o.SetActive(true);
    Frames(29);
    EXPECT_FALSE(a.isEnabled);
    Frames(3);
    EXPECT_TRUE(a.isEnabled);
}

TEST_F(AutoAnimationTest, RandomStartsSpreadCopiesOverTheRange) {
    std::vector<AutoAnimation*> copies;
    for (int i = 0; i < 8; ++i) {
        SceneObject& o = scene->CreateObject("Deco");
        copies.push_back(&MakeMoverX(o, AutoAnimation::AnimationMode::Loop, false, [](AutoAnimation& a) {
            a.randomStart = true;
            a.startRange = Engine::Vec2(0, 2);
        }));
    }
    Frames(1);
    // -1 marks a copy that has not started. If one never does, it stays the smallest entry and the
    // check on the first start fails.
    std::vector<int> startFrame(copies.size(), -1);
    for (int f = 1; f <= 130; ++f) {
        for (size_t i = 0; i < copies.size(); ++i)
            if (startFrame[i] < 0 && copies[i]->isEnabled) startFrame[i] = f;
        Frames(1);
    }
    int first = *std::min_element(startFrame.begin(), startFrame.end());
    int last = *std::max_element(startFrame.begin(), startFrame.end());
    EXPECT_GE(first, 1);
    // The range ends at 2 seconds, or 120 frames, with two frames to spare for the start to be
    // noticed.
    EXPECT_LE(last, 122);
    EXPECT_GT(last - first, 20); // not all at once
}

// With nothing drawing the frames, an animation whose object only shows (mesh renderers, below it
// too) holds still; one whose object does more, such as a hand's collider, plays on; both play
// once frames are drawn again.
TEST_F(AutoAnimationTest, OnlyWhatOthersReadAnimatesWhileNothingDraws) {
    SceneObject& deco = scene->CreateObject("Deco");
    deco.AddComponent<Engine::MeshRenderer>();
    SceneObject& leaf = scene->CreateObject("Leaf", &deco);
    leaf.AddComponent<Engine::MeshRenderer>();
    MakeMoverX(deco, AutoAnimation::AnimationMode::Loop);
    SceneObject& hand = scene->CreateObject("Hand");
    hand.AddComponent<Engine::BoxCollider>();
    MakeMoverX(hand, AutoAnimation::AnimationMode::Loop);
    // Sets both objects in motion first, so the stillness checked next comes from the missing
    // drawing and not from an animation that had yet to begin.
    Frames(2);

    scene->SetFramesDrawn(false);
    float decoX = deco.Position().x, handX = hand.Position().x;
    Frames(15);
    EXPECT_EQ(deco.Position().x, decoX);
    // 15 frames move x by 0.25, so 0.2 leaves room for a few frames. All the frames in this test
    // together stay below one pass, so a loop never wraps back and upsets these comparisons.
    EXPECT_GT(hand.Position().x, handX + 0.2f);

    scene->SetFramesDrawn(true);
    Frames(15);
    EXPECT_GT(deco.Position().x, decoX + 0.2f);

    // A collider joining below it makes the decoration's pose matter again.
    scene->SetFramesDrawn(false);
    // The collider goes on the child and while nothing is drawn, so the animation has to look
    // below its own object and notice the change without waiting for drawing to resume.
    leaf.AddComponent<Engine::BoxCollider>();
    decoX = deco.Position().x;
    Frames(15);
    EXPECT_GT(deco.Position().x, decoX + 0.2f);
}

} // namespace
