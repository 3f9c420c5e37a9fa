// Tweens and delayed calls: timing, loops, time scale, kill and complete, targets, shortcuts.
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/tween/TweenService.h"
#include "support/TestScene.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Engine;

namespace {

// Runs a hook in its per-frame steps, to make work from inside a frame.
class Hook : public Component {
public:
    // Both hooks may stay empty. OnUpdate and OnLateUpdate test them first, because calling an
    // empty std::function throws.
    std::function<void()> update;
    std::function<void()> late;
    void OnUpdate() override {
        if (update) update();
    }
    void OnLateUpdate() override {
        if (late) late();
    }
};

// Fixture for the tween tests. Time moves only when a test asks for frames, so a value can be
// checked after an exact number of them.
class TweenTest : public Testing::SceneTest {
protected:
    // 1/16 s frames add up exactly, so timings can be checked to the frame.
    static constexpr float Step = 1.0f / 16.0f;
    // Turns seconds into a whole number of Step frames, rounding to the nearest: Run(0.25f) gives
    // 4 frames and Run(1.0f) gives 16. Durations that are not multiples of 1/16 s would be
    // rounded, so the tests that use Run keep to multiples.
    void Run(float seconds) { Frames(static_cast<int>(seconds / Step + 0.5f), Step); }
    SceneObject& Make(const char* name = "Thing") { return scene->CreateObject(name); }
    TweenService& Service() { return scene->GetModule<TweenService>(); }
};

TEST_F(TweenTest, MovesOverItsDurationWithTheDefaultEaseAndCompletesOnce) {
    auto& o = Make();
    int completed = 0;
    // No ease is set here, so the sample at half time pins the default: 1 - (1 - 0.5)^2 = 0.75 of
    // the way, which is 6 of 8.
    auto t = Tween::MoveLocal(o, Vec3(8, 0, 0), 1.0f).OnComplete([&] { ++completed; });
    Run(0.5f);
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 8 * 0.75f); // out-quad at half time
    EXPECT_TRUE(t.IsActive());
    Run(0.5f);
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 8.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
    // An ended tween leaves its handle inactive but not empty. Empty is kept for handles that
    // never referred to a tween, such as a default-constructed one.
    EXPECT_FALSE(t.IsEmpty());
    // One more second past the end shows that the callback is not repeated and that the service
    // has let go of the finished tween.
    Run(1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Service().ActiveTweenCount(), 0);
}

TEST_F(TweenTest, WorkMadeInAFrameFirstAdvancesInTheNextFrame) {
    auto& o = Make();
    auto& hook = o.AddComponent<Hook>();
    int calls = 0;
    int64_t ranInFrame = -1;
    hook.update = [&] {
        // The hook acts in frame 2 only, so what it makes can first advance in frame 3. Without
        // this check each frame would add another call and another tween.
        if (scene->FrameCount() != 2) return;
        Tween::DelayedCall(0, [&] {
            ++calls;
            ranInFrame = scene->FrameCount();
        });
        Tween::MoveLocalX(o, 10, 1).SetEase(Ease::Linear);
    };
    Frames(2, Step);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 0.0f);
    Frames(1, Step);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ranInFrame, 3);
    // Exactly one step of progress: 10 * 1/16 = 0.625. A tween that also advanced in the frame
    // that made it would be at 1.25.
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 10 * Step);

    // A call made by a call runs in the frame after, not in the same timed phase.
    std::vector<int64_t> frames;
    // Made between frames 3 and 4, so the outer call runs in frame 4 and the one it makes in frame
    // 5. This rule keeps a call that reschedules itself from looping for ever inside one frame.
    Tween::DelayedCall(0, [&] {
        frames.push_back(scene->FrameCount());
        Tween::DelayedCall(0, [&] { frames.push_back(scene->FrameCount()); });
    });
    Frames(2, Step);
    EXPECT_EQ(frames, (std::vector<int64_t>{4, 5}));
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenTheTweenStarts) {
    auto& o = Make();
    int started = 0;
    // The delay takes 8 frames of 1/16 s. OnStart fires in the eighth, with no progress made yet,
    // so the position in that frame is still the start value.
    Tween::MoveLocalX(o, 10, 1).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { ++started; });
    Run(0.25f);
    EXPECT_EQ(started, 0);
    o.SetLocalPosition(Vec3(6, 0, 0)); // moved by someone else before the delay ends
    Run(0.25f);
    EXPECT_EQ(started, 1);
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 6.0f);
    Run(0.5f);
    // The start was read as 6 when the delay ended, so half time gives 6 + (10 - 6) * 0.5 = 8. A
    // start read at creation would give 5.
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 8.0f); // half way from 6, not from 0
    Run(0.5f);
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 10.0f);
}

// One row of the loop test: how many passes to play, how each pass follows the one before, and the
// values expected at 0.25 s, 0.5 s and so on for passes of 1 s.
struct LoopCase {
    int loops;
    Tween::LoopType type;
    std::vector<float> expected; // the value every quarter of a pass
};

TEST_F(TweenTest, LoopsPlayWholePassesRestartingOrGoingBackAndForth) {
    // A sample that falls on the end of a pass shows that pass's end value, so Restart reads 1.0
    // at 1 s and not 0. Yoyo ends at 0 after an even number of passes and at 1 after an odd
    // number. The last entry of each row lies past the end and checks that the value stays put.
    const LoopCase cases[] = {
        {2, Tween::LoopType::Yoyo, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f}},
        {3,
         Tween::LoopType::Yoyo,
         {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f}},
        {2, Tween::LoopType::Restart, {0.25f, 0.5f, 0.75f, 1.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f}},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loops << " loops, " << EnumToString(c.type));
        // Starts outside the range 0 to 1, so an update that never came could not pass for a real
        // sample.
        float value = -1;
        int completed = 0;
        auto t = Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { value = v; })
                     .SetEase(Ease::Linear)
                     .SetLoops(c.loops, c.type)
                     .OnComplete([&] { ++completed; });
        for (size_t i = 0; i < c.expected.size(); ++i) {
            Run(0.25f);
            EXPECT_NEAR(value, c.expected[i], 1e-5f) << "sample " << i;
            // Sample 4 is taken at 1.25 s, a quarter into the second pass, so one pass is complete
            // whatever the loop type.
            if (i == 4) {
                EXPECT_EQ(t.CompletedLoops(), 1);
            }
        }
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(TweenTest, YoyoGoesBackOnTheReversedEaseAndEndlessLoopsNeverComplete) {
    float value = 0;
    std::vector<float> values;
    bool completed = false;
    auto t = Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { value = v; })
                 .SetEase(Ease::InQuad)
                 .SetLoops(-1, Tween::LoopType::Yoyo)
                 .OnComplete([&] { completed = true; });
    Run(0.5f);
    EXPECT_FLOAT_EQ(value, 0.25f);
    // 1.5 s in all, half way through the second pass. Played backwards, the ease gives 0.5 * 0.5 =
    // 0.25 again; an ease started afresh for the way back would give 1 - 0.25 = 0.75.
    Run(1.0f); // half way back: the way out played backwards
    EXPECT_FLOAT_EQ(value, 0.25f);
    Run(20.0f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(completed);
    // 0.5 + 1 + 20 = 21.5 s have run, so 21 passes of 1 s are complete and the next is half done.
    // A loop count of -1 keeps the tween active and its OnComplete silent.
    EXPECT_EQ(t.CompletedLoops(), 21);
}

TEST_F(TweenTest, GameTimeStopsAtTimeScaleZeroWhileRealTimeGoesOn) {
    auto& game = Make("Game");
    auto& real = Make("Real");
    Tween::MoveLocalX(game, 1, 1).SetEase(Ease::Linear);
    Tween::MoveLocalX(real, 1, 1).SetEase(Ease::Linear).SetRealTime();
    bool gameCall = false, realCall = false;
    Tween::DelayedCall(0.5f, [&] { gameCall = true; });
    // The last argument puts the call on real time, as SetRealTime does for a tween.
    Tween::DelayedCall(
        0.5f, [&] { realCall = true; }, true);
    scene->GetTime().timeScale = 0;
    Run(0.5f);
    EXPECT_FLOAT_EQ(game.LocalPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(real.LocalPosition().x, 0.5f);
    EXPECT_FALSE(gameCall);
    EXPECT_TRUE(realCall);
    scene->GetTime().timeScale = 0.5f;
    // One real second at half speed is 0.5 s of game time. The game tween therefore reaches 0.5,
    // and the call due after 0.5 s of game time runs in the last of these frames.
    Run(1.0f);
    EXPECT_FLOAT_EQ(game.LocalPosition().x, 0.5f);
    EXPECT_TRUE(gameCall);
}

// Nothing on game time ends while it stands still, whatever its length: a delayed call of 0 s,
// a tween of no duration, a sequence of callbacks only; real-time ones go on.
TEST_F(TweenTest, NothingOnGameTimeEndsAtTimeScaleZeroNotEvenInZeroSeconds) {
    auto& target = Make("Target");
    std::vector<std::string> calls;
    scene->GetTime().timeScale = 0;
    Tween::DelayedCall(0, [&] { calls.push_back("delayed"); });
    Tween::MoveLocalX(target, 3, 0).OnComplete([&] { calls.push_back("tween"); });
    Tween::Sequence().AppendCallback([&] { calls.push_back("sequence"); });
    Tween::DelayedCall(
        0, [&] { calls.push_back("real"); }, true);
    Run(1.0f);
    EXPECT_EQ(calls, std::vector<std::string>{"real"});
    EXPECT_FLOAT_EQ(target.LocalPosition().x, 0.0f);
    scene->GetTime().timeScale = 1;
    // A single frame with time moving again is enough to end all three. They finish in the order
    // in which they were made, after the real-time call that already ran.
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"real", "delayed", "tween", "sequence"}));
}

TEST_F(TweenTest, KillStopsWhereItIsWhileCompleteJumpsToTheEndAndRunsTheCallback) {
    auto& killed = Make("Killed");
    auto& completed = Make("Completed");
    auto& killedCompleting = Make("KilledCompleting");
    // Each callback adds its own power of ten, so the sum tells which ones ran: 110 means that b
    // and c completed once each and a did not.
    int calls = 0;
    auto a = Tween::MoveLocalX(killed, 4, 1).SetEase(Ease::Linear).OnComplete([&] { ++calls; });
    auto b = Tween::MoveLocalX(completed, 4, 1).SetEase(Ease::Linear).OnComplete([&] { calls += 10; });
    auto c =
        Tween::MoveLocalX(killedCompleting, 4, 1).SetEase(Ease::Linear).OnComplete([&] { calls += 100; });
    Run(0.5f);
    // Three ways to end a tween at half time: Kill leaves the object at 2 without a callback,
    // while Complete and Kill(true) both jump to 4 and run OnComplete at once, without waiting for
    // a frame.
    a.Kill();
    b.Complete();
    c.Kill(true);
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    EXPECT_FALSE(c.IsActive());
    EXPECT_FLOAT_EQ(killed.LocalPosition().x, 2.0f);
    EXPECT_FLOAT_EQ(completed.LocalPosition().x, 4.0f);
    EXPECT_FLOAT_EQ(killedCompleting.LocalPosition().x, 4.0f);
    EXPECT_EQ(calls, 110);
    Run(1.0f);
    EXPECT_EQ(calls, 110);
    EXPECT_FLOAT_EQ(killed.LocalPosition().x, 2.0f);
    // Calls on ended or empty handles do nothing.
    b.Complete();
    a.Kill(true);
    TweenHandle().Complete();
    EXPECT_EQ(calls, 110);
}

TEST_F(TweenTest, CompletingBeforeTheStartReadsTheStartValueThen) {
    auto& o = Make();
    // No frame runs in this test, so the 5 s delay is still pending when Complete is called. The
    // start is read at that moment, and the relative end is 3 + 2 = 5; a start read at creation
    // would give 2.
    auto t = Tween::MoveLocalX(o, 2, 1).SetRelative().SetDelay(5);
    o.SetLocalPosition(Vec3(3, 0, 0));
    t.Complete();
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 5.0f);
    bool ran = false;
    // Completing a delayed call runs its callback immediately instead of dropping it.
    Tween::DelayedCall(10, [&] { ran = true; }).Complete();
    EXPECT_TRUE(ran);
}

TEST_F(TweenTest, KillByTargetEndsOnlyThatTargetsTweens) {
    auto& a = Make("A");
    auto& b = Make("B");
    int completions = 0;
    Tween::MoveLocalX(a, 1, 1).OnComplete([&] { ++completions; });
    Tween::Scale(a, 2.0f, 1).OnComplete([&] { ++completions; });
    auto other = Tween::MoveLocalX(b, 1, 1);
    Run(0.25f);
    EXPECT_TRUE(Tween::IsTweening(a));
    // Kill returns how many tweens it ended. Both tweens of a are found by their target, although
    // one moves and the other scales, and neither runs its OnComplete.
    EXPECT_EQ(Tween::Kill(a), 2);
    EXPECT_FALSE(Tween::IsTweening(a));
    EXPECT_TRUE(other.IsActive());
    Run(1.0f);
    EXPECT_EQ(completions, 0);
    EXPECT_FLOAT_EQ(b.LocalPosition().x, 1.0f);

    Tween::MoveLocalX(a, 5, 1).OnComplete([&] { ++completions; });
    // Killed before its first frame with the completing flag set, so it still jumps to 5 and runs
    // its callback. Kill(b) then finds nothing, because the tween of b ended by itself.
    EXPECT_EQ(Tween::Kill(a, true), 1);
    EXPECT_FLOAT_EQ(a.LocalPosition().x, 5.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tween::Kill(b), 0);
}

TEST_F(TweenTest, PauseHoldsATweenAndADelayedCallUntilResumed) {
    auto& o = Make();
    bool ran = false;
    auto call = Tween::DelayedCall(1, [&] { ran = true; });
    auto move = Tween::MoveLocalX(o, 1, 1).SetEase(Ease::Linear);
    Run(0.5f);
    call.Pause();
    move.Pause();
    // A paused tween or call still counts as active; only IsPlaying turns false.
    EXPECT_TRUE(call.IsActive());
    EXPECT_FALSE(call.IsPlaying());
    Run(3.0f);
    EXPECT_FALSE(ran);
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 0.5f);
    call.Resume();
    move.Resume();
    // Both had 0.5 s left when paused. The 3 s in between do not count, so they finish exactly
    // here.
    Run(0.5f);
    EXPECT_TRUE(ran);
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 1.0f);

    bool never = false;
    auto killed = Tween::DelayedCall(
        0.25f, [&] { never = true; }, true);
    killed.Kill();
    Run(1.0f);
    EXPECT_FALSE(never);
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedIsDroppedWithoutTouchingIt) {
    auto& doomed = Make("Doomed");
    auto& owner = Make("Owner");
    auto& hook = owner.AddComponent<Hook>();
    int completions = 0, updates = 0;
    auto move = Tween::MoveLocalX(doomed, 1, 1).OnComplete([&] { ++completions; });
    // The getter and setter both go through the component, so this tween may run only while the
    // hook exists. The value tween below writes to no object and is tied to the same hook by its
    // last argument.
    auto field = Tween::To(
                     hook, [](Hook& h) { return h.GetObject().LocalScale().x; },
                     [](Hook& h, float v) { h.GetObject().SetLocalScale(Vec3(v)); }, 3.0f, 1.0f)
                     .OnComplete([&] { ++completions; });
    auto value = Tween::Value(
        0.0f, 1.0f, 1.0f, [&](float) { ++updates; }, &hook);
    Run(0.25f);
    int updatesBefore = updates;
    scene->Destroy(doomed);
    scene->Destroy(hook);
    // Runs well past the 1 s length, so a tween that outlived its target would have completed and
    // raised the count. Being dropped is not completing: OnComplete stays silent.
    Run(2.0f); // ASan reports any write through a dangling target
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(updates, updatesBefore + 1); // the frame of the destroy request still ran
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(field.IsActive());
    EXPECT_FALSE(value.IsActive());
    EXPECT_EQ(Service().ActiveTweenCount(), 0);
}

TEST_F(TweenTest, DeactivatingATargetDoesNotStopItsTween) {
    auto& o = Make();
    // The scene's service drives the tween, not the object's own update, so it goes on while the
    // object is inactive and ends after 0.5 s.
    Tween::MoveLocalX(o, 1, 0.5f);
    o.SetActive(false);
    Run(0.5f);
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 1.0f);
}

TEST_F(TweenTest, CallbacksMayKillOrCompleteTheirOwnTween) {
    auto& o = Make();
    int updates = 0;
    // Declared before the tween is made, because the callback captures the handle by reference.
    // The callback first runs in a later frame, when the assignment has been done.
    TweenHandle self;
    self = Tween::MoveLocalX(o, 1, 1).OnUpdate([&] {
        ++updates;
        self.Kill();
    });
    int completes = 0;
    TweenHandle completing;
    // Ends itself from OnUpdate, then calls Kill and Complete again from inside OnComplete. By
    // then the tween must count as ended, or the callback would call itself again and the count
    // would pass 1.
    completing = Tween::MoveLocalZ(o, 1, 1).OnUpdate([&] { completing.Complete(); }).OnComplete([&] {
        ++completes;
        completing.Kill();
        completing.Complete();
    });
    Run(1.0f);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(o.LocalPosition().z, 1.0f);
    EXPECT_FALSE(self.IsActive());
    EXPECT_FALSE(completing.IsActive());
}

TEST_F(TweenTest, CallbacksMayKillOthersAndMakeNewOnes) {
    auto& o = Make();
    TweenHandle victim;
    Tween::DelayedCall(0, [&] { victim.Kill(); });
    victim = Tween::MoveLocalY(o, 1, 1); // after the killer in the list: never moves
    int chained = 0;
    // The function refers to itself by reference, so it must stay alive until the last link has
    // run. It is called in frames 1, 2 and 3, and the third call schedules nothing more; the 5
    // frames leave room for a link too many to show.
    std::function<void()> again = [&] {
        if (++chained < 3) Tween::DelayedCall(0, again);
    };
    Tween::DelayedCall(0, again);
    Frames(5, Step);
    EXPECT_FLOAT_EQ(o.LocalPosition().y, 0.0f);
    EXPECT_EQ(chained, 3); // one link per frame

    // Killing everything from a callback also stops tweens later in this frame's list.
    Tween::DelayedCall(0, [] { Tween::KillAll(); });
    auto later = Tween::MoveLocalX(o, 1, 1);
    Frames(1, Step);
    EXPECT_FALSE(later.IsActive());
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 0.0f);
}

TEST_F(TweenTest, PunchSwingsToItsPeakAndReturnsToTheStartScale) {
    auto& o = Make();
    o.SetLocalScale(Vec3(2));
    // From a scale of 2, the first swing peaks at 2 + 0.5 = 2.5. With elasticity 1 the second goes
    // half as far the other way, to 2 - 0.25 = 1.75, and the scale then returns to 2.
    auto t = Tween::PunchScale(o, Vec3(0.5f), 0.5f, 2, 1);
    float highest = 0, lowest = 10;
    // 70 frames of 1/120 s are about 0.58 s, a little more than the 0.5 s punch. Steps finer than
    // 1/16 s are needed to sample close to the peaks.
    for (int i = 0; i < 70; ++i) {
        scene->RunFrame(1.0f / 120.0f);
        highest = std::max(highest, o.LocalScale().x);
        lowest = std::min(lowest, o.LocalScale().x);
    }
    EXPECT_NEAR(highest, 2.5f, 0.01f);
    EXPECT_NEAR(lowest, 2.0f - 0.25f, 0.01f); // the second swing, half as far, on the other side
    EXPECT_FLOAT_EQ(o.LocalScale().x, 2.0f);
    EXPECT_FLOAT_EQ(o.LocalScale().y, 2.0f);
    EXPECT_FALSE(t.IsActive());

    // Elasticity 0 never dips below the start.
    lowest = 10;
    Tween::PunchScale(o, Vec3(0.5f), 0.5f, 4, 0);
    for (int i = 0; i < 70; ++i) {
        scene->RunFrame(1.0f / 120.0f);
        lowest = std::min(lowest, o.LocalScale().x);
    }
    EXPECT_GE(lowest, 2.0f - 1e-5f);
}

TEST_F(TweenTest, JumpEndsAtItsTargetWithHopsOfTheGivenHeight) {
    for (int jumps : {1, 2}) {
        SCOPED_TRACE(jumps);
        auto& o = Make();
        o.SetPosition(Vec3(0, 1, 0));
        // Starts and ends at height 1 with hops of 2, so the highest point is 3, however many hops
        // share the 0.5 s.
        Tween::Jump(o, Vec3(4, 1, 3), 2.0f, jumps, 0.5f);
        float highest = 0;
        int peaks = 0;
        float previous = 1;
        bool rising = true;
        for (int i = 0; i < 64; ++i) {
            scene->RunFrame(1.0f / 120.0f);
            float y = o.Position().y;
            highest = std::max(highest, y);
            // Counts a peak at the first falling frame after a rise, so each hop counts once.
            // After landing, y stays equal to the previous value, which counts as rising and adds
            // nothing.
            if (rising && y < previous) ++peaks;
            rising = y >= previous;
            previous = y;
        }
        EXPECT_NEAR(highest, 3.0f, 1e-3f);
        EXPECT_EQ(peaks, jumps);
        EXPECT_FLOAT_EQ(o.Position().x, 4.0f);
        EXPECT_FLOAT_EQ(o.Position().y, 1.0f);
        EXPECT_FLOAT_EQ(o.Position().z, 3.0f);
    }
}

TEST_F(TweenTest, ShakeStaysWithinItsStrengthEndsAtTheStartAndLeavesTheGameRandomAlone) {
    auto& o = Make();
    Random::Seed(77);
    // Takes the first number after the seed and then seeds again. If the shake drew from the same
    // generator, the number read at the end of the test would differ.
    float expectedNext = Random::Value();
    Random::Seed(77);
    Tween::ShakeScale(o, 0.3f, 0.05f, 30, 90, true);
    float farthest = 0;
    for (int i = 0; i < 40; ++i) {
        scene->RunFrame(1.0f / 120.0f);
        farthest = std::max(farthest, glm::length(o.LocalScale() - Vec3(1)));
    }
    // The lower bound proves that the shake moved at all; without it, a shake that did nothing
    // would pass. The 40 frames outlast its 0.3 s, so the scale must be back at exactly 1.
    EXPECT_GT(farthest, 0.005f);
    EXPECT_LE(farthest, 0.05f + 1e-5f);
    EXPECT_EQ(o.LocalScale(), Vec3(1));
    EXPECT_EQ(Random::Value(), expectedNext);
}

TEST_F(TweenTest, OneAxisTweensLeaveTheOtherAxesToOthers) {
    auto& o = Make();
    // The object has no parent, so the world x and the local y belong to the same position. Each
    // tween must write its own axis only: one that wrote back a whole vector from its own start
    // would undo the other's progress.
    Tween::MoveX(o, 2, 0.5f).SetEase(Ease::Linear);
    Tween::MoveLocalY(o, 4, 1).SetEase(Ease::Linear);
    Tween::ScaleZ(o, 3, 0.5f);
    Run(1.0f);
    EXPECT_EQ(o.LocalPosition(), Vec3(2, 4, 0));
    EXPECT_EQ(o.LocalScale(), Vec3(1, 1, 3));
}

TEST_F(TweenTest, RotationsTakeTheShortWayOrSpinAsWritten) {
    auto& fast = Make("Fast");
    auto& spin = Make("Spin");
    Tween::RotateLocal(fast, Vec3(0, 0, 90), 1).SetEase(Ease::Linear);
    // 360 degrees is the same orientation as the start, so the short way would not move at all.
    // FastBeyond360 keeps the full turn and passes 180 at half time.
    Tween::RotateLocal(spin, Vec3(0, 0, 360), 1, Tween::RotateMode::FastBeyond360).SetEase(Ease::Linear);
    Run(0.5f);
    // A quaternion and its negative stand for the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(fast.LocalRotation(), EulerToQuat(Vec3(0, 0, 45)))), 1.0f, 1e-6f);
    EXPECT_NEAR(std::abs(glm::dot(spin.LocalRotation(), EulerToQuat(Vec3(0, 0, 180)))), 1.0f, 1e-6f);
    Run(0.5f);
    EXPECT_NEAR(std::abs(glm::dot(fast.LocalRotation(), EulerToQuat(Vec3(0, 0, 90)))), 1.0f, 1e-6f);
    EXPECT_NEAR(std::abs(glm::dot(spin.LocalRotation(), IdentityQuat())), 1.0f, 1e-6f);

    auto& world = Make("World");
    auto& child = scene->CreateObject("Child", &world);
    world.SetEulerAngles(Vec3(0, 90, 0));
    // Rotate sets the world rotation. The parent is turned by 90 degrees about y, so a tween that
    // wrote these angles as local ones would end elsewhere.
    Tween::Rotate(child, Vec3(0, 0, 90), 0.5f);
    Run(0.5f);
    EXPECT_NEAR(std::abs(glm::dot(child.Rotation(), EulerToQuat(Vec3(0, 0, 90)))), 1.0f, 1e-5f);
}

TEST_F(TweenTest, ValueTweensOfIntegersVectorsAndColours) {
    std::vector<int> ints;
    Tween::Value(0, 10, 1.0f, [&](int v) { ints.push_back(v); }).SetEase(Ease::Linear);
    Color color;
    Tween::Value(Color(0, 0, 0, 0), Color(1, 0.5f, 0, 1), 1.0f, [&](Color c) {
        color = c;
    }).SetEase(Ease::Linear);
    Run(1.0f);
    // One update for each of the 16 frames. This is an ASSERT because the lines below index into
    // the vector.
    ASSERT_EQ(ints.size(), 16u);
    EXPECT_EQ(ints[0], 1); // 0.625 rounds to 1
    EXPECT_EQ(ints[7], 5); // 5.0
    EXPECT_EQ(ints[4], 3); // 3.125
    EXPECT_EQ(ints.back(), 10);
    EXPECT_TRUE(std::is_sorted(ints.begin(), ints.end()));
    EXPECT_EQ(color, Color(1, 0.5f, 0, 1));
}

TEST_F(TweenTest, RelativeTweensAddToWhereTheTargetIsAtTheStart) {
    auto& o = Make();
    o.SetLocalPosition(Vec3(2, 0, 0));
    Tween::MoveLocal(o, Vec3(1, 1, 0), 0.5f).SetRelative();
    Run(0.5f);
    EXPECT_EQ(o.LocalPosition(), Vec3(3, 1, 0));
}

TEST_F(TweenTest, ACurveServesAsEaseOverItsKeysTimeRange) {
    float value = 0;
    // The keys run from time 0 to 2, and the tween's 0 to 1 is stretched over that range. A
    // quarter of the tween reads the curve at 0.5, and the end reads it at 2, where its value is
    // 1.
    AnimationCurve curve({{0, 0, 0, 0}, {2, 1, 0, 0}});
    Tween::Value(0.0f, 10.0f, 1.0f, [&](float v) { value = v; }).SetEase(curve);
    Run(0.25f);
    EXPECT_FLOAT_EQ(value, 10 * curve.Evaluate(0.5f));
    Run(0.75f);
    EXPECT_FLOAT_EQ(value, 10.0f);
}

TEST_F(TweenTest, FieldsAndPropertiesOfComponentsTweenThroughTheGenericForm) {
    struct Source : Component {
        float volume = 1;
        float Volume() const { return volume; }
        void SetVolume(float v) { volume = v; }
    };
    auto& o = Make();
    // Two components of the same type on one object show that each tween writes to the instance it
    // was given. One goes through a getter and a setter, the other straight to the data member.
    auto& a = o.AddComponent<Source>();
    auto& b = o.AddComponent<Source>();
    Tween::To(a, &Source::Volume, &Source::SetVolume, 0.0f, 0.5f);
    Tween::Field(b, &Source::volume, 0.25f, 0.5f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(a.volume, 0.0f);
    EXPECT_FLOAT_EQ(b.volume, 0.25f);
}

TEST_F(TweenTest, OddNumbersEndWellInsteadOfHangingOrOverflowing) {
    auto& o = Make();
    int done = 0;
    Tween::MoveLocalX(o, 3, 0).OnComplete([&] { ++done; });                          // zero: the end at once
    Tween::MoveLocalY(o, 4, std::nanf("")).SetDelay(-1).OnComplete([&] { ++done; }); // NaN: as zero
    Tween::Value(0.0f, 1.0f, INFINITY, [](float) {}).OnComplete([&] { ++done; });    // infinite: as zero
    // A negative loop count other than -1 is endless too. One frame spans about 6e28 passes of
    // this length, so stepping pass by pass would never finish and a plain count would not fit an
    // int.
    auto tiny = Tween::MoveLocalZ(o, 1, 1e-30f).SetLoops(-7, Tween::LoopType::Yoyo); // endless, tiny
    Frames(1, Step);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(o.LocalPosition().x, 3.0f);
    EXPECT_EQ(o.LocalPosition().y, 4.0f);
    Run(100.0f);
    EXPECT_TRUE(tiny.IsActive());
    tiny.Complete(); // the end of the pass under way
    EXPECT_FALSE(tiny.IsActive());
}

TEST_F(TweenTest, HandlesOutliveTheirSceneSafelyAndPendingCallbacksNeverRun) {
    auto& o = Make();
    bool ran = false;
    auto move = Tween::MoveLocalX(o, 1, 1).OnComplete([&] { ran = true; });
    auto call = Tween::DelayedCall(1, [&] { ran = true; });
    Run(0.25f);
    // Destroys the scene while both have 0.75 s left. The handles must notice that it is gone:
    // Complete and Kill(true) would otherwise run the callback, and here they do nothing.
    scene.reset();
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(call.IsActive());
    move.Complete();
    call.Kill(true);
    call.Resume();
    EXPECT_FALSE(ran);
}

TEST_F(TweenTest, WithoutAScenePlayingATweenIsReportedAndHarmless) {
    scene.reset();
    LogCapture log;
    auto t = Tween::DelayedCall(1, [] {});
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_FALSE(t.IsActive());
    // Setters on an empty handle still return something to chain on, and nothing in the chain adds
    // another "no scene" error to the one from DelayedCall.
    t.SetDelay(2).SetEase(Ease::Linear).Complete();
    EXPECT_EQ(log.Count(Log::Level::Error, "no scene"), 1);
}

} // namespace
