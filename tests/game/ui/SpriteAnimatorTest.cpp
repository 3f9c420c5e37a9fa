// The sprite animator's frame rules (looping, played once, other types), start frames, the
// errors it reports with their exact texts, pause and resume, the completion callback; and the
// shine sweep's length and its one-sweep-per-enable rule.
#include "game/ui/SpriteAnimator.h"
#include "UiFixture.h"
#include "game/ui/ShineEffect.h"
#include "platform/render/Sprite.h"
#include "platform/tween/TweenService.h"
#include "platform/ui/SpriteFrames.h"

using namespace Game;

namespace {

// Feeds animators and shine sweeps known amounts of time, by direct updates or by stepped frames,
// and compares the frame index, the image's sprite or the material's values with what the rate
// predicts. Both fixtures configure their component on an inactive object because activation can
// already start it. They also keep the latest image or material in a member, so a second call in
// the same test redirects what is read through it, and values of the first object have to be read
// before that.
SpriteAnimation MakeAnimation(std::string name, int frames, int fps, SpriteAnimationType type) {
    SpriteAnimation a;
    a.Name = std::move(name);
    a.FPS = fps;
    a.SpriteAnimationType = type;
    auto sprites = Engine::UI::SpriteFrames::Get("CoinSpin");
    for (int i = 0; i < frames; ++i) {
        Engine::AssetRef<Engine::Sprite> frame;
        frame.path = "CoinSpin/" + std::to_string(i);
        // Wraps when more frames are asked for than the set has: with 3 sprites, frame 3 gets
        // sprite 0 again. The set must not be empty, as its size is the divisor.
        frame.asset = sprites.at(static_cast<size_t>(i) % sprites.size());
        a.Frames.push_back(frame);
    }
    return a;
}

class SpriteAnimatorTest : public Testing::UiTest {
protected:
    SpriteAnimator& MakeAnimator(std::vector<SpriteAnimation> animations, bool playAutomatically = false) {
        Engine::SceneObject& o = MakeRect("Animated", {100, 100});
        image = &o.AddComponent<Engine::UI::Image>();
        auto asset = std::make_shared<SpriteAnimationObject>();
        asset->SpriteAnimations = std::move(animations);
        auto& animator = o.AddComponent<SpriteAnimator>();
        animator._spriteAnimationObject.asset = asset;
        animator._spriteRenderer = image;
        animator._playAutomatically = playAutomatically;
        // With automatic play the default animation starts, or its error is logged, inside this
        // call, so a log capture has to exist before it.
        o.SetActive(true);
        return animator;
    }
    Engine::UI::Image* image = nullptr;
};

TEST_F(SpriteAnimatorTest, FrameIndexFollowsTheTypeOfTheAnimation) {
    struct Case {
        SpriteAnimationType type;
        float seconds;
        int frame;
    } cases[] = {
        // 4 frames at 8 FPS: each frame 0.125 s.
        {SpriteAnimationType::Looping, 0.0f, 0},         {SpriteAnimationType::Looping, 0.13f, 1},
        {SpriteAnimationType::Looping, 0.38f, 3},        {SpriteAnimationType::Looping, 0.51f, 0},
        {SpriteAnimationType::Looping, 1.13f, 1},        {SpriteAnimationType::PlayOnce, 0.38f, 3},
        {SpriteAnimationType::PlayOnce, 0.51f, 3},       {SpriteAnimationType::PlayOnce, 30.0f, 3},
        {static_cast<SpriteAnimationType>(7), 0.38f, 0},
    };
    for (const Case& c : cases) {
        auto& animator = MakeAnimator({MakeAnimation("Spin", 4, 8, c.type)});
        ASSERT_TRUE(animator.Play("Spin", 0));
        // One update carries the whole time: 0.51 s x 8 = 4.08, which looping wraps to frame 0 and
        // playing once holds at 3; 1.13 s gives 9.04 and wraps to 1. The times lie a little past
        // the frame edges so that rounding cannot tip them.
        auto sprite = animator.UpdateAnimation(c.seconds);
        EXPECT_EQ(animator.GetCurrentFrame(), c.frame) << static_cast<int>(c.type) << " at " << c.seconds;
        EXPECT_EQ(sprite, animator.CurrentAnimation()->Frames[static_cast<size_t>(c.frame)].asset);
        scene->Destroy(animator.GetObject());
    }
}

TEST_F(SpriteAnimatorTest, EveryFrameShowsForItsShareOfASecondOnTheImage) {
    auto& animator = MakeAnimator({MakeAnimation("Spin", 4, 8, SpriteAnimationType::Looping)});
    animator.Play("Spin", 0);
    const auto& frames = animator.CurrentAnimation()->Frames;
    std::vector<int> shown;
    for (int i = 0; i < 50; ++i) {
        Step(1, 1.0f / 80); // 10 steps per frame of the animation
        // Adds an entry for each animation frame whose sprite is on the image; a missing sprite
        // adds none and a shared one adds two, so 50 entries are expected for 50 steps.
        for (int f = 0; f < 4; ++f)
            if (image->GetSprite() == frames[static_cast<size_t>(f)].asset) shown.push_back(f);
    }
    ASSERT_EQ(shown.size(), 50u);
    // Midway through each 0.125 s: frames 0, 1, 2, 3, then 0 again.
    EXPECT_EQ(shown[4], 0);
    // Entry 14 is the state after 15 steps: 15/80 = 0.1875 s, times 8 is 1.5, half way through
    // frame 1. Entry 44 gives 4.5 and wraps to 0.
    EXPECT_EQ(shown[14], 1);
    EXPECT_EQ(shown[24], 2);
    EXPECT_EQ(shown[34], 3);
    EXPECT_EQ(shown[44], 0);
}

TEST_F(SpriteAnimatorTest, StartFramesAndTheirErrors) {
    auto& animator = MakeAnimator({MakeAnimation("Pop", 3, 10, SpriteAnimationType::PlayOnce)});
    Engine::LogCapture log;
    ASSERT_EQ(animator.Play("Pop", 2), &animator);
    EXPECT_EQ(animator.GetCurrentFrame(), 2);
    EXPECT_TRUE(log.Lines().empty());

    // Three frames allow 0 to 2, so 3 is the first index too high; the call still plays the
    // animation and returns the animator.
    ASSERT_EQ(animator.Play("Pop", 3), &animator);
    EXPECT_EQ(animator.GetCurrentFrame(), 0) << "an invalid start frame starts at 0";
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, Engine::Log::Level::Error);
    EXPECT_EQ(log.Lines()[0].text, "Invalid frame index 3 for animation 'Pop' with 3 frames");

    log.Clear();
    animator.SetCurrentFrame(-1);
    EXPECT_EQ(log.Lines().at(0).text, "Invalid frame index -1 for animation 'Pop' with 3 frames");
}

TEST_F(SpriteAnimatorTest, FailuresReportTheirFixedTexts) {
    auto& animator = MakeAnimator({MakeAnimation("Pop", 3, 10, SpriteAnimationType::PlayOnce)});
    struct Case {
        // Each call checks its own null result. The casts in the table pick the overload taking an
        // animation, as there is also a form taking a name.
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { EXPECT_EQ(animator.Play(static_cast<const SpriteAnimation*>(nullptr), 0), nullptr); },
         "An null or invalid SpriteAnimation object was passed."},
        {[&] {
             EXPECT_EQ(animator.PlayIfNotPlaying(static_cast<const SpriteAnimation*>(nullptr), 0), nullptr);
         },
         "An null or invalid SpriteAnimation object was passed."},
        {[&] { EXPECT_EQ(animator.Play("pop", 0), nullptr); }, "Animation with name 'pop' not found"},
        {[&] { EXPECT_EQ(animator.PlayIfNotPlaying("Missing", 0), nullptr); },
         "Animation with name 'Missing' not found"},
        {[&] { EXPECT_EQ(animator.GetAnimationByName("Missing"), nullptr); },
         "Can't find animation named Missing"},
    };
    for (const Case& c : cases) {
        Engine::LogCapture log;
        c.call();
        // Exactly one line: a failing by-name call must not also pass on the message of the
        // lookup, which has a text of its own.
        ASSERT_EQ(log.Lines().size(), 1u) << c.text;
        EXPECT_EQ(log.Lines()[0].level, Engine::Log::Level::Error);
        EXPECT_EQ(log.Lines()[0].text, c.text);
    }
    EXPECT_TRUE(animator.HasAnimation("Pop"));
    EXPECT_FALSE(animator.HasAnimation("pop")) << "names are compared exactly";
}

TEST_F(SpriteAnimatorTest, PlayingAutomaticallyNeedsADefaultAnimation) {
    {
        Engine::LogCapture log;
        auto& animator = MakeAnimator({}, /*playAutomatically*/ true);
        EXPECT_EQ(animator.CurrentAnimation(), nullptr);
        EXPECT_EQ(log.Count(Engine::Log::Level::Error,
                            "PlayAutomatically is set to TRUE but no default animations were found."),
                  1);
    }
    auto& animator = MakeAnimator({MakeAnimation("Idle", 2, 4, SpriteAnimationType::Looping),
                                   MakeAnimation("Pop", 3, 10, SpriteAnimationType::PlayOnce)},
                                  true);
    ASSERT_NE(animator.CurrentAnimation(), nullptr);
    EXPECT_EQ(animator.CurrentAnimation()->Name, "Idle") << "the first animation is the default";
    animator.Play("Pop", 1);
    animator.GetObject().SetActive(false);
    animator.GetObject().SetActive(true);
    EXPECT_EQ(animator.CurrentAnimation()->Name, "Idle") << "every enable starts the default again";
    EXPECT_EQ(animator.GetCurrentFrame(), 0);
}

TEST_F(SpriteAnimatorTest, PlayIfNotPlayingKeepsTheRunningAnimationAndItsCallback) {
    auto& animator = MakeAnimator({MakeAnimation("Spin", 4, 8, SpriteAnimationType::Looping),
                                   MakeAnimation("Pop", 3, 10, SpriteAnimationType::PlayOnce)});
    int completed = 0;
    // Play returns the animator, which lets the callback be chained; with an unknown name it
    // returns null, so this form is for names known to exist.
    animator.Play("Spin", 0)->OnComplete([&] { ++completed; });
    animator.UpdateAnimation(0.26f); // frame 2
    EXPECT_EQ(animator.PlayIfNotPlaying("Spin", 0), &animator) << "the by-name form returns the animator";
    // The form taking an animation answers null when that animation is already running, unlike the
    // by-name form, so null here is no failure.
    EXPECT_EQ(animator.PlayIfNotPlaying(animator.GetAnimationByName("Spin"), 0), nullptr);
    EXPECT_EQ(animator.GetCurrentFrame(), 2) << "not restarted";
    // 0.26 + 0.26 = 0.52 s, times 8 is 4.16, just past the end of the first pass at 4.
    animator.UpdateAnimation(0.26f); // past 4 frames: one pass
    EXPECT_EQ(completed, 1) << "the callback survived";
    animator.UpdateAnimation(1.0f);
    EXPECT_EQ(completed, 1) << "and ran once";

    EXPECT_EQ(animator.PlayIfNotPlaying("Pop", 1), &animator);
    EXPECT_EQ(animator.CurrentAnimation()->Name, "Pop");
    EXPECT_EQ(animator.GetCurrentFrame(), 1);
}

TEST_F(SpriteAnimatorTest, PausedTheSpriteAndPositionHoldAndResumeGoesOnFromThere) {
    auto& animator = MakeAnimator({MakeAnimation("Spin", 4, 8, SpriteAnimationType::Looping)});
    animator.Play("Spin", 0);
    Step(9); // 0.15 s: frame 1
    ASSERT_EQ(animator.GetCurrentFrame(), 1);
    const auto sprite = image->GetSprite();
    const float position = animator.AnimationTime();
    animator.Pause();
    Step(30);
    EXPECT_EQ(image->GetSprite(), sprite);
    EXPECT_FLOAT_EQ(animator.AnimationTime(), position);
    animator.Resume();
    Step(6); // +0.1 s
    // The position counts animation frames, not seconds: 0.1 s at 8 FPS adds 0.8, which takes it
    // from 1.2 to about 2.0 and so to frame 2.
    EXPECT_NEAR(animator.AnimationTime(), position + 0.8f, 1e-4f);
    EXPECT_EQ(animator.GetCurrentFrame(), 2);
    animator.Pause();
    animator.Play("Spin", 0);
    EXPECT_FALSE(animator.IsPaused()) << "Play leaves the paused state";
}

// ---------------------------------------------------------------- shine

class ShineEffectTest : public Testing::UiTest {
protected:
    ShineEffect& MakeShine(ShineEffect::ShineAnimationType type, float speed) {
        Engine::SceneObject& o = MakeRect("Shiny", {300, 160});
        auto& image = o.AddComponent<Engine::UI::Image>();
        material = std::make_shared<Engine::Material>();
        image.SetMaterial(material);
        auto& shine = o.AddComponent<ShineEffect>();
        shine.shineAnimationType = type;
        shine.shineSpeed = speed;
        o.SetActive(true);
        return shine;
    }
    // The default of -1 lies outside the sweep's 0 to 1, so an unwritten value cannot pass for a
    // location.
    float Location() const { return material->GetFloat("_ShineLocation", -1); }
    std::shared_ptr<Engine::Material> material;
};

TEST_F(ShineEffectTest, ASweepLastsOneOverTheSpeedAndSetsTheShaderOnce) {
    auto& shine = MakeShine(ShineEffect::ShineAnimationType::OnEnableSingle, 2);
    // Changed after activation but still picked up, so the shader values are written in the first
    // frame; the 0.9 set later shows that they are not written again.
    shine.shineWidth = 0.3f;
    Step();
    EXPECT_FLOAT_EQ(material->GetFloat("_ShineWidth", -1), 0.3f);
    EXPECT_FLOAT_EQ(material->GetFloat("_ShinePower", -1), 0.5f);
    EXPECT_EQ(material->GetColor("_ShineColor", Engine::Color(0)), Engine::Color(1));
    // Speed 2 means a sweep of 1/2 = 0.5 s, so 15 frames, 0.25 s, bring the location to 0.5; the
    // tolerance takes in the one frame already run, which would add 0.033.
    Step(15); // 0.25 s into the sweep
    EXPECT_NEAR(Location(), 0.5f, 0.05f);
    Step(16);
    EXPECT_FLOAT_EQ(Location(), 1.0f);
    EXPECT_FALSE(shine.IsSweeping()) << "a single sweep ends after 0.5 s";
    shine.shineWidth = 0.9f;
    Step();
    EXPECT_FLOAT_EQ(material->GetFloat("_ShineWidth", -1), 0.3f) << "later changes are not written";
}

TEST_F(ShineEffectTest, ReEnablingALoopLeavesExactlyOneEndlessSweepFromZero) {
    auto& shine = MakeShine(ShineEffect::ShineAnimationType::OnEnableLoop, 1);
    Step(40);
    shine.GetObject().SetActive(false);
    Step(5);
    shine.GetObject().SetActive(true);
    EXPECT_FLOAT_EQ(Location(), 0.0f) << "the old sweep is killed and the location reset";
    Step(2);
    EXPECT_EQ(Engine::Tween::Service()->ActiveTweenCount(), 1) << "one sweep, not two";
    Step(28); // half a second into the new sweep
    EXPECT_NEAR(Location(), 0.5f, 0.04f);
    // 2 + 28 + 40 = 70 frames are 1.17 s, so the second pass stands near 0.17; a sweep that had
    // stopped at the end would read 1.
    Step(40);
    EXPECT_TRUE(shine.IsSweeping()) << "the loop goes on";
    EXPECT_LT(Location(), 0.5f) << "restarted from 0";
}

TEST_F(ShineEffectTest, DisablingASingleSweepStopsItAndManualWaitsForPlay) {
    auto& single = MakeShine(ShineEffect::ShineAnimationType::OnEnableSingle, 1);
    Step(20);
    single.SetEnabled(false);
    EXPECT_FALSE(single.IsSweeping());
    EXPECT_FLOAT_EQ(Location(), 0.0f);

    auto& manual = MakeShine(ShineEffect::ShineAnimationType::Manual, 1);
    Step(20);
    EXPECT_FALSE(manual.IsSweeping());
    manual.PlayShine(false);
    // 31 frames at speed 1 are 0.52 s. Had the sweep begun on enabling, the 20 frames before would
    // put it near 0.85.
    Step(31);
    EXPECT_NEAR(Location(), 0.5f, 0.04f);
}

} // namespace
