// Input: turns pointer edges fed by the backends into one touch phase per frame.
#include "platform/input/Input.h"

#include "platform/core/Statics.h"

#include <cmath>
#include <deque>

namespace Engine {

namespace {

enum class Edge { Down, Up, Cancel };

struct PendingEdge {
    Edge edge;
    Vec2 position;
};

// Edges waiting for a frame. A backend that never calls BeginFrame must not grow this forever,
// so the oldest down/up pair is dropped past the cap (edges alternate, so parity is kept).
constexpr size_t MaxPendingEdges = 16;

struct InputState {
    // What the backends reported.
    bool pointerDown = false;
    Vec2 pointerPosition{0.0f};
    std::deque<PendingEdge> pending;
    // This frame's touch.
    Input::Phase phase = Input::Phase::None;
    Vec2 position{0.0f};
    Vec2 delta{0.0f};
    Vec2 screenSize = Input::HeadlessScreenSize;
    float dpi = Input::HeadlessDpi;
    Input::Insets safeArea;
    Input::FeedListener listener;
};

InputState& State() {
    static InputState state;
    return state;
}

bool IsFinite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

bool IsTouching(Input::Phase phase) {
    return phase == Input::Phase::Began || phase == Input::Phase::Moved || phase == Input::Phase::Stationary;
}

void Push(InputState& s, Edge edge, Vec2 position) {
    if (s.pending.size() >= MaxPendingEdges) {
        s.pending.pop_front();
        s.pending.pop_front();
    }
    s.pending.push_back({edge, position});
}

} // namespace

TR_STATIC_RESET([] { Input::Reset(); });

int Input::TouchCount() {
    return State().phase == Phase::None ? 0 : 1;
}
Input::Phase Input::TouchPhase() {
    return State().phase;
}
Vec2 Input::TouchPosition() {
    return State().position;
}
Vec2 Input::TouchDeltaPosition() {
    return State().delta;
}
float Input::ScreenDpi() {
    return State().dpi;
}
Vec2 Input::ScreenSize() {
    return State().screenSize;
}

Input::Insets Input::SafeAreaInsets() {
    return State().safeArea;
}

void Input::SetSafeAreaInsets(Insets pixels) {
    auto sound = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
    State().safeArea = {sound(pixels.left), sound(pixels.bottom), sound(pixels.right), sound(pixels.top)};
}

void Input::FeedPointer(bool down, Vec2 pixelPosition) {
    InputState& s = State();
    // A broken event (NaN from a driver) keeps the last good position rather than poisoning steering.
    Vec2 position = IsFinite(pixelPosition) ? pixelPosition : s.pointerPosition;
    if (down && !s.pointerDown) Push(s, Edge::Down, position);
    if (!down && s.pointerDown) Push(s, Edge::Up, position);
    s.pointerDown = down;
    s.pointerPosition = position;
    if (s.listener) s.listener(down, false, position);
}

void Input::FeedCancel() {
    InputState& s = State();
    if (!s.pointerDown) return;
    Push(s, Edge::Cancel, s.pointerPosition);
    s.pointerDown = false;
    if (s.listener) s.listener(false, true, s.pointerPosition);
}

void Input::SetFeedListener(FeedListener listener) {
    State().listener = std::move(listener);
}

void Input::SetScreen(Vec2 sizePixels, float dpi) {
    InputState& s = State();
    s.screenSize = IsFinite(sizePixels) ? glm::max(sizePixels, Vec2(0.0f)) : Vec2(0.0f);
    s.dpi = std::isfinite(dpi) && dpi > 0 ? dpi : DefaultDpi;
}

void Input::BeginFrame() {
    InputState& s = State();
    Vec2 last = s.position;
    if (!IsTouching(s.phase)) {
        s.delta = Vec2(0.0f);
        if (s.pending.empty() || s.pending.front().edge != Edge::Down) {
            // Stray up edges can only follow a dropped down edge; they carry nothing.
            while (!s.pending.empty() && s.pending.front().edge != Edge::Down)
                s.pending.pop_front();
        }
        if (s.pending.empty()) {
            s.phase = Phase::None;
            return;
        }
        Vec2 downAt = s.pending.front().position;
        s.pending.pop_front();
        s.phase = Phase::Began;
        // Still down with nothing after: the finger has moved on to where it is now. A tap keeps
        // its down position for the Began frame and lifts where it lifted in the next one.
        s.position = s.pending.empty() && s.pointerDown ? s.pointerPosition : downAt;
        return;
    }
    // While touching, the next edge is the lift (up or cancel); a down here could only follow a
    // dropped lift.
    while (!s.pending.empty() && s.pending.front().edge == Edge::Down)
        s.pending.pop_front();
    if (!s.pending.empty()) {
        PendingEdge lift = s.pending.front();
        s.pending.pop_front();
        s.phase = lift.edge == Edge::Cancel ? Phase::Canceled : Phase::Ended;
        s.position = lift.position;
        s.delta = s.position - last;
        return;
    }
    s.position = s.pointerPosition;
    s.delta = s.position - last;
    s.phase = s.delta == Vec2(0.0f) ? Phase::Stationary : Phase::Moved;
}

void Input::Reset() {
    State() = InputState{};
}

} // namespace Engine
