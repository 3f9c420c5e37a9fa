// Touch reader: phases from fed pointer edges, screen settings, scripted touch replay.
#include "platform/input/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Statics.h"
#include "platform/input/TouchScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Engine;
using Phase = Input::Phase;

namespace {

class InputTest : public ::testing::Test {
protected:
    // Reader state is static and outlives a fixture object, so it is reset before each test as
    // well as after. A finger left down by one test would otherwise show up in the next.
    void SetUp() override { Statics::ResetAll(); }
    void TearDown() override { Statics::ResetAll(); }
};

struct Feed {
    bool down;
    Vec2 position;
};

// One reader frame: the feeds arrive first, then BeginFrame runs, then phase, position and delta
// are compared. Empty feeds mean that the frame passes without any pointer report.
struct FrameStep {
    std::vector<Feed> feeds; // pointer reports before this frame
    Phase phase;
    Vec2 position;
    Vec2 delta;
};

struct PhaseCase {
    const char* name;
    std::vector<FrameStep> frames;
};

// gtest finds this overload by argument lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const PhaseCase& c, std::ostream* os) {
    *os << c.name;
}

class InputPhases : public InputTest, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(InputPhases, FollowFedEdgesOnePhasePerFrame) {
    int frame = 0;
    for (const FrameStep& step : GetParam().frames) {
        for (const Feed& f : step.feeds)
            Input::FeedPointer(f.down, f.position);
        // All reports of a step must be fed before this call, because BeginFrame turns what has
        // queued up into the single phase that the getters then return.
        Input::BeginFrame();
        SCOPED_TRACE("frame " + std::to_string(frame++));
        EXPECT_EQ(Input::TouchPhase(), step.phase);
        // The count is 1 in the Ended frame too, so the touch can still be read there. It drops to
        // 0 only with None.
        EXPECT_EQ(Input::TouchCount(), step.phase == Phase::None ? 0 : 1);
        // The position outlives the touch: in the None frames that close most cases it still holds
        // the last place, while the delta is back to zero.
        EXPECT_EQ(Input::TouchPosition(), step.position);
        EXPECT_EQ(Input::TouchDeltaPosition(), step.delta);
    }
}

const Vec2 A{100, 200}, B{130, 190}, C{170, 150};
const Vec2 Zero{0, 0};

// Deltas run from the position shown in the previous frame, not from the previous report. In
// TapWithSlide the reader shows A, then C, so the lift frame carries C - A = (70, -50) and B never
// appears. A report with a non-finite position still counts as an edge: the infinite lift ends the
// touch, at A.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputPhases,
    ::testing::Values(
        PhaseCase{"PressMoveHoldLift",
                  {{{{true, A}}, Phase::Began, A, Zero},
                   {{{true, B}}, Phase::Moved, B, B - A},
                   {{}, Phase::Stationary, B, Zero},
                   {{{true, C}}, Phase::Moved, C, C - B},
                   {{{false, C}}, Phase::Ended, C, Zero},
                   {{}, Phase::None, C, Zero}}},
        // Down and up between two frames: the tap is still seen, Began then Ended.
        PhaseCase{"OneFrameTap",
                  {{{{true, A}, {false, A}}, Phase::Began, A, Zero},
                   {{}, Phase::Ended, A, Zero},
                   {{}, Phase::None, A, Zero}}},
        // A tap that slid before lifting: the lift frame carries the slide.
        PhaseCase{"TapWithSlide",
                  {{{{true, A}, {true, B}, {false, C}}, Phase::Began, A, Zero},
                   {{}, Phase::Ended, C, C - A},
                   {{}, Phase::None, C, Zero}}},
        // Moves after the down but before the frame: Began already sits where the finger is.
        PhaseCase{"MovedBeforeFirstFrame",
                  {{{{true, A}, {true, B}}, Phase::Began, B, Zero}, {{}, Phase::Stationary, B, Zero}}},
        // Lift and a new press between two frames: the old touch ends, the new one begins next.
        PhaseCase{"LiftAndPressBetweenFrames",
                  {{{{true, A}}, Phase::Began, A, Zero},
                   {{{false, B}, {true, C}}, Phase::Ended, B, B - A},
                   {{}, Phase::Began, C, Zero},
                   {{}, Phase::Stationary, C, Zero}}},
        // Two taps between frames queue up: each gets its own Began and Ended frame.
        PhaseCase{"TwoTapsBetweenFrames",
                  {{{{true, A}, {false, A}, {true, C}, {false, C}}, Phase::Began, A, Zero},
                   {{}, Phase::Ended, A, Zero},
                   {{}, Phase::Began, C, Zero},
                   {{}, Phase::Ended, C, Zero},
                   {{}, Phase::None, C, Zero}}},
        // A broken position from a driver keeps the last good one.
        PhaseCase{"NonFinitePositionIgnored",
                  {{{{true, A}}, Phase::Began, A, Zero},
                   {{{true, Vec2(std::numeric_limits<float>::quiet_NaN(), 3)}}, Phase::Stationary, A, Zero},
                   {{{false, Vec2(std::numeric_limits<float>::infinity(), 0)}}, Phase::Ended, A, Zero}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, CancelEndsTheTouchAsCanceled) {
    Input::FeedPointer(true, A);
    Input::BeginFrame();
    Input::FeedPointer(true, B);
    // The move to B is still pending when the cancel arrives in the same frame. The frame reports
    // Canceled, not Moved.
    Input::FeedCancel();
    Input::BeginFrame();
    EXPECT_EQ(Input::TouchPhase(), Phase::Canceled);
    EXPECT_EQ(Input::TouchCount(), 1);
    Input::FeedPointer(false, B); // the backend's late up changes nothing
    Input::BeginFrame();
    EXPECT_EQ(Input::TouchPhase(), Phase::None);
}

// Feeds 2000 edges with no frame between them, then one last press. Shown in full, each tap would
// need a Began and an Ended frame, 2000 frames in all, so the reader has to drop taps, but never
// in a way that loses the final state.
TEST_F(InputTest, EdgesFedWithoutFramesStayBoundedAndConsistent) {
    for (int i = 0; i < 1000; ++i) {
        Input::FeedPointer(true, Vec2(i, 0));
        Input::FeedPointer(false, Vec2(i, 0));
    }
    Input::FeedPointer(true, C);
    // However many taps were lost, the reader ends up holding the finger that is down.
    Phase last = Phase::None;
    // 40 frames have room for at most 20 queued taps plus nothing else, so ending on Stationary at
    // C shows that the backlog is short and that its last edge survived.
    for (int i = 0; i < 40; ++i) {
        Input::BeginFrame();
        last = Input::TouchPhase();
    }
    EXPECT_EQ(last, Phase::Stationary);
    EXPECT_EQ(Input::TouchPosition(), C);
}

// Two fallbacks are kept apart: HeadlessDpi applies while no screen has been set, DefaultDpi when
// SetScreen is given a dpi that is zero, negative or not finite.
TEST_F(InputTest, ScreenDpiFallsBackWhenTheDeviceReportsNone) {
    EXPECT_EQ(Input::ScreenSize(), Input::HeadlessScreenSize);
    EXPECT_EQ(Input::ScreenDpi(), Input::HeadlessDpi);
    for (float bad :
         {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        Input::SetScreen(Vec2(800, 600), bad);
        EXPECT_EQ(Input::ScreenDpi(), Input::DefaultDpi) << bad;
    }
    Input::SetScreen(Vec2(800, 600), 160);
    EXPECT_EQ(Input::ScreenDpi(), 160);
    EXPECT_EQ(Input::ScreenSize(), Vec2(800, 600));
}

TEST_F(InputTest, StaticsResetClearsTouchAndScreen) {
    Input::SetScreen(Vec2(10, 10), 50);
    Input::FeedPointer(true, A);
    Input::BeginFrame();
    // This lift is still queued when the reset comes. If the reset cleared only the current phase,
    // the next BeginFrame would report Ended instead of None.
    Input::FeedPointer(false, A);
    Statics::ResetAll();
    Input::BeginFrame();
    EXPECT_EQ(Input::TouchPhase(), Phase::None);
    EXPECT_EQ(Input::ScreenDpi(), Input::HeadlessDpi);
}

// ---------------------------------------------------------------- scripts

TEST_F(InputTest, CompactAndJsonFormsGiveTheSameScript) {
    // The compact text mixes its options on purpose: entries split by semicolons or newlines, a
    // comment line, extra blanks, and actions written in full or as one letter.
    auto compact = TouchScript::Parse(
        "# drag then tap\n 2 down 10 20; 3 move 15.5 20\n4 u 15.5 20;9 d 1 1; 9 up 1 1; 12 c");
    auto json = TouchScript::Parse(R"({"touches": [
        {"frame": 2, "action": "down", "x": 10, "y": 20}, {"frame": 3, "action": "move", "x": 15.5, "y": 20},
        {"frame": 4, "action": "up", "x": 15.5, "y": 20}, {"frame": 9, "action": "down", "x": 1, "y": 1},
        {"frame": 9, "action": "up", "x": 1, "y": 1}, {"frame": 12, "action": "cancel"}]})");
    TouchScript built;
    // Tap(9) stands for a down and an up in the same frame, matching the two entries for frame 9
    // in both texts. 15.5 is exact in binary, so the entries can be compared with plain equality.
    built.Down(2, {10, 20}).Move(3, {15.5f, 20}).Up(4, {15.5f, 20}).Tap(9, {1, 1}).Cancel(12);
    // An assert, not an expect, because both results are dereferenced below.
    ASSERT_TRUE(compact && json);
    EXPECT_EQ(compact->Entries(), built.Entries());
    EXPECT_EQ(json->Entries(), built.Entries());
    auto again = TouchScript::Parse(built.ToText());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Entries(), built.Entries());
    // A cancel read with a place is the same cancel: written and read again, nothing changes.
    auto placed = TouchScript::Parse("12 c 50 3006");
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->Entries(), TouchScript().Cancel(12).Entries());
}

TEST_F(InputTest, BuilderKeepsFrameOrderAndCallOrderWithinAFrame) {
    TouchScript s;
    // Calls come out of frame order, and frame 5 gets its up before its down. Entries must be
    // ordered by frame without swapping equal frames, or the lift and the new press of frame 5
    // would trade places.
    s.Up(5, {2, 2}).Down(1, {0, 0}).Down(5, {3, 3}).Move(3, {1, 1});
    std::vector<std::pair<int64_t, TouchScript::Action>> got;
    for (auto& e : s.Entries())
        got.emplace_back(e.frame, e.action);
    using A = TouchScript::Action;
    // Within this test A names the action type and hides the point A declared at file scope.
    std::vector<std::pair<int64_t, TouchScript::Action>> want{
        {1, A::Down}, {3, A::Move}, {5, A::Up}, {5, A::Down}};
    EXPECT_EQ(got, want);
}

// A script that Parse must refuse, and a piece of text that its error line must contain so that
// the author of the script can find the bad part.
struct BadScript {
    const char* text;
    const char* mentions;
};

// An entry with a position of 150 numbers: its message shows only the start.
const std::string kLongEntryText = "1 down" + [] {
    std::string s;
    for (int i = 0; i < 150; ++i)
        s += " 1";
    return s;
}();
// Points into the constant string above, which is defined first and never changes, so the pointer
// stays valid. The text has 6 + 150 * 2 = 306 characters, well over the 200 that the error line
// may have.
const char* const kLongEntry = kLongEntryText.c_str();

class BadTouchScripts : public InputTest, public ::testing::WithParamInterface<BadScript> {};

TEST_P(BadTouchScripts, AreRefusedWithOneErrorLine) {
    LogCapture log;
    EXPECT_FALSE(TouchScript::Parse(GetParam().text, "Scripts/bot"));
    // Stops here when there is no error line, since the checks below read the first captured line.
    ASSERT_EQ(log.Count(Log::Level::Error), 1);
    EXPECT_LT(log.Lines()[0].text.size(), 200u) << "a bad value is cut";
    EXPECT_TRUE(log.Contains("Scripts/bot")) << log.Lines()[0].text;
    EXPECT_TRUE(log.Contains(GetParam().mentions)) << log.Lines()[0].text;
}

// Number cases cover both forms: 1e50 and 1e300 are valid numbers but too large for a float, a
// frame must be whole and not negative, and a quoted "7" is not taken as a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadTouchScripts,
    ::testing::Values(BadScript{"1 down 1 1; 2 jump 1 1", "jump"}, BadScript{"-4 down 1 1", "frame"},
                      BadScript{"x down 1 1", "frame"}, BadScript{"1 down 1", "position"},
                      BadScript{"1 down 1 nan", "nan"}, BadScript{"1 move 1e50 0", "1e50"},
                      BadScript{R"([{"frame": 1, "action": "down", "x": "7", "y": 0}])", "x"},
                      BadScript{R"([{"frame": 1.5, "action": "down", "x": 1, "y": 0}])", "frame"},
                      BadScript{R"([{"frame": 1, "action": "down", "x": 1, "y": 1e300}])", "y"},
                      BadScript{R"({"taps": []})", "touches"}, BadScript{kLongEntry, "position"},
                      BadScript{R"([{"frame": 1, "action": "down", "x": 1)", "JSON"}));

// Replays a script through the reader the way the headless loop does.
std::vector<Phase> Replay(TouchScriptPlayer& player, int frames, Vec2* deltaSum = nullptr) {
    std::vector<Phase> phases;
    for (int f = 0; f < frames; ++f) {
        // Feeding comes before BeginFrame, so an entry for frame f is seen in phases[f]. The other
        // way round every phase would come one frame late.
        player.FeedNextFrame();
        Input::BeginFrame();
        phases.push_back(Input::TouchPhase());
        // Adds to the caller's value without clearing it, so the caller has to start it at zero.
        if (deltaSum) *deltaSum += Input::TouchDeltaPosition();
    }
    return phases;
}

TEST_F(InputTest, ScriptedDragReplaysFrameByFrame) {
    // The drag presses in frame 2, moves in frames 3 to 5 and lifts in frame 6. The tap has both
    // edges in frame 8, so its Ended falls in frame 9.
    TouchScriptPlayer player(TouchScript().Drag(2, {100, 500}, {400, 500}, 3).Tap(8, {50, 60}));
    Vec2 sum(0.0f);
    auto phases = Replay(player, 11, &sum);
    std::vector<Phase> want{Phase::None,  Phase::None, Phase::Began, Phase::Moved, Phase::Moved, Phase::Moved,
                            Phase::Ended, Phase::None, Phase::Began, Phase::Ended, Phase::None};
    EXPECT_EQ(phases, want);
    // Only the drag adds up, 400 - 100 = 300 along x. The jump from the drag's end to the tap at
    // (50, 60) is no movement, as a Began frame has a zero delta.
    EXPECT_EQ(sum, Vec2(300, 0));
    EXPECT_TRUE(player.Finished());
}

TEST_F(InputTest, PlayerFeedsSkippedFramesLateAndIgnoresMovesWithoutAFinger) {
    TouchScriptPlayer player(
        TouchScript().Move(0, {9, 9}).Down(1, {10, 10}).Move(2, {20, 10}).Up(3, {20, 10}));
    // The script's first entry is a move with no finger down, and it must not start a touch.
    player.Feed(0);
    Input::BeginFrame();
    EXPECT_EQ(Input::TouchPhase(), Phase::None);
    player.Feed(5); // frames 1..5 at once: down, move and up arrive together
    Input::BeginFrame();
    EXPECT_EQ(Input::TouchPhase(), Phase::Began);
    Input::BeginFrame();
    EXPECT_EQ(Input::TouchPhase(), Phase::Ended);
    // The late move from x = 10 to x = 20 is not lost: the lift frame carries it, as with a tap
    // that slides between two frames.
    EXPECT_EQ(Input::TouchDeltaPosition(), Vec2(10, 0));
}

} // namespace
