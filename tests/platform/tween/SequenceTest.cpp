// Sequences: placement of appended, joined and inserted entries, callbacks, start values read
// when the play head reaches an entry, loops of the whole timeline, nesting, targets.
#include "platform/core/Log.h"
#include "platform/tween/TweenService.h"
#include "support/TestScene.h"

#include <string>
#include <vector>

using namespace Engine;

namespace {

// Builds tween sequences, advances the scene in frames of 1/16 s and checks where objects stand
// and when callbacks fire. Append puts an entry at the end of the timeline, Join beside the
// previous one and Insert at a given time, and the play head then starts entries as it reaches
// them. Most moves are set to linear, so that a position can be worked out from the elapsed time.
// Marks collect name and time in one shared list, which makes the order of events within a frame
// visible too.
class SequenceTest : public Testing::SceneTest {
protected:
    static constexpr float Step = 1.0f / 16.0f; // exact in binary: timings land on frames
    // Adding 0.5 rounds to the nearest frame count, so a quotient a hair below a whole number does
    // not lose a frame.
    void Run(float seconds) { Frames(static_cast<int>(seconds / Step + 0.5f), Step); }
    SceneObject& Make(const char* name = "Thing") { return scene->CreateObject(name); }
    double Now() const { return scene->GetTime().time; }

    // Records "<name>@<time>" when something happens.
    std::function<void()> Mark(std::string name) {
        // Five characters cut the number off instead of rounding it: 0.0625 becomes 0.062.
        return [this, name] { events.push_back(name + "@" + std::to_string(Now()).substr(0, 5)); };
    }
    std::vector<std::string> events;
};

TEST_F(SequenceTest, AppendJoinInsertIntervalAndCallbacksLandWhereTheyShould) {
    auto& a = Make("A");
    auto& b = Make("B");
    auto& c = Make("C");
    auto seq = Tween::Sequence();
    seq.Append(Tween::MoveLocalX(a, 1, 1)
                   .SetEase(Ease::Linear)
                   .OnStart(Mark("a.start"))
                   .OnComplete(Mark("a.end")))
        .Join(Tween::MoveLocalX(b, 1, 0.5f).OnStart(Mark("b.start")).OnComplete(Mark("b.end")))
        .Insert(0.25f, Tween::MoveLocalX(c, 1, 0.25f).OnStart(Mark("c.start")).OnComplete(Mark("c.end")))
        .AppendInterval(0.375f)
        .AppendCallback(Mark("callback"))
        .OnComplete(Mark("seq.end"));
    // The first move fills 0 to 1 and the interval adds 0.375. The joined and inserted moves both
    // end at 0.5, inside the first one, and do not shift where the interval begins.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.375f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(a.LocalPosition().x, 0.5f);
    Run(1.0f);
    // Starts at time 0 are seen by the first frame, hence 0.062. Events that share a time keep a
    // fixed order: b ends before c, and the last callback runs before the sequence's own
    // completion.
    EXPECT_EQ(events,
              (std::vector<std::string>{"a.start@0.062", "b.start@0.062", "c.start@0.250", "b.end@0.500",
                                        "c.end@0.500", "a.end@1.000", "callback@1.375", "seq.end@1.375"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, AMoveAppendedAfterAnotherStartsWhereTheFirstEnded) {
    auto& o = Make();
    auto seq = Tween::Sequence();
    seq.Append(Tween::MoveLocalX(o, 4, 0.5f).SetEase(Ease::Linear))
        .Append(Tween::MoveLocalX(o, 8, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { o.SetLocalPosition(Vec3(0, 0, 5)); })
        .Append(Tween::MoveLocalZ(o, 7, 0.5f).SetEase(Ease::Linear));
    Run(0.75f);
    // At 0.75 the second move is halfway from 4 to 8. Read at build time, its start would have
    // been 0 and the result 4.
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 6.0f); // from 4, not from where it was when built
    Run(0.5f);
    EXPECT_FLOAT_EQ(o.LocalPosition().z, 6.0f); // from the 5 the callback placed
    Run(0.25f);
    // x stays at the 0 set by the callback, so finished moves must not write their end value
    // again.
    EXPECT_EQ(o.LocalPosition(), Vec3(0, 0, 7));
}

TEST_F(SequenceTest, EntriesPassedWithinOneFrameRunInTimelineOrder) {
    // A long frame crosses the end of the first move and the start of the second.
    auto& o = Make();
    auto seq = Tween::Sequence();
    seq.Append(Tween::MoveLocalX(o, 2, 0.1f).SetEase(Ease::Linear))
        .Append(Tween::MoveLocalX(o, 4, 1.0f).SetEase(Ease::Linear));
    Frames(1, 0.3f);
    // The frame must finish the first move at 0.1 before the second reads its start of 2. The
    // remaining 0.2 s then covers a fifth of the way to 4, giving 2.4.
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 2.0f + 2.0f * 0.2f);
}

TEST_F(SequenceTest, RestartLoopsReplayFromTheStartValuesAndRunCallbacksEveryPass) {
    auto& o = Make();
    int calls = 0, done = 0;
    auto seq = Tween::Sequence();
    seq.Append(Tween::MoveLocalX(o, 2, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { ++calls; })
        .Append(Tween::MoveLocalX(o, 4, 0.5f).SetEase(Ease::Linear))
        .SetLoops(2)
        .OnComplete([&] { ++done; });
    Run(1.25f);
    // 0.25 s into the second pass, the first move is halfway from 0 to 2 again. A start value read
    // anew on the second pass would be 4 and give 3.
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 1.0f);
    EXPECT_EQ(calls, 1);
    Run(0.75f);
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 4.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(done, 1);
}

TEST_F(SequenceTest, AYoyoSequencePlaysBackwardsWithoutItsCallbacks) {
    auto& o = Make();
    int calls = 0;
    auto seq = Tween::Sequence();
    seq.Append(Tween::MoveLocalX(o, 2, 0.5f).SetEase(Ease::Linear))
        .Append(Tween::MoveLocalX(o, 4, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { ++calls; })
        .SetLoops(3, Tween::LoopType::Yoyo);
    Run(1.25f);
    // The second pass runs from 1 back to 0, so 1.25 s is timeline time 0.75, halfway between 2
    // and 4. Half a second later it is at 0.25, halfway between 0 and 2.
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 3.0f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 1.0f);
    // The callback lies on the turning point at the end of the timeline. It fires when the forward
    // pass arrives, and not again as the backward pass leaves.
    EXPECT_EQ(calls, 1);
    Run(1.25f);
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 4.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, NestedSequencesAndLoopingEntriesKeepTheirOwnTime) {
    auto& o = Make();
    auto inner = Tween::Sequence();
    inner.Append(Tween::MoveLocalY(o, 1, 0.25f).SetEase(Ease::Linear))
        .Append(Tween::MoveLocalY(o, 0, 0.25f).SetEase(Ease::Linear))
        .AppendCallback(Mark("inner"));
    auto seq = Tween::Sequence();
    seq.Append(Tween::MoveLocalX(o, 1, 0.25f).SetEase(Ease::Linear).SetLoops(2, Tween::LoopType::Yoyo))
        .Append(inner)
        .AppendCallback(Mark("outer"));
    // A looping entry takes up all its loops, 2 * 0.25, and the nested sequence adds its own 0.5.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
    Run(0.25f);
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 1.0f);
    Run(0.25f);
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 0.0f);
    Run(0.25f);
    EXPECT_FLOAT_EQ(o.LocalPosition().y, 1.0f);
    Run(0.25f);
    EXPECT_FLOAT_EQ(o.LocalPosition().y, 0.0f);
    // Both callbacks fall at 1.0, and the nested one must run before the outer one that follows
    // it.
    EXPECT_EQ(events, (std::vector<std::string>{"inner@1.000", "outer@1.000"}));
}

TEST_F(SequenceTest, ASequenceWithADelayAndAnEarlyCallbackWaitsForTheDelay) {
    auto seq = Tween::Sequence();
    seq.AppendCallback(Mark("first")).AppendInterval(0.25f).AppendCallback(Mark("second")).SetDelay(0.5f);
    Run(1.0f);
    // The delay shifts the whole timeline, so even a callback at time 0 waits for it.
    EXPECT_EQ(events, (std::vector<std::string>{"first@0.500", "second@0.750"}));
}

TEST_F(SequenceTest, CompletingRunsTheRestOfTheTimelineAtOnce) {
    auto& o = Make();
    int calls = 0, done = 0;
    auto seq = Tween::Sequence();
    seq.Append(Tween::MoveLocalX(o, 2, 1))
        .AppendCallback([&] { ++calls; })
        .Append(Tween::MoveLocalY(o, 3, 1))
        .OnComplete([&] { ++done; });
    Run(0.25f);
    seq.Complete();
    // Completing applies the second move too, although the play head had not reached it, and runs
    // the callback between them once.
    EXPECT_EQ(o.LocalPosition(), Vec3(2, 3, 0));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(done, 1);

    // Killing instead leaves everything where it is and runs nothing more.
    auto& p = Make();
    auto killed = Tween::Sequence();
    killed.Append(Tween::MoveLocalX(p, 2, 1).SetEase(Ease::Linear)).AppendCallback([&] { ++calls; });
    Run(0.5f);
    killed.Kill();
    Run(1.0f);
    EXPECT_FLOAT_EQ(p.LocalPosition().x, 1.0f);
    // The counter is shared with the first sequence, so staying at 1 means the killed one never
    // called back.
    EXPECT_EQ(calls, 1);
}

TEST_F(SequenceTest, ATweenAddedToASequenceNoLongerPlaysOnItsOwn) {
    auto& o = Make();
    auto move = Tween::MoveLocalX(o, 1, 0.5f).SetEase(Ease::Linear);
    auto seq = Tween::Sequence();
    seq.AppendInterval(1).Append(move);
    Run(0.5f);
    // On its own the move would be finished by now. Inside the sequence it waits behind the
    // interval, yet its handle still counts as active.
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 0.0f);
    EXPECT_TRUE(move.IsActive());
    Run(1.0f);
    EXPECT_FLOAT_EQ(o.LocalPosition().x, 1.0f);
}

TEST_F(SequenceTest, MisuseIsReportedAndIgnored) {
    auto& o = Make();
    LogCapture log;
    auto seq = Tween::Sequence();
    auto move = Tween::MoveLocalX(o, 1, 0.5f);
    seq.Append(move).Append(move); // twice
    seq.Append(seq);               // itself
    auto endless = Tween::MoveLocalY(o, 1, 0.5f).SetLoops(-1);
    seq.Append(endless); // plays once inside
    // Two accepted entries of 0.5 each. The repeated tween and the sequence itself add nothing,
    // and the endless loop counts as a single play.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
    Run(0.25f);
    seq.AppendCallback([] {}); // already playing
    // One warning each for the repeated tween, the self-append, the endless loop and the callback
    // added after playing began.
    EXPECT_EQ(log.Count(Log::Level::Warning, "Tween sequence"), 4);
    Run(1.0f);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(o.LocalPosition(), Vec3(1, 1, 0));
}

TEST_F(SequenceTest, ASequenceWhoseTweenLosesItsTargetIsDroppedWhenItGetsThere) {
    auto& keep = Make("Keep");
    auto& doomed = Make("Doomed");
    int before = 0, after = 0;
    auto seq = Tween::Sequence();
    seq.Append(Tween::MoveLocalX(keep, 1, 0.5f))
        .AppendCallback([&] { ++before; })
        .Append(Tween::MoveLocalX(doomed, 1, 0.5f))
        .AppendCallback([&] { ++after; });
    Run(0.25f);
    // Destroyed while the first move is still playing. The sequence carries on through that move
    // and the first callback, and ends only on reaching the lost target, so the last callback
    // never runs.
    scene->Destroy(doomed);
    Run(2.0f);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FLOAT_EQ(keep.LocalPosition().x, 1.0f);
}

TEST_F(SequenceTest, CallbacksInsideASequenceMayKillItOrMakeNewSequences) {
    auto& o = Make();
    int after = 0;
    TweenSequence seq = Tween::Sequence();
    // The callback uses seq by reference while the sequence is playing. The next callback is due
    // at the same time 0, so the kill has to take effect within the current frame, and the
    // sequence made here must play although it was created during the update.
    seq.AppendCallback([&] {
           seq.Kill();
           auto next = Tween::Sequence();
           next.Append(Tween::MoveLocalX(o, 1, 0.25f));
       })
        .AppendCallback([&] { ++after; })
        .Append(Tween::MoveLocalY(o, 1, 0.25f));
    Run(0.5f);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(o.LocalPosition(), Vec3(1, 0, 0));
}

TEST_F(SequenceTest, RealTimeSequencesIgnoreTheTimeScale) {
    auto seq = Tween::Sequence();
    seq.AppendInterval(0.5f).AppendCallback(Mark("real")).SetRealTime();
    scene->GetTime().timeScale = 0;
    Run(0.5f);
    // With the time scale at 0 only a sequence on the real clock can reach its callback. The check
    // is on the event having fired, not on its recorded time.
    EXPECT_EQ(events.size(), 1u);
}

} // namespace
