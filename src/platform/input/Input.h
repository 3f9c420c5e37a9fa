// Input: the touch reader. The game steers with one finger, so only the first finger is tracked.
// Positions are screen pixels with the origin at the bottom-left, y up. Backends (desktop mouse,
// web touch, headless touch script) report pointer state as events arrive; once per frame
// BeginFrame() turns what arrived into this frame's phase, so a tap that went down and up between
// two frames still reads as a Began frame followed by an Ended frame. A frame moves the touch
// through at most one phase change; edges that arrive faster wait for the following frames.
//
// Frame order of a backend: pump events (FeedPointer...), then BeginFrame(), then Scene::RunFrame.
#pragma once

#include "platform/core/Math.h"

#include <functional>

namespace Engine {

class Input {
public:
    enum class Phase { None, Began, Moved, Stationary, Ended, Canceled };

    // 1 while a finger is down, and in the frame it lifts (phase Ended or Canceled); else 0.
    static int TouchCount();
    static Phase TouchPhase();
    // Pixels.
    static Vec2 TouchPosition();
    // Pixels moved since the previous frame (zero in the Began frame).
    static Vec2 TouchDeltaPosition();
    // Dots per inch; backends give a fallback when the device reports none.
    static float ScreenDpi();
    // Pixels.
    static Vec2 ScreenSize();
    // Pixels at each edge that a notch, rounded corners or a home bar cover; the interface keeps
    // its controls out of them (UI::SafeArea). Zero where the device reports none.
    struct Insets {
        float left = 0, bottom = 0, right = 0, top = 0;
        bool operator==(const Insets&) const = default;
    };
    static Insets SafeAreaInsets();

    // --- backends
    // Pointer state as events arrive (any number per frame).
    static void FeedPointer(bool down, Vec2 pixelPosition);
    // The system took the touch away (a call, a gesture); the next frame reads Canceled.
    static void FeedCancel();
    // A dpi of zero, negative or not finite is replaced by DefaultDpi.
    static void SetScreen(Vec2 sizePixels, float dpi);
    // Negative or not finite insets read as 0.
    static void SetSafeAreaInsets(Insets pixels);
    // Once per frame, before anything reads the touch.
    static void BeginFrame();

    // Hears every pointer report as it is fed (a replay recorder): down is true for a finger on
    // the glass, cancel for the system taking it away. One listener; an empty one stops.
    using FeedListener = std::function<void(bool down, bool cancel, Vec2 pixelPosition)>;
    static void SetFeedListener(FeedListener listener);

    // The dpi of a desktop screen when the device reports none.
    static constexpr float DefaultDpi = 96.0f;
    // The fixed screen of headless runs (a tall phone), also the screen after Reset().
    static constexpr Vec2 HeadlessScreenSize{1080.0f, 1920.0f};
    static constexpr float HeadlessDpi = 326.0f;
    // Back to no touch and the headless screen (registered with the statics reset).
    static void Reset();
};

} // namespace Engine
