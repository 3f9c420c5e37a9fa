// Routines: waits on both clocks, frames and conditions, several routines per component,
// stopping by handle, by deactivation, disabling and destruction, and the step helpers.
#include "platform/core/Log.h"
#include "platform/tween/TweenService.h"
#include "support/TestScene.h"

#include <string>
#include <vector>

using namespace Engine;

namespace {

// Runs step functions as routines on a component and checks when they resume, on which clock, and
// what ends them. A routine's step runs once inside Start, and the Wait it returns decides when it
// runs again, so the expected counts include one step before any frame has passed. The owner
// component offers hooks into its update and late update, which lets a test start a routine
// mid-frame and see its order against the late updates. The fixture supplies one object with such
// an owner, and the frame counter serves as the clock in most expectations.
class Owner : public Component {
public:
    std::vector<std::string>* log = nullptr;
    std::function<void()> update;
    void OnUpdate() override {
        if (update) update();
    }
    void OnLateUpdate() override {
        if (log) log->push_back("late" + std::to_string(GetScene().FrameCount()));
    }
};

class RoutineTest : public Testing::SceneTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the lines below already use the scene.
        SceneTest::SetUp();
        object = &scene->CreateObject("Panel");
        owner = &object->AddComponent<Owner>();
    }
    int64_t Frame() const { return scene->FrameCount(); }
    SceneObject* object = nullptr;
    Owner* owner = nullptr;
};

TEST_F(RoutineTest, TheFirstStepRunsAtOnceAndEachWaitResumesInItsFrame) {
    std::vector<int64_t> frames;
    int step = 0;
    auto h = Routine::Start(*owner, [&]() -> Wait {
        frames.push_back(Frame());
        switch (step++) {
        case 0:
            return Wait::NextFrame();
        case 1:
            return Wait::Seconds(0); // still the next frame, never the same one
        case 2:
            // 30 frames of 1/60 s after the zero wait began: the frame it overshot by counts.
            return Wait::Seconds(0.5f);
        default:
            return Wait::Done();
        }
    });
    EXPECT_EQ(frames, (std::vector<int64_t>{0}));
    EXPECT_TRUE(h.IsRunning());
    Frames(40);
    // The half second counts from frame 1, where the zero wait began, and not from frame 2, where
    // it resumed: 1 + 30 = 31.
    EXPECT_EQ(frames, (std::vector<int64_t>{0, 1, 2, 31}));
    EXPECT_FALSE(h.IsRunning());
    // A finished routine has to leave the service as well, not just report that it has stopped.
    EXPECT_EQ(scene->GetModule<TweenService>().RunningRoutineCount(), 0);
}

TEST_F(RoutineTest, GameSecondsFollowTheTimeScaleWhileRealSecondsDoNot) {
    int game = 0, real = 0;
    Routine::Start(*owner, [&] {
        ++game;
        return Wait::Seconds(1);
    });
    Routine::Start(*owner, [&] {
        ++real;
        return Wait::RealSeconds(1);
    });
    scene->GetTime().timeScale = 0;
    Frames(120);
    // 120 frames are 2 real seconds. The game-time routine has only its first step, while the
    // real-time one has that plus two ticks.
    EXPECT_EQ(game, 1);
    EXPECT_EQ(real, 3);
    scene->GetTime().timeScale = 2;
    Frames(60);
    // One real second at double speed is two game seconds, so the game count rises by 2 and the
    // real count by 1.
    EXPECT_EQ(game, 3);
    EXPECT_EQ(real, 4);
}

TEST_F(RoutineTest, AWaitOfZeroGameSecondsLastsWhileTheTimeScaleIsZero) {
    int steps = 0;
    scene->GetTime().timeScale = 0;
    Routine::Start(*owner, [&] {
        ++steps;
        return steps < 3 ? Wait::Seconds(0) : Wait::Done();
    });
    Frames(30);
    // A zero wait needs game time to move on, not just a new frame, so a paused game holds it. The
    // single step is the one run by Start.
    EXPECT_EQ(steps, 1);
    scene->GetTime().timeScale = 1;
    Frames(3);
    EXPECT_EQ(steps, 3);
}

TEST_F(RoutineTest, AOneSecondTickDoesNotDriftWithFramesThatDoNotDivideIt) {
    int ticks = 0;
    Routine::Start(*owner, [&] {
        ++ticks;
        return Wait::RealSeconds(1);
    });
    Frames(30, 0.3f); // 9 seconds: the first tick at once, then one per second
    // Waits are chained from the time they were due: ticks at 0, 1, ... 9 make 10. Counting from
    // the frame that resumed would stretch each second to four frames, 1.2 s, and give only 8.
    EXPECT_EQ(ticks, 10);
}

TEST_F(RoutineTest, EndOfFrameResumesAfterTheLateUpdatesOfTheSameFrame) {
    std::vector<std::string> log;
    owner->log = &log;
    owner->update = [&] {
        // Limits the start to the update of frame 2, so the first step is logged before that
        // frame's late update.
        if (Frame() != 2) return;
        int n = 0;
        // n is copied into the step and kept there between calls, because the local variable is
        // gone when the update returns.
        Routine::Start(*owner, [&, n]() mutable -> Wait {
            log.push_back("step" + std::to_string(Frame()));
            return n++ < 2 ? Wait::EndOfFrame() : Wait::Done();
        });
    };
    Frames(4);
    // The first EndOfFrame resumes in the same frame, after late2. The second is returned at the
    // end of frame 2 already, so it waits for the end of frame 3.
    EXPECT_EQ(log, (std::vector<std::string>{"late1", "step2", "late2", "step2", "late3", "step3", "late4"}));
}

TEST_F(RoutineTest, UntilWaitsForItsConditionCheckedOncePerFrame) {
    bool open = false;
    int checks = 0;
    int64_t resumed = -1;
    int step = 0;
    Routine::Start(*owner, [&]() -> Wait {
        if (step++ == 1) {
            resumed = Frame();
            return Wait::Done();
        }
        return Wait::Until([&] {
            ++checks;
            return open;
        });
    });
    Frames(3);
    // The condition is not tested when the wait is returned but from the next frame on, so three
    // frames make three checks. The fourth check finds it true and resumes the routine in that
    // same frame.
    EXPECT_EQ(checks, 3);
    open = true;
    Frames(2);
    EXPECT_EQ(resumed, 4);
    EXPECT_EQ(checks, 4);
}

TEST_F(RoutineTest, SeveralRoutinesRunAtOnceAndEachStopsOnItsOwn) {
    int a = 0, b = 0;
    auto ha = Routine::Start(*owner, [&] {
        ++a;
        return Wait::NextFrame();
    });
    auto hb = Routine::Start(*owner, [&] {
        ++b;
        return Wait::NextFrame();
    });
    Frames(2);
    ha.Stop();
    Frames(2);
    // One step at the start plus two frames makes 3, and stopping freezes it there. The other
    // routine goes on to 1 + 4 = 5.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 5);
    EXPECT_FALSE(ha.IsRunning());
    EXPECT_TRUE(hb.IsRunning());

    // A routine may stop itself through its handle; the step after never runs.
    int self = 0;
    // Declared before Start because the step refers to it. The first step runs inside Start,
    // before the handle has been assigned, so the step can only stop itself from its second run
    // on.
    RoutineHandle me;
    me = Routine::Start(*owner, [&] {
        if (++self == 2) me.Stop();
        return Wait::NextFrame();
    });
    Frames(3);
    EXPECT_EQ(self, 2);
    EXPECT_FALSE(me.IsRunning());
}

struct StopCase {
    const char* name;
    // Receives the object and component made for the case, since the parent and the scene are
    // captured where needed.
    std::function<void(SceneObject&, Owner&, Testing::SceneTest&)> stop;
};

TEST_F(RoutineTest, RoutinesEndWhenTheirObjectIsDeactivatedOrTheComponentDisabledOrDestroyed) {
    auto& parent = scene->CreateObject("Parent");
    const StopCase cases[] = {
        {"object deactivated", [](SceneObject& o, Owner&, Testing::SceneTest&) { o.SetActive(false); }},
        {"parent deactivated", [&](SceneObject&, Owner&, Testing::SceneTest&) { parent.SetActive(false); }},
        {"component disabled", [](SceneObject&, Owner& c, Testing::SceneTest&) { c.SetEnabled(false); }},
        {"component destroyed", [&](SceneObject&, Owner& c, Testing::SceneTest&) { scene->Destroy(c); }},
        {"object destroyed", [&](SceneObject& o, Owner&, Testing::SceneTest&) { scene->Destroy(o); }},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The parent is shared by the cases and one of them switches it off. Without this, the
        // next routine could not start.
        parent.SetActive(true);
        auto& o = scene->CreateObject("Holder", &parent);
        auto& comp = o.AddComponent<Owner>();
        int steps = 0;
        auto h = Routine::Start(comp, [&] {
            ++steps;
            return Wait::NextFrame();
        });
        Frames(1);
        c.stop(o, comp, *this);
        Frames(3);
        // One step from Start and one from the single frame before the stop. The handle must still
        // answer after its component or object has been destroyed.
        EXPECT_EQ(steps, 2);
        EXPECT_FALSE(h.IsRunning());
    }
    // Coming back does not bring a stopped routine back.
    int steps = 0;
    Routine::Start(*owner, [&] {
        ++steps;
        return Wait::NextFrame();
    });
    object->SetActive(false);
    object->SetActive(true);
    Frames(3);
    // The object goes off and on with no frame between, so the routine must be ended by the
    // deactivation itself and not by a check in a later frame.
    EXPECT_EQ(steps, 1);
}

// Starts a routine in its created step, then switches its own object off before it is enabled
// (the way a feature switch turns a feature off): no disable step runs for it.
class SelfSwitchingOff : public Component {
public:
    // Must be set before OnCreate runs, because Start executes the step at once and the step
    // writes through this pointer.
    int* steps = nullptr;
    void OnCreate() override {
        Routine::Start(*this, [this] {
            ++*steps;
            return Wait::NextFrame();
        });
        GetObject().SetActive(false);
    }
};

TEST_F(RoutineTest, ARoutineOfAComponentSwitchedOffInItsCreatedStepStops) {
    int steps = 0;
    auto& holder = scene->CreateObject("Holder");
    // The inactive parent holds back the created step, which gives the test time to set the
    // counter pointer. Activating the holder then runs OnCreate.
    holder.SetActive(false);
    auto& feature = scene->CreateObject("Feature", &holder);
    feature.AddComponent<SelfSwitchingOff>().steps = &steps;
    holder.SetActive(true);
    Frames(3);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(scene->GetModule<TweenService>().RunningRoutineCount(), 0);
}

TEST_F(RoutineTest, ARoutineCannotStartOnAnInactiveObjectOrADisabledComponent) {
    LogCapture log;
    object->SetActive(false);
    int steps = 0;
    auto h = Routine::Start(*owner, [&] {
        ++steps;
        return Wait::NextFrame();
    });
    // A refused start does not run even the first step, and the returned handle reports not
    // running.
    EXPECT_EQ(steps, 0);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(log.Count(Log::Level::Warning, "Routine"), 1);
}

TEST_F(RoutineTest, StepsAndRepeatRunInOrderWithTheirWaits) {
    std::vector<std::string> log;
    auto mark = [&](const std::string& s) { log.push_back(s + "@" + std::to_string(Frame())); };
    // begin waits 3 frames, the passes run at 3, 4 and 5, and the last pass's own wait is honoured
    // before end at 6. A repeat of zero never calls its function, so its Exit does nothing and it
    // costs no frame.
    Routine::Start(*owner, Routine::Steps({
                               [&] {
                                   mark("begin");
                                   return Wait::Seconds(0.05f); // 3 frames
                               },
                               Routine::Repeat(3,
                                               [&](int i) {
                                                   mark("pass" + std::to_string(i));
                                                   return Wait::NextFrame();
                                               }),
                               Routine::Repeat(0, [&](int) { return Wait::Exit(); }),
                               [&] {
                                   mark("end");
                                   // Exit ends the whole list, so the entry after this one is not
                                   // reached.
                                   return Wait::Exit();
                               },
                               [&] {
                                   mark("never");
                                   return Wait::Done();
                               },
                           }));
    Frames(10);
    EXPECT_EQ(log, (std::vector<std::string>{"begin@0", "pass0@3", "pass1@4", "pass2@5", "end@6"}));
    EXPECT_EQ(scene->GetModule<TweenService>().RunningRoutineCount(), 0);
}

TEST_F(RoutineTest, AStepThatNeverWaitsIsStoppedWithAnError) {
    LogCapture log;
    int steps = 0;
    auto h = Routine::Start(*owner, [&] {
        ++steps;
        return Wait::None();
    });
    EXPECT_FALSE(h.IsRunning());
    // None continues at once, so this loops inside Start. The limit of 10000 steps turns an
    // endless loop into an error.
    EXPECT_EQ(steps, 10000);
    EXPECT_EQ(log.Count(Log::Level::Error, "without waiting"), 1);
}

} // namespace
