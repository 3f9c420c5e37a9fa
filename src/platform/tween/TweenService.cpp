// TweenService: the per-frame driver of tweens, delayed calls and routines, and the routine
// helpers. Lists are walked by index over the entries present when the phase began (work added
// by callbacks waits for the next frame) and compacted once at the end of the phase, so
// callbacks may kill, complete or create anything.
#include "platform/tween/TweenService.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace Engine {

namespace Detail {

struct RoutineState {
    Ref<Component> owner;
    RoutineStep step;
    Wait::Kind kind = Wait::Kind::NextFrame;
    double remaining = 0;
    std::function<bool()> condition;
    int64_t waitFrame = 0;
    bool waitFromEndPhase = false;
    // The time the last seconds wait overshot by, counted towards the next wait on that clock.
    double carry = 0;
    Wait::Kind carryKind = Wait::Kind::None;
    bool stopped = false;

    // A component whose destruction was asked, or that stopped being enabled on an active object
    // without its disable step (deactivated inside its own created step), runs no more steps.
    bool Running() const {
        Component* c = owner.Get();
        return !stopped && c && !c->IsDestroyRequested() && c->IsEnabled() &&
               c->GetObject().ActiveInHierarchy();
    }
};

} // namespace Detail

namespace {
// A routine that keeps going on at once this often within one resume is stuck in a loop.
constexpr int MaxStepsWithoutWait = 10000;
constexpr double WaitEpsilon = 1e-6;
} // namespace

TweenService::TweenService(Scene& scene) : _scene(scene) {}
TweenService::~TweenService() = default;

// ---------------------------------------------------------------- tweens

TweenHandle TweenService::Add(std::shared_ptr<Detail::TweenState> state) {
    if (!state) return TweenHandle();
    state->createdFrame = _scene.FrameCount();
    _tweens.push_back(state);
    return TweenHandle(state);
}

void TweenService::OnTimed() {
    AdvanceTweens();
    ResumeRoutines(false);
}

void TweenService::OnEndOfFrame() {
    _inEndOfFrame = true;
    ResumeRoutines(true);
    _inEndOfFrame = false;
}

void TweenService::AdvanceTweens() {
    const Time& time = _scene.GetTime();
    const int64_t frame = _scene.FrameCount();
    const size_t count = _tweens.size();
    for (size_t i = 0; i < count; ++i) {
        // The entry may move when callbacks add tweens, the state itself stays put.
        Detail::TweenState* s = _tweens[i].get();
        if (s->Done() || s->nested || s->paused || s->createdFrame >= frame) continue;
        // Game time stands still at time scale 0: nothing on it moves or ends, not even a
        // delayed call of 0 seconds.
        if (!s->realTime && time.timeScale == 0) continue;
        Detail::Advance(*s, s->realTime ? time.unscaledDeltaTime : time.deltaTime);
    }
    std::erase_if(_tweens,
                  [](const std::shared_ptr<Detail::TweenState>& s) { return s->Done() || s->nested; });
}

int TweenService::Kill(const Object& target, bool complete) {
    const LifetimeToken* token = target.Token().get();
    int killed = 0;
    const size_t count = _tweens.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<Detail::TweenState> s = _tweens[i];
        if (s->Done() || s->nested || s->target.get() != token) continue;
        ++killed;
        if (complete)
            Detail::CompleteTween(*s);
        else
            s->killed = true;
    }
    return killed;
}

int TweenService::KillAll(bool complete) {
    int killed = 0;
    const size_t count = _tweens.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<Detail::TweenState> s = _tweens[i];
        if (s->Done() || s->nested) continue;
        ++killed;
        if (complete)
            Detail::CompleteTween(*s);
        else
            s->killed = true;
    }
    return killed;
}

bool TweenService::IsTweening(const Object& target) const {
    const LifetimeToken* token = target.Token().get();
    return std::any_of(_tweens.begin(), _tweens.end(), [token](const std::shared_ptr<Detail::TweenState>& s) {
        return !s->Done() && !s->nested && s->target.get() == token;
    });
}

int TweenService::ActiveTweenCount() const {
    return static_cast<int>(std::count_if(_tweens.begin(), _tweens.end(), [](const auto& s) {
        return !s->Done() && !s->nested && !s->TargetGone();
    }));
}

// ---------------------------------------------------------------- routines

RoutineHandle TweenService::StartRoutine(Component& owner, RoutineStep step) {
    if (!step) {
        Log::Warning("Routine: started without a step; nothing runs");
        return RoutineHandle();
    }
    if (!owner.HasScene() || owner.IsDestroyRequested() || !owner.IsEnabled() ||
        !owner.GetObject().ActiveInHierarchy()) {
        std::string where = owner.HasScene() ? " on '" + owner.GetObject().Path() + "'" : "";
        Log::Warning("Routine: a disabled component or an inactive object" + where +
                     " cannot start a routine");
        return RoutineHandle();
    }
    auto routine = std::make_shared<Detail::RoutineState>();
    routine->owner = Ref<Component>(owner);
    routine->step = std::move(step);
    routine->waitFrame = _scene.FrameCount();
    routine->waitFromEndPhase = _inEndOfFrame;
    _routines.push_back(routine);
    Resume(*routine);
    return RoutineHandle(routine);
}

void TweenService::StopRoutines(const Component& owner) {
    for (auto& r : _routines)
        if (r->owner.RawObject() == &owner) r->stopped = true;
}

void TweenService::OnComponentDisabled(Component& component) {
    StopRoutines(component);
}

int TweenService::RunningRoutineCount() const {
    return static_cast<int>(
        std::count_if(_routines.begin(), _routines.end(), [](const auto& r) { return r->Running(); }));
}

void TweenService::SetWait(Detail::RoutineState& r, const Wait& wait) {
    r.kind = wait.GetKind();
    r.waitFrame = _scene.FrameCount();
    r.waitFromEndPhase = _inEndOfFrame;
    r.condition = nullptr;
    double carry = r.carryKind == r.kind ? r.carry : 0.0;
    r.carry = 0;
    r.carryKind = Wait::Kind::None;
    switch (r.kind) {
    case Wait::Kind::Seconds:
    case Wait::Kind::RealSeconds: {
        float seconds = wait.GetSeconds();
        // NaN and negative waits are over at once; an infinite one never is.
        r.remaining = (seconds > 0 ? static_cast<double>(seconds) : 0.0) - carry;
        break;
    }
    case Wait::Kind::Until:
        r.condition = wait.Condition();
        break;
    default:
        break;
    }
}

void TweenService::Resume(Detail::RoutineState& r) {
    for (int n = 0;; ++n) {
        if (!r.Running()) {
            r.stopped = true;
            return;
        }
        if (n == MaxStepsWithoutWait) {
            Log::Error("Routine: " + std::to_string(MaxStepsWithoutWait) + " steps without waiting on '" +
                       r.owner->GetObject().Path() + "'; stopped");
            r.stopped = true;
            return;
        }
        Wait wait = r.step();
        if (r.stopped) return;
        switch (wait.GetKind()) {
        case Wait::Kind::None:
            continue;
        case Wait::Kind::Done:
        case Wait::Kind::Exit:
            r.stopped = true;
            return;
        default:
            SetWait(r, wait);
            return;
        }
    }
}

void TweenService::ResumeRoutines(bool endOfFrame) {
    const Time& time = _scene.GetTime();
    const int64_t frame = _scene.FrameCount();
    const size_t count = _routines.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<Detail::RoutineState> keep = _routines[i];
        Detail::RoutineState& r = *keep;
        if (!r.Running()) {
            r.stopped = true;
            continue;
        }
        if (endOfFrame) {
            if (r.kind != Wait::Kind::EndOfFrame) continue;
            if (r.waitFrame == frame && r.waitFromEndPhase) continue; // asked during this very phase
            Resume(r);
            continue;
        }
        if (r.kind == Wait::Kind::EndOfFrame || r.waitFrame >= frame) continue;
        switch (r.kind) {
        case Wait::Kind::NextFrame:
            Resume(r);
            break;
        case Wait::Kind::Seconds:
        case Wait::Kind::RealSeconds:
            if (r.kind == Wait::Kind::Seconds && time.timeScale == 0) break; // game time stands still
            r.remaining -= r.kind == Wait::Kind::Seconds ? time.deltaTime : time.unscaledDeltaTime;
            if (r.remaining <= WaitEpsilon) {
                r.carry = std::max(0.0, -r.remaining);
                r.carryKind = r.kind;
                Resume(r);
            }
            break;
        case Wait::Kind::Until:
            if (!r.condition || r.condition()) {
                if (r.stopped) break;
                Resume(r);
            }
            break;
        default:
            break;
        }
    }
    std::erase_if(_routines, [](const std::shared_ptr<Detail::RoutineState>& r) { return !r->Running(); });
}

// ---------------------------------------------------------------- handles and helpers

bool RoutineHandle::IsRunning() const {
    auto r = _state.lock();
    return r && r->Running();
}

void RoutineHandle::Stop() {
    if (auto r = _state.lock()) r->stopped = true;
}

RoutineHandle Routine::Start(Component& owner, RoutineStep step) {
    if (!owner.HasScene()) {
        Log::Warning("Routine: the component is not in a scene; nothing runs");
        return RoutineHandle();
    }
    return owner.GetScene().GetModule<TweenService>().StartRoutine(owner, std::move(step));
}

void Routine::StopAll(Component& owner) {
    if (!owner.HasScene()) return;
    if (TweenService* service = owner.GetScene().FindModule<TweenService>()) service->StopRoutines(owner);
}

RoutineStep Routine::Steps(std::vector<RoutineStep> steps) {
    return [steps = std::move(steps), index = size_t{0}]() mutable -> Wait {
        while (index < steps.size()) {
            Wait wait = steps[index] ? steps[index]() : Wait::Done();
            switch (wait.GetKind()) {
            case Wait::Kind::Exit:
                index = steps.size();
                return wait;
            case Wait::Kind::Done:
                ++index;
                continue;
            default:
                if (!wait.RepeatsStep()) ++index;
                return wait;
            }
        }
        return Wait::Done();
    };
}

RoutineStep Routine::Repeat(int count, std::function<Wait(int index)> body) {
    return [count, body = std::move(body), i = 0]() mutable -> Wait {
        if (i >= count || !body) {
            i = 0;
            return Wait::Done();
        }
        Wait wait = body(i++);
        if (wait.GetKind() == Wait::Kind::Done) {
            i = 0;
            return wait;
        }
        if (wait.GetKind() == Wait::Kind::Exit) return wait;
        return wait.Again();
    };
}

} // namespace Engine
