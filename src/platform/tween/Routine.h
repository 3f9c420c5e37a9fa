// Routine: timed work owned by a component, written as a step function. A routine is a callable
// that does one step of work and returns what to wait for before the next step:
//
//   int i = count;
//   Routine::Start(*this, [this, i]() mutable -> Wait {
//       if (i-- == 0) return Wait::Done();
//       Punch(i);
//       return Wait::Seconds(0.05f);
//   });
//
// or a list of steps run in order (Routine::Steps), each returning the wait before the next.
//
// Rules:
// - Start runs the first step at once; the wait it returns begins counting in the next frame
//   (Wait::Seconds(0) and Wait::NextFrame() resume in the next frame's timed phase).
// - Waits on game time follow the time scale; real-time waits do not. The time a wait overshoots
//   by (frames are whole) counts towards the next wait on the same clock, so a one-second tick
//   does not drift.
// - Wait::EndOfFrame() resumes after the late updates of the frame it was asked in.
// - A routine ends when it returns Wait::Done() or Wait::Exit(), when it is stopped through its handle, and
// when
//   its component is disabled or destroyed or its object is deactivated.
// - A component can run several routines at once; each Start returns a handle of its own.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class Component;

namespace Detail {
struct RoutineState;
}

// What a routine step waits for before the next one.
class Wait {
public:
    enum class Kind { None, NextFrame, EndOfFrame, Seconds, RealSeconds, Until, Done, Exit };

    // Go on at once, in the same frame.
    static Wait None() { return Wait(Kind::None); }
    static Wait NextFrame() { return Wait(Kind::NextFrame); }
    static Wait EndOfFrame() { return Wait(Kind::EndOfFrame); }
    // Seconds of game time (stopped while the time scale is 0).
    static Wait Seconds(float seconds) { return Wait(Kind::Seconds, seconds); }
    // Seconds of real time, whatever the time scale.
    static Wait RealSeconds(float seconds) { return Wait(Kind::RealSeconds, seconds); }
    // Checked once per frame from the next frame on, in the timed phase.
    static Wait Until(std::function<bool()> condition) {
        Wait w(Kind::Until);
        w._condition = std::move(condition);
        return w;
    }
    static Wait While(std::function<bool()> condition) {
        if (!condition) return Until({});
        return Until([c = std::move(condition)] { return !c(); });
    }
    // This step function is finished: a plain routine ends; in Routine::Steps the next step runs
    // at once; in Routine::Repeat the repeat ends early (like a break).
    static Wait Done() { return Wait(Kind::Done); }
    // Ends the whole routine, also from inside Routine::Steps or Routine::Repeat.
    static Wait Exit() { return Wait(Kind::Exit); }

    // In Routine::Steps: run the same step again after this wait instead of moving on.
    Wait Again() const {
        Wait w = *this;
        w._again = true;
        return w;
    }

    Kind GetKind() const { return _kind; }
    float GetSeconds() const { return _seconds; }
    const std::function<bool()>& Condition() const { return _condition; }
    bool RepeatsStep() const { return _again; }

private:
    explicit Wait(Kind kind, float seconds = 0) : _kind(kind), _seconds(seconds) {}
    Kind _kind;
    float _seconds;
    bool _again = false;
    std::function<bool()> _condition;
};

using RoutineStep = std::function<Wait()>;

class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(const std::shared_ptr<Detail::RoutineState>& state) : _state(state) {}

    bool IsRunning() const;
    // Ends the routine; its next step never runs. Safe from inside the routine itself.
    void Stop();
    void Reset() { _state.reset(); }

private:
    std::weak_ptr<Detail::RoutineState> _state;
};

class Routine {
public:
    // Starts a routine owned by `owner`, which must be enabled on an active object (otherwise
    // nothing runs and the handle is empty). The first step runs inside this call.
    static RoutineHandle Start(Component& owner, RoutineStep step);
    // Stops every routine of `owner`.
    static void StopAll(Component& owner);

    // Steps run in order; each returns the wait before the next. A wait marked Again() runs the
    // same step once more after it; Wait::Done() moves on at once; Wait::Exit() ends everything.
    static RoutineStep Steps(std::vector<RoutineStep> steps);
    // Runs `body(i)` for i = 0 .. count-1, waiting what the body returns after each pass, then
    // is done. A Done() from the body ends the repeat early. Works alone or inside Steps.
    static RoutineStep Repeat(int count, std::function<Wait(int index)> body);
};

} // namespace Engine
