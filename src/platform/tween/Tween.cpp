// Tween: playing one tween or sequence to a position in its own time, the handle operations and
// the transform shortcuts.
//
// Time model: a tween's `position` runs from 0 (creation) through its delay and its loops to the
// total. Playing to a position is stateless for plain tweens (the value is a function of the
// position once the start value is read). A sequence moves a play head along its timeline and
// brings every entry the head passes to the matching position of its own, in order of start
// time, so an entry that starts where another ends reads the value the first one left.
#include "platform/tween/Tween.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/tween/TweenService.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace Detail {

namespace {

// Advance and CompleteTween play a tween through Goto, which reads the start value on first entry
// and passes on to GotoTweener for a single driver or GotoSequence for a timeline. GotoSequence
// splits a jump into moves within single passes, and MoveTimeline calls Goto again for the nested
// tweens. A false result travels up this chain when a target is gone; a tween killed by a callback
// returns true with its killed flag set. Handles hold weak references and do nothing once the
// state is gone. The second half builds the drivers and registers their tweens with the scene's
// TweenService.
constexpr double Epsilon = 1e-9;

// Runs a callback held in a slot that the callback itself may replace or clear.
void Invoke(std::function<void()>& slot) {
    if (!slot) return;
    // The slot is emptied before the call, so a callback that stores a new one does not destroy
    // the function being run, and a nested Invoke of the same slot finds nothing to call.
    std::function<void()> callback = std::move(slot);
    slot = nullptr;
    callback();
    // A replacement stored during the call is kept; with none stored, the old callback goes back
    // so that onUpdate can fire again at the next step.
    if (!slot) slot = std::move(callback);
}

// Declared early because the recursion is mutual: MoveTimeline plays nested tweens through Goto,
// and Goto reaches MoveTimeline for a sequence.
bool Goto(TweenState& s, double position, bool fire);

bool IsForwardPass(const TweenState& s, int64_t pass) {
    // Passes count from 0, so a yoyo runs forward on 0, 2, 4 and backward on 1, 3, 5. Restarting
    // loops run forward on every pass.
    return !s.yoyo || pass % 2 == 0;
}

// Pass index and time within it for a time after the delay. The exact end of a pass reads as
// that pass's end, not as the next pass's start.
void Split(const TweenState& s, double local, int64_t& pass, double& within) {
    // The duration must be above 0 here; both callers handle a zero duration themselves. With
    // duration 2 and 3 loops, local 5 gives pass 2 and within 1, while local 2 gives pass 0 and
    // within 2.
    double d = s.duration;
    // Capped so that a tiny duration over a long time cannot overflow the pass count.
    pass = static_cast<int64_t>(std::min(std::floor(local / d), 1e15));
    within = local - static_cast<double>(pass) * d;
    // At or past the last loop the result stays at the end of that loop: duration 2, 3 loops and
    // local 6 would be pass 3, and become pass 2 with within 2. Endless loops (-1) skip this.
    if (s.loops > 0 && pass >= s.loops) {
        pass = s.loops - 1;
        within = d;
    } else if (within < Epsilon && pass > 0) {
        // Landing on a boundary shows the finished pass's end value for that frame; read as the
        // next pass, a restarting tween would jump to its start value without ever showing its
        // end.
        pass -= 1;
        within = d;
    }
    within = std::clamp(within, 0.0, d);
}

bool GotoTweener(TweenState& s, double position) {
    // A position still inside the delay counts as local time 0.
    double local = std::max(0.0, position - s.delay);
    int64_t pass = 0;
    // Stays 1 for a zero duration, which has no time to divide and goes straight to its end.
    double fraction = 1;
    if (s.duration > 0) {
        double within = 0;
        Split(s, local, pass, within);
        fraction = within / s.duration;
    } else {
        // The last pass decides where an instant yoyo ends: with 2 loops it is pass 1, a backward
        // one, so the tween finishes on its start value.
        pass = s.loops > 0 ? s.loops - 1 : 0;
    }
    float t = static_cast<float>(IsForwardPass(s, pass) ? fraction : 1.0 - fraction);
    // A tween without a driver, such as a delayed call, only runs its callbacks.
    if (s.driver) {
        float eased = s.EaseValue(t);
        // Custom functions and curves can return NaN or infinity; the plain fraction replaces
        // these so that they never reach the target's transform.
        if (!std::isfinite(eased)) eased = t;
        // The driver gets the uneased fraction as well, because JumpDriver times its arcs by it.
        if (!s.driver->Apply(eased, t)) return false;
    }
    Invoke(s.onUpdate);
    return true;
}

// Moves the sequence's play head from h0 to h1 within one pass. Callbacks and completions of
// entries run only when `fire` is set and the head moves forward.
bool MoveTimeline(TweenState& s, double h0, double h1, bool fire) {
    // An unmoved head counts as forward, so a move from 0 to 0 still fires the callbacks at time 0
    // and starts the entries placed there.
    if (h1 >= h0) {
        for (size_t i = 0; i < s.items.size(); ++i) {
            SequenceItem& item = s.items[i];
            if (item.start > h1 + Epsilon) break; // sorted by start
            if (!item.tween) {
                // The fired flag limits a callback to once per pass, however many frames the head
                // spends beyond it.
                if (fire && !item.fired) {
                    item.fired = true;
                    Invoke(item.callback);
                    // True means only that no target was lost; callers check the killed flag
                    // themselves after each move.
                    if (s.killed) return true;
                }
                continue;
            }
            // The head's time turned into the entry's own time. A long frame that jumps past the
            // entry still lands exactly on its end.
            double target = std::clamp(h1 - item.start, 0.0, item.length);
            // A negative position marks an entry that has not been played yet, so it is started
            // even when its target is 0. One already played is skipped unless it has to move on.
            if (item.position >= 0 && target <= item.position) continue;
            // Taken before the move, so that completion fires only on the step that crosses the
            // end. An unplayed entry of length 0 counts as before its end and completes too.
            bool wasBeforeEnd = item.position < item.length - Epsilon;
            // This copy keeps the child alive while its callbacks run. The item reference stays
            // valid because a locked sequence accepts no more entries.
            std::shared_ptr<TweenState> child = item.tween;
            // A killed child returns true from Goto without doing anything, so the rest of the
            // timeline plays on past it.
            if (!Goto(*child, target, fire)) return false;
            item.position = target;
            if (s.killed) return true;
            if (fire && wasBeforeEnd && target >= item.length - Epsilon && !child->killed) {
                Invoke(child->onComplete);
                if (s.killed) return true;
            }
        }
    } else {
        // Undone from the last entry to the first. If A moves x from 0 to 1 and B then moves it
        // from 1 to 2, rewinding B first and A second leaves x at 0; the other order would leave
        // it at 1.
        for (size_t i = s.items.size(); i-- > 0;) {
            SequenceItem& item = s.items[i];
            // Callbacks have nothing to undo, and neither has an entry that was never played.
            if (!item.tween || item.position < 0) continue;
            double target = std::clamp(h1 - item.start, 0.0, item.length);
            if (target >= item.position) continue;
            std::shared_ptr<TweenState> child = item.tween;
            // Rewinding keeps the child's started flag, so its start value is not read again on
            // the next pass.
            if (!Goto(*child, target, false)) return false;
            item.position = target;
            if (s.killed) return true;
        }
    }
    return true;
}

void ResetCallbacks(TweenState& s) {
    for (SequenceItem& item : s.items)
        item.fired = false;
}

bool GotoSequence(TweenState& s, double previous, double position, bool fire) {
    // Sorted once, at the first play, because Insert accepts times in any order and MoveTimeline
    // stops at the first entry beyond the head. The lock then makes the sequence refuse new
    // entries. The stable sort keeps entries with equal starts in the order they were added.
    if (!s.locked) {
        s.locked = true;
        std::stable_sort(s.items.begin(), s.items.end(),
                         [](const SequenceItem& a, const SequenceItem& b) { return a.start < b.start; });
    }
    const double d = s.duration;
    // Handled apart because Split divides by the duration.
    if (d <= 0) {
        // Only callbacks at time 0 (or nothing): one pass, whatever the loops.
        if (!MoveTimeline(s, 0, 0, fire)) return false;
        Invoke(s.onUpdate);
        return true;
    }
    double oldLocal = std::max(0.0, previous - s.delay);
    double newLocal = std::max(0.0, position - s.delay);
    int64_t p0 = 0, p1 = 0;
    double w0 = 0, w1 = 0;
    Split(s, oldLocal, p0, w0);
    Split(s, newLocal, p1, w1);
    // Turns time within a pass into a place on the timeline. In a backward pass of duration 3,
    // within 1 puts the head at 2.
    auto head = [&](int64_t pass, double within) { return IsForwardPass(s, pass) ? within : d - within; };
    if (newLocal >= oldLocal) {
        // Each pass in between is played out, so a long frame skips no callback. With duration 1,
        // going from 0.5 to 2.2 finishes pass 0, plays all of pass 1 and then 0.2 of pass 2.
        while (p0 < p1) {
            if (!MoveTimeline(s, head(p0, w0), IsForwardPass(s, p0) ? d : 0, fire)) return false;
            if (s.killed) return true;
            ++p0;
            // Time 0 in the new pass; head() reads it as the start of the timeline going forward
            // and as its end going backward.
            w0 = 0;
            if (!s.yoyo) {
                // A restart plays the timeline again from its start values.
                if (!MoveTimeline(s, d, 0, false)) return false;
                ResetCallbacks(s);
            } else if (IsForwardPass(s, p0)) {
                // Callbacks fire only while the head moves forward, so a yoyo arms them again only
                // when it turns forward.
                ResetCallbacks(s);
            }
            if (s.killed) return true;
        }
        if (!MoveTimeline(s, head(p0, w0), head(p1, w1), fire)) return false;
    } else {
        // Played backwards: only a sequence nested in a yoyo does this. No callbacks.
        while (p0 > p1) {
            if (!MoveTimeline(s, head(p0, w0), IsForwardPass(s, p0) ? 0 : d, false)) return false;
            --p0;
            w0 = d;
            // Going back over a restart means entering the previous pass at its end, so the
            // timeline is first played to the end without callbacks. A yoyo is already there.
            if (!s.yoyo && !MoveTimeline(s, 0, d, false)) return false;
            if (s.killed) return true;
        }
        if (!MoveTimeline(s, head(p0, w0), head(p1, w1), false)) return false;
    }
    if (s.killed) return true;
    Invoke(s.onUpdate);
    return true;
}

// Plays `s` to `position` (seconds since creation). False: drop the tween, its target is gone.
bool Goto(TweenState& s, double position, bool fire) {
    // Killed is not the same as a lost target: the result stays true so that a parent sequence
    // carries on.
    if (s.killed) return true;
    if (s.TargetGone()) return false;
    position = std::clamp(position, 0.0, s.TotalDuration());
    double previous = s.position;
    s.position = position;
    if (!s.started) {
        // Still waiting. The new position is already stored, so the waiting time adds up from
        // frame to frame.
        if (position + Epsilon < s.delay) return true;
        s.started = true;
        // SetDelay may shorten a delay that is already running. With 0.8 seconds waited and the
        // delay cut to 0.5, the first move still begins at local time 0 and passes over nothing.
        previous = std::min(previous, s.delay);
        // The start value is read here and not at creation, so a delayed or nested tween begins
        // from whatever the target holds when its turn comes.
        if (s.driver && !s.driver->Start(s.relative)) return false;
        Invoke(s.onStart);
        // onStart may have killed the tween or destroyed its target, so both are checked before
        // anything is written.
        if (s.killed) return true;
        if (s.TargetGone()) return false;
    }
    if (s.kind == TweenState::Kind::Sequence) return GotoSequence(s, previous, position, fire);
    return GotoTweener(s, position);
}

} // namespace

// Steps the tween by dt. False means that the target is gone; a tween killed by its own callback
// still returns true, with the killed flag set.
bool Advance(TweenState& s, double dt) {
    // While busy is set, CompleteTween only leaves a request, so a callback cannot start a second
    // Goto inside the one under way.
    s.busy = true;
    bool alive = Goto(s, s.position + dt, true);
    s.busy = false;
    if (!alive) {
        // Marked killed so that handles to it stop reporting it as active.
        s.killed = true;
        return false;
    }
    if (s.killed) return true;
    // A callback asked for completion during the step; it is carried out now that Goto has
    // returned.
    if (s.pendingComplete) {
        s.pendingComplete = false;
        CompleteTween(s);
        return true;
    }
    if (s.position >= s.TotalDuration() - Epsilon) {
        // Set before the callback runs, so onComplete sees the tween as done and a Kill or
        // Complete from inside it does nothing.
        s.finished = true;
        Invoke(s.onComplete);
    }
    return true;
}

void CompleteTween(TweenState& s) {
    // A nested tween's position belongs to its sequence, so it cannot be completed alone.
    if (s.Done() || s.nested) return;
    if (s.busy) {
        s.pendingComplete = true;
        return;
    }
    double end = s.TotalDuration();
    if (!std::isfinite(end)) {
        // Endless loops: the end of the pass under way.
        double local = std::max(0.0, s.position - s.delay);
        // With delay 1, duration 2 and position 4, local time is 3, one pass is finished, and the
        // end is 1 + 2 * 2 = 5. The epsilon makes a position on a boundary count as a finished
        // pass despite rounding, so the end is then that of the next pass.
        end = s.delay + (std::floor(local / s.duration + Epsilon) + 1) * s.duration;
    }
    s.busy = true;
    bool alive = Goto(s, end, true);
    s.busy = false;
    s.pendingComplete = false;
    if (!alive) {
        s.killed = true;
        return;
    }
    // A callback may have killed the tween on the way to the end, and then onComplete must not
    // run.
    if (s.Done()) return;
    s.finished = true;
    Invoke(s.onComplete);
}

// Finds the object whose scene should be searched for the target's tweens. Other kinds of target
// give null, and the callers then use the current scene.
const SceneObject* SceneHint(const Object& target) {
    if (auto* object = dynamic_cast<const SceneObject*>(&target)) return object;
    if (auto* component = dynamic_cast<const Component*>(&target))
        if (component->HasScene()) return &component->GetObject();
    return nullptr;
}

} // namespace Detail

float Detail::TweenState::EaseValue(float t) const {
    // A custom function outranks a curve, and a curve outranks the named ease. The SetEase
    // overloads clear whatever would outrank their own choice.
    if (easeFunction) return easeFunction(t);
    if (curve) return curve->EvaluateNormalized(t);
    return Ease::Evaluate(ease, t);
}

// ---------------------------------------------------------------- handles

bool TweenHandle::IsActive() const {
    auto s = _state.lock();
    return s && !s->Done();
}

bool TweenHandle::IsPlaying() const {
    auto s = _state.lock();
    return s && !s->Done() && !s->paused;
}

void TweenHandle::Kill(bool complete) {
    auto s = _state.lock();
    if (!s || s->Done()) return;
    // A nested tween is only killed, even when completion was asked for, and its sequence plays on
    // without it. Otherwise the tween is played to its end first, or marked for that when it is in
    // the middle of a step.
    if (complete && !s->nested)
        Detail::CompleteTween(*s);
    else
        s->killed = true;
}

void TweenHandle::Complete() {
    if (auto s = _state.lock()) Detail::CompleteTween(*s);
}

void TweenHandle::Pause() {
    if (auto s = _state.lock()) s->paused = true;
}

void TweenHandle::Resume() {
    if (auto s = _state.lock()) s->paused = false;
}

float TweenHandle::Duration(bool includeLoops) const {
    auto s = _state.lock();
    if (!s) return 0;
    if (!includeLoops) return static_cast<float>(s->duration);
    // The total includes the delay, which is taken off so that both forms measure playing time
    // only.
    return static_cast<float>(s->TotalDuration() - s->delay);
}

float TweenHandle::Elapsed() const {
    auto s = _state.lock();
    return s ? static_cast<float>(std::max(0.0, s->position - s->delay)) : 0.0f;
}

int TweenHandle::CompletedLoops() const {
    auto s = _state.lock();
    if (!s || !s->started) return 0;
    // Without a duration there are no passes to count by time: it is none before the finish and
    // all the loops after it.
    if (s->duration <= 0) return s->finished ? std::max(1, s->loops) : 0;
    // The small addend guards against rounding: 0.3 / 0.1 comes out just under 3 in double
    // precision and would count as 2 passes.
    double passes = std::floor(std::max(0.0, s->position - s->delay) / s->duration + 1e-9);
    if (s->loops > 0) passes = std::min(passes, static_cast<double>(s->loops));
    // Capped below the largest int, since the cast is undefined for values beyond it and an
    // endless tween can reach very high counts.
    return static_cast<int>(std::min(passes, 2.0e9));
}

TweenHandle& TweenHandle::SetEase(Ease::Type ease) {
    if (auto s = _state.lock()) {
        s->ease = ease;
        // Both must be cleared, or EaseValue would go on preferring them to the named ease.
        s->curve.reset();
        s->easeFunction = nullptr;
    }
    return *this;
}

TweenHandle& TweenHandle::SetEase(const AnimationCurve& curve) {
    if (auto s = _state.lock()) {
        // The handle's tween keeps a copy, so later edits to the caller's curve do not change it.
        s->curve = std::make_shared<const AnimationCurve>(curve);
        s->easeFunction = nullptr;
    }
    return *this;
}

TweenHandle& TweenHandle::SetEase(std::function<float(float)> ease) {
    if (auto s = _state.lock()) s->easeFunction = std::move(ease);
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    auto s = _state.lock();
    // Once started, positions have been measured from the old delay, so changing it would shift
    // the tween in time.
    if (!s || s->nested || s->started) return *this; // a sequence has placed it already
    s->delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, Tween::LoopType type) {
    auto s = _state.lock();
    // The sequence fixed this entry's length when it was added, and new loops would no longer
    // match it.
    if (!s || s->nested) return *this;
    // Any negative count means endless and is stored as -1; 0 becomes a single pass.
    s->loops = loops < 0 ? -1 : std::max(1, loops);
    s->yoyo = type == Tween::LoopType::Yoyo;
    return *this;
}

TweenHandle& TweenHandle::SetRealTime(bool realTime) {
    if (auto s = _state.lock()) s->realTime = realTime;
    return *this;
}

TweenHandle& TweenHandle::SetRelative(bool relative) {
    // Takes effect only before the tween starts, because the driver works out its end value at
    // that moment.
    if (auto s = _state.lock()) s->relative = relative;
    return *this;
}

TweenHandle& TweenHandle::SetTarget(const Object& target) {
    if (auto s = _state.lock()) {
        s->target = target.Token();
        s->hasTarget = true;
    }
    return *this;
}

TweenHandle& TweenHandle::OnStart(std::function<void()> callback) {
    if (auto s = _state.lock()) s->onStart = std::move(callback);
    return *this;
}

TweenHandle& TweenHandle::OnUpdate(std::function<void()> callback) {
    if (auto s = _state.lock()) s->onUpdate = std::move(callback);
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (auto s = _state.lock()) s->onComplete = std::move(callback);
    return *this;
}

// ---------------------------------------------------------------- sequences

bool TweenSequence::Add(double start, const TweenHandle& tween, bool join) {
    auto s = _state.lock();
    if (!s || s->Done()) return false;
    if (s->locked) {
        Log::Warning("Tween sequence: entries are added before it starts playing; ignored");
        return false;
    }
    auto child = tween.State();
    if (!child) return false; // a tween that could not be made was reported already
    // The first test stops a sequence from containing itself. The others turn away a tween that
    // has another parent or has already moved, since the parent must control its position from 0.
    if (child == s || child->nested || child->started || child->position > 0 || child->Done()) {
        Log::Warning("Tween sequence: a tween joins a sequence only once, before it has played; ignored");
        return false;
    }
    if (child->loops < 0) {
        Log::Warning("Tween sequence: a nested tween cannot loop forever; it plays one loop");
        child->loops = 1;
    }
    // Starts together with the tween added last. After appending A (1 second) and B (2 seconds),
    // joining C (3 seconds) puts B and C both at 1 and makes the sequence 4 seconds long.
    if (join) start = s->lastTweenStart;
    // From here on the child's handle refuses changes to its delay and loops, which keeps the
    // length below valid.
    child->nested = true;
    Detail::SequenceItem item;
    item.start = std::max(0.0, start);
    // Includes the child's own delay and loops, so these must be set before it is added.
    item.length = child->TotalDuration();
    item.tween = child;
    s->lastTweenStart = item.start;
    // An entry that ends inside the present length overlaps the others and does not lengthen the
    // sequence.
    s->duration = std::max(s->duration, item.start + item.length);
    s->items.push_back(std::move(item));
    return true;
}

TweenSequence& TweenSequence::Append(const TweenHandle& tween) {
    // The present end includes intervals and callbacks, so the tween starts after those too.
    if (auto s = _state.lock()) Add(s->duration, tween, false);
    return *this;
}

TweenSequence& TweenSequence::Join(const TweenHandle& tween) {
    // The start passed here is unused; Add takes the last tween's start instead.
    Add(0, tween, true);
    return *this;
}

TweenSequence& TweenSequence::Insert(float time, const TweenHandle& tween) {
    Add(std::isfinite(time) ? time : 0.0, tween, false);
    return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
    auto s = _state.lock();
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!s || s->Done() || s->locked || !(seconds > 0)) return *this;
    // An interval is not an entry: it only moves the end, and the next Append starts that much
    // later.
    if (std::isfinite(seconds)) s->duration += seconds;
    return *this;
}

TweenSequence& TweenSequence::AppendCallback(std::function<void()> callback) {
    if (auto s = _state.lock()) InsertCallback(static_cast<float>(s->duration), std::move(callback));
    return *this;
}

TweenSequence& TweenSequence::InsertCallback(float time, std::function<void()> callback) {
    auto s = _state.lock();
    if (!s || s->Done()) return *this;
    if (s->locked) {
        Log::Warning("Tween sequence: entries are added before it starts playing; ignored");
        return *this;
    }
    Detail::SequenceItem item;
    item.start = std::isfinite(time) && time > 0 ? time : 0.0;
    item.callback = std::move(callback);
    // A callback past the end lengthens the sequence up to its time. The last tween's start is
    // left alone, so a Join after a callback still lines up with the last tween.
    s->duration = std::max(s->duration, item.start);
    s->items.push_back(std::move(item));
    return *this;
}

// ---------------------------------------------------------------- transform drivers

namespace {

enum class Property { Position, LocalPosition, LocalScale };

Vec3 Read(const SceneObject& o, Property p) {
    switch (p) {
    case Property::Position:
        return o.Position();
    case Property::LocalPosition:
        return o.LocalPosition();
    case Property::LocalScale:
        return o.LocalScale();
    }
    return Vec3(0);
}

void Write(SceneObject& o, Property p, Vec3 v) {
    switch (p) {
    case Property::Position:
        o.SetPosition(v);
        break;
    case Property::LocalPosition:
        o.SetLocalPosition(v);
        break;
    case Property::LocalScale:
        o.SetLocalScale(v);
        break;
    }
}

// A position or scale, all axes or one (the others keep what they are at each update, so
// tweens of different axes can run together).
class VectorDriver final : public Detail::TweenDriver {
public:
    // An axis of -1 drives the whole vector; 0, 1 or 2 drives x, y or z alone.
    VectorDriver(SceneObject& o, Property p, int axis, Vec3 end)
        : _object(o), _property(p), _axis(axis), _end(end) {}
    bool Start(bool relative) override {
        SceneObject* o = _object.Get();
        // An object that is gone makes the driver return false, which Goto passes up so that the
        // tween is dropped.
        if (!o) return false;
        _start = Read(*o, _property);
        // The requested end stays as given, and the real end is worked out from the value read
        // just now. Start 3 with end 2 goes to 5 when relative and to 2 otherwise.
        _to = relative ? _start + _end : _end;
        return true;
    }
    bool Apply(float eased, float) override {
        SceneObject* o = _object.Get();
        if (!o) return false;
        if (_axis < 0) {
            // The eased fraction is not clamped, so back and elastic eases carry the value past
            // its end and return.
            Write(*o, _property, _start + (_to - _start) * eased);
        } else {
            Vec3 v = Read(*o, _property);
            v[_axis] = _start[_axis] + (_to[_axis] - _start[_axis]) * eased;
            Write(*o, _property, v);
        }
        return true;
    }

private:
    Ref<SceneObject> _object;
    Property _property;
    int _axis;
    Vec3 _end;
    Vec3 _start{0};
    Vec3 _to{0};
};

class RotationDriver final : public Detail::TweenDriver {
public:
    RotationDriver(SceneObject& o, bool local, Quat end) : _object(o), _local(local), _end(end) {}
    bool Start(bool relative) override {
        SceneObject* o = _object.Get();
        if (!o) return false;
        _start = _local ? o->LocalRotation() : o->Rotation();
        // Multiplying on the right applies the extra turn about the object's own axes.
        _to = relative ? _start * _end : _end;
        return true;
    }
    bool Apply(float eased, float) override {
        SceneObject* o = _object.Get();
        if (!o) return false;
        // Slerp takes the shorter way round, so this driver never turns more than half a circle
        // between its ends. Normalizing removes the drift that rounding adds.
        Quat q = glm::normalize(glm::slerp(_start, _to, eased));
        _local ? o->SetLocalRotation(q) : o->SetRotation(q);
        return true;
    }

private:
    Ref<SceneObject> _object;
    bool _local;
    Quat _end;
    Quat _start{1, 0, 0, 0};
    Quat _to{1, 0, 0, 0};
};

// Euler angles interpolated as numbers: turns of more than half a circle, or several circles.
class EulerDriver final : public Detail::TweenDriver {
public:
    EulerDriver(SceneObject& o, bool local, Vec3 end) : _object(o), _local(local), _end(end) {}
    bool Start(bool relative) override {
        SceneObject* o = _object.Get();
        if (!o) return false;
        Vec3 e = _local ? o->LocalEulerAngles() : o->EulerAngles();
        _start = Vec3(WrapAngle(e.x), WrapAngle(e.y), WrapAngle(e.z));
        // The end is not wrapped: from 0 to 720 the angle passes 360 at half way, which gives two
        // full turns.
        _to = relative ? _start + _end : _end;
        return true;
    }
    bool Apply(float eased, float) override {
        SceneObject* o = _object.Get();
        if (!o) return false;
        Quat q = EulerToQuat(_start + (_to - _start) * eased);
        _local ? o->SetLocalRotation(q) : o->SetRotation(q);
        return true;
    }

private:
    Ref<SceneObject> _object;
    bool _local;
    Vec3 _end;
    Vec3 _start{0};
    Vec3 _to{0};
};

// An offset curve through fixed points, equal time per segment, added to the start value.
class OffsetPathDriver final : public Detail::TweenDriver {
public:
    enum class Target { LocalScale, LocalPosition, LocalRotation };
    OffsetPathDriver(SceneObject& o, Target t, std::vector<Vec3> points, bool smooth)
        : _object(o), _target(t), _points(std::move(points)), _smooth(smooth) {}
    // The relative flag is ignored because the points are offsets from the start value in any
    // case.
    bool Start(bool) override {
        SceneObject* o = _object.Get();
        if (!o) return false;
        if (_target == Target::LocalScale) _start = o->LocalScale();
        if (_target == Target::LocalPosition) _start = o->LocalPosition();
        _startRotation = o->LocalRotation();
        return true;
    }
    bool Apply(float eased, float) override {
        SceneObject* o = _object.Get();
        if (!o) return false;
        Vec3 offset = Sample(eased);
        switch (_target) {
        case Target::LocalScale:
            o->SetLocalScale(_start + offset);
            break;
        case Target::LocalPosition:
            o->SetLocalPosition(_start + offset);
            break;
        case Target::LocalRotation:
            // The offset is read as Euler angles and applied in the object's starting orientation.
            o->SetLocalRotation(_startRotation * EulerToQuat(offset));
            break;
        }
        return true;
    }

private:
    Vec3 Sample(float u) const {
        // Needs at least one point, or the subtraction would wrap around. Both point builders give
        // at least three.
        size_t segments = _points.size() - 1;
        if (segments == 0) return _points.front();
        float x = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(segments);
        // With 5 points there are 4 segments, so u = 0.6 gives x = 2.4, segment 2 and s = 0.4. At
        // u = 1 the index is held at 3, so that i + 1 remains a valid point.
        size_t i = std::min(static_cast<size_t>(x), segments - 1);
        float s = x - static_cast<float>(i);
        if (s >= 1.0f) return _points[i + 1]; // the end is exact
        // The cosine slows the motion to a stop at each point, so swings turn round softly.
        if (_smooth) s = (1.0f - std::cos(s * Pi)) * 0.5f;
        return _points[i] + (_points[i + 1] - _points[i]) * s;
    }

    Ref<SceneObject> _object;
    Target _target;
    std::vector<Vec3> _points;
    bool _smooth;
    Vec3 _start{0};
    Quat _startRotation{1, 0, 0, 0};
};

std::vector<Vec3> PunchPoints(Vec3 punch, int vibrato, float elasticity) {
    // At least one swing, which also keeps the division below away from zero.
    int swings = std::max(1, vibrato);
    float e = std::clamp(std::isfinite(elasticity) ? elasticity : 1.0f, 0.0f, 1.0f);
    std::vector<Vec3> points;
    points.reserve(static_cast<size_t>(swings) + 2);
    points.push_back(Vec3(0));
    for (int k = 1; k <= swings; ++k) {
        // Swings shrink evenly and change sides, with the return side scaled by e. For vibrato 4
        // and elasticity 0.5 the factors are 1, -0.375, 0.5 and -0.125, between a zero at each
        // end.
        float amplitude = static_cast<float>(swings - k + 1) / static_cast<float>(swings);
        float side = k % 2 == 1 ? 1.0f : -e;
        points.push_back(punch * (amplitude * side));
    }
    points.push_back(Vec3(0));
    return points;
}

// A small generator of its own, so shakes never move the game's random sequence.
struct Noise {
    // Must not be 0: the shifts and xors would then give 0 for ever.
    uint32_t state;
    float Next() { // [-1, 1]
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The low 24 bits divided by about half their range give 0 to 2, and subtracting 1 centres
        // that on 0.
        return static_cast<float>(state & 0xffffff) / static_cast<float>(0x7fffff) - 1.0f;
    }
    Vec3 Direction() {
        for (int i = 0; i < 16; ++i) {
            Vec3 v(Next(), Next(), Next());
            float l = glm::length(v);
            // Points outside the unit ball are drawn again so that the corners of the cube are not
            // favoured. Very short vectors are refused because dividing by their length would be
            // imprecise.
            if (l > 0.05f && l <= 1.0f) return v / l;
        }
        // Bounds the search: after 16 refused draws a fixed direction is used.
        return Vec3(1, 0, 0);
    }
};

std::vector<Vec3> ShakePoints(uint32_t seed, float duration, Vec3 strength, int vibrato, float randomness,
                              bool fadeOut) {
    // The number of segments. Duration 0.5 with vibrato 10 gives 5, so four offsets between two
    // zeros; the minimum of 2 leaves at least one offset.
    int shakes = std::max(2, static_cast<int>(std::lround(std::max(0, vibrato) * std::max(0.0f, duration))));
    float spread = std::clamp(std::isfinite(randomness) ? randomness : 90.0f, 0.0f, 180.0f) * Deg2Rad;
    // Setting the lowest bit keeps the generator's state from being 0.
    Noise noise{seed | 1u};
    std::vector<Vec3> points;
    points.reserve(static_cast<size_t>(shakes) + 1);
    points.push_back(Vec3(0));
    Vec3 direction = noise.Direction();
    for (int k = 1; k < shakes; ++k) {
        // Turn the reverse of the last direction by up to `spread` about a random axis.
        Vec3 back = -direction;
        Vec3 axis = glm::cross(back, noise.Direction());
        // The cross product vanishes when the two directions are parallel, and normalizing it
        // would give NaN. The up axis is tried next, and the x axis serves when the direction is
        // itself vertical.
        if (glm::length(axis) < 1e-4f) axis = glm::cross(back, Vec3(0, 1, 0));
        if (glm::length(axis) < 1e-4f) axis = Vec3(1, 0, 0);
        // Maps the noise to 0..1 and scales it by the spread. With a randomness of 0 the shake
        // just goes back and forth along one line.
        float angle = spread * (noise.Next() * 0.5f + 0.5f);
        direction = glm::angleAxis(angle, glm::normalize(axis)) * back;
        // With 5 shakes the offsets fade by 0.8, 0.6, 0.4 and 0.2.
        float fade = fadeOut ? static_cast<float>(shakes - k) / static_cast<float>(shakes) : 1.0f;
        points.push_back(direction * strength * fade);
    }
    points.push_back(Vec3(0));
    return points;
}

// Moves along a straight line by the eased fraction and adds the arcs in y by the uneased one.
// Every jump therefore takes the same time, while the ease shapes only the travel.
class JumpDriver final : public Detail::TweenDriver {
public:
    JumpDriver(SceneObject& o, bool local, Vec3 end, float height, int jumps)
        : _object(o), _local(local), _end(end), _height(height), _jumps(std::max(1, jumps)) {}
    bool Start(bool relative) override {
        SceneObject* o = _object.Get();
        if (!o) return false;
        _start = _local ? o->LocalPosition() : o->Position();
        _to = relative ? _start + _end : _end;
        return true;
    }
    bool Apply(float eased, float t) override {
        SceneObject* o = _object.Get();
        if (!o) return false;
        Vec3 p = _start + (_to - _start) * eased;
        float hops = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(_jumps);
        float s = hops - std::floor(hops);
        if (t >= 1.0f) s = 0;
        // The parabola is 0 at both ends of a hop and 1 in its middle. With 2 jumps, t = 0.25
        // gives s = 0.5 and the full height.
        p.y += _height * 4.0f * s * (1.0f - s);
        _local ? o->SetLocalPosition(p) : o->SetPosition(p);
        return true;
    }

private:
    Ref<SceneObject> _object;
    bool _local;
    Vec3 _end;
    float _height;
    int _jumps;
    Vec3 _start{0};
    Vec3 _to{0};
};

TweenHandle MakeVector(SceneObject& o, Property p, int axis, Vec3 end, float duration) {
    auto driver = std::make_unique<VectorDriver>(o, p, axis, end);
    auto state = std::make_shared<Detail::TweenState>();
    // A negative or non-finite duration becomes 0, so the tween goes to its end in one step.
    state->duration = std::isfinite(duration) && duration > 0 ? duration : 0;
    state->driver = std::move(driver);
    state->target = o.Token();
    state->hasTarget = true;
    return Tween::Register(std::move(state), &o);
}

Vec3 Axis(int axis, float v) {
    Vec3 r(0);
    r[axis] = v;
    return r;
}

uint32_t NoiseSeed(const SceneObject& o) {
    // Uses the same scene that Register will pick. With no scene a fixed seed is enough, since
    // Register then returns an empty handle and the points are never played.
    Scene* scene = o.GetScene() ? o.GetScene() : Scene::Current();
    return scene ? scene->GetModule<TweenService>().NextNoiseSeed() : 0x5eedu;
}

} // namespace

// ---------------------------------------------------------------- shortcuts

TweenHandle Tween::Register(std::shared_ptr<Detail::TweenState> state, const SceneObject* hint) {
    // The target's own scene comes first, so its tween runs there even when another scene is the
    // current one.
    Scene* scene = hint && hint->GetScene() ? hint->GetScene() : Scene::Current();
    if (!scene) {
        Log::Error("Tween: no scene to run the tween in; it does nothing");
        // Setters on an empty handle do nothing, so callers can chain them without checking.
        return TweenHandle();
    }
    return scene->GetModule<TweenService>().Add(std::move(state));
}

TweenHandle Tween::Make(const Object& target, const SceneObject* scene, float duration,
                        std::unique_ptr<Detail::TweenDriver> driver) {
    auto state = std::make_shared<Detail::TweenState>();
    state->duration = std::isfinite(duration) && duration > 0 ? duration : 0;
    state->driver = std::move(driver);
    state->target = target.Token();
    state->hasTarget = true;
    return Register(std::move(state), scene);
}

TweenHandle Tween::Move(SceneObject& o, Vec3 to, float d) {
    return MakeVector(o, Property::Position, -1, to, d);
}
TweenHandle Tween::MoveX(SceneObject& o, float to, float d) {
    // Only the chosen component is filled in; the driver does not use the others in single-axis
    // mode.
    return MakeVector(o, Property::Position, 0, Axis(0, to), d);
}
TweenHandle Tween::MoveY(SceneObject& o, float to, float d) {
    return MakeVector(o, Property::Position, 1, Axis(1, to), d);
}
TweenHandle Tween::MoveZ(SceneObject& o, float to, float d) {
    return MakeVector(o, Property::Position, 2, Axis(2, to), d);
}
TweenHandle Tween::MoveLocal(SceneObject& o, Vec3 to, float d) {
    return MakeVector(o, Property::LocalPosition, -1, to, d);
}
TweenHandle Tween::MoveLocalX(SceneObject& o, float to, float d) {
    return MakeVector(o, Property::LocalPosition, 0, Axis(0, to), d);
}
TweenHandle Tween::MoveLocalY(SceneObject& o, float to, float d) {
    return MakeVector(o, Property::LocalPosition, 1, Axis(1, to), d);
}
TweenHandle Tween::MoveLocalZ(SceneObject& o, float to, float d) {
    return MakeVector(o, Property::LocalPosition, 2, Axis(2, to), d);
}
TweenHandle Tween::Scale(SceneObject& o, Vec3 to, float d) {
    return MakeVector(o, Property::LocalScale, -1, to, d);
}
TweenHandle Tween::Scale(SceneObject& o, float to, float d) {
    return MakeVector(o, Property::LocalScale, -1, Vec3(to), d);
}
TweenHandle Tween::ScaleX(SceneObject& o, float to, float d) {
    return MakeVector(o, Property::LocalScale, 0, Axis(0, to), d);
}
TweenHandle Tween::ScaleY(SceneObject& o, float to, float d) {
    return MakeVector(o, Property::LocalScale, 1, Axis(1, to), d);
}
TweenHandle Tween::ScaleZ(SceneObject& o, float to, float d) {
    return MakeVector(o, Property::LocalScale, 2, Axis(2, to), d);
}

TweenHandle Tween::Rotate(SceneObject& o, Vec3 to, float d, RotateMode mode) {
    // This mode interpolates the angles as numbers and so keeps full turns; the default goes
    // through quaternions and takes the short way.
    if (mode == RotateMode::FastBeyond360) return Make(o, &o, d, std::make_unique<EulerDriver>(o, false, to));
    return Make(o, &o, d, std::make_unique<RotationDriver>(o, false, EulerToQuat(to)));
}
TweenHandle Tween::RotateLocal(SceneObject& o, Vec3 to, float d, RotateMode mode) {
    if (mode == RotateMode::FastBeyond360) return Make(o, &o, d, std::make_unique<EulerDriver>(o, true, to));
    return Make(o, &o, d, std::make_unique<RotationDriver>(o, true, EulerToQuat(to)));
}
TweenHandle Tween::RotateQuat(SceneObject& o, Quat to, float d) {
    // Normalized because slerp expects unit quaternions.
    return Make(o, &o, d, std::make_unique<RotationDriver>(o, false, glm::normalize(to)));
}
TweenHandle Tween::RotateLocalQuat(SceneObject& o, Quat to, float d) {
    return Make(o, &o, d, std::make_unique<RotationDriver>(o, true, glm::normalize(to)));
}

TweenHandle Tween::PunchScale(SceneObject& o, Vec3 punch, float d, int vibrato, float elasticity) {
    // Keeps the default ease, so the first swings pass faster than the last ones.
    return Make(o, &o, d,
                std::make_unique<OffsetPathDriver>(o, OffsetPathDriver::Target::LocalScale,
                                                   PunchPoints(punch, vibrato, elasticity), true));
}
TweenHandle Tween::PunchPosition(SceneObject& o, Vec3 punch, float d, int vibrato, float elasticity) {
    return Make(o, &o, d,
                std::make_unique<OffsetPathDriver>(o, OffsetPathDriver::Target::LocalPosition,
                                                   PunchPoints(punch, vibrato, elasticity), true));
}
TweenHandle Tween::PunchRotation(SceneObject& o, Vec3 punch, float d, int vibrato, float elasticity) {
    return Make(o, &o, d,
                std::make_unique<OffsetPathDriver>(o, OffsetPathDriver::Target::LocalRotation,
                                                   PunchPoints(punch, vibrato, elasticity), true));
}

TweenHandle Tween::ShakeScale(SceneObject& o, float d, float strength, int vibrato, float randomness,
                              bool fadeOut) {
    return ShakeScale(o, d, Vec3(strength), vibrato, randomness, fadeOut);
}
TweenHandle Tween::ShakeScale(SceneObject& o, float d, Vec3 strength, int vibrato, float randomness,
                              bool fadeOut) {
    auto points = ShakePoints(NoiseSeed(o), d, strength, vibrato, randomness, fadeOut);
    // The linear ease gives each shake the same time; the default out-quad would crowd them
    // towards the beginning.
    return Make(o, &o, d,
                std::make_unique<OffsetPathDriver>(o, OffsetPathDriver::Target::LocalScale, std::move(points),
                                                   false))
        .SetEase(Ease::Linear);
}
TweenHandle Tween::ShakePosition(SceneObject& o, float d, float strength, int vibrato, float randomness,
                                 bool fadeOut) {
    return ShakePosition(o, d, Vec3(strength), vibrato, randomness, fadeOut);
}
TweenHandle Tween::ShakePosition(SceneObject& o, float d, Vec3 strength, int vibrato, float randomness,
                                 bool fadeOut) {
    auto points = ShakePoints(NoiseSeed(o), d, strength, vibrato, randomness, fadeOut);
    return Make(o, &o, d,
                std::make_unique<OffsetPathDriver>(o, OffsetPathDriver::Target::LocalPosition,
                                                   std::move(points), false))
        .SetEase(Ease::Linear);
}

TweenHandle Tween::Jump(SceneObject& o, Vec3 to, float height, int jumps, float d) {
    return Make(o, &o, d, std::make_unique<JumpDriver>(o, false, to, height, jumps));
}
TweenHandle Tween::JumpLocal(SceneObject& o, Vec3 to, float height, int jumps, float d) {
    return Make(o, &o, d, std::make_unique<JumpDriver>(o, true, to, height, jumps));
}

TweenSequence Tween::Sequence() {
    auto state = std::make_shared<Detail::TweenState>();
    state->kind = Detail::TweenState::Kind::Sequence;
    // A sequence has no target of its own, so it is registered with the current scene.
    TweenHandle h = Register(std::move(state), nullptr);
    return TweenSequence(h.State());
}

TweenHandle Tween::DelayedCall(float delay, std::function<void()> callback, bool realTime) {
    auto state = std::make_shared<Detail::TweenState>();
    state->delay = std::isfinite(delay) && delay > 0 ? delay : 0;
    state->realTime = realTime;
    // The call is the completion of a tween with no driver and no duration. Killing it during the
    // delay drops the call, while completing it runs the call at once.
    state->onComplete = std::move(callback);
    return Register(std::move(state), nullptr);
}

int Tween::Kill(const Object& target, bool complete) {
    const SceneObject* hint = Detail::SceneHint(target);
    Scene* scene = hint && hint->GetScene() ? hint->GetScene() : Scene::Current();
    // FindModule may return null, and a scene without the service then reports 0 tweens killed.
    TweenService* service = scene ? scene->FindModule<TweenService>() : nullptr;
    return service ? service->Kill(target, complete) : 0;
}

int Tween::KillAll(bool complete) {
    // Reaches only the tweens of the current scene's service.
    TweenService* service = Service();
    return service ? service->KillAll(complete) : 0;
}

bool Tween::IsTweening(const Object& target) {
    const SceneObject* hint = Detail::SceneHint(target);
    Scene* scene = hint && hint->GetScene() ? hint->GetScene() : Scene::Current();
    TweenService* service = scene ? scene->FindModule<TweenService>() : nullptr;
    return service && service->IsTweening(target);
}

TweenService* Tween::Service() {
    Scene* scene = Scene::Current();
    return scene ? &scene->GetModule<TweenService>() : nullptr;
}

} // namespace Engine
