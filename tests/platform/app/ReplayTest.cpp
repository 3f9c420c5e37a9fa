// Replays: the file's form reads back as written and bad fields are refused; the recorder files
// touches under the frame that reads them, one move a frame, and notes frame times and screens
// as they change; a replay played on a loop gives the frames their times, screens and touches.
#include "platform/app/Replay.h"
#include "platform/app/GameLoop.h"
#include "platform/core/DeviceClock.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/services/SaveFileStore.h"
#include "support/TestScene.h"

#include <limits>

using namespace Engine;

namespace {

// A replay is exercised here in three directions: to text and back through ToText and Parse, out
// of a running GameLoop through a ReplayRecorder, and into a loop through StartReplay and
// RunReplay. Touches, screen, clock and preferences live in process-wide services, so the tests
// set those up before the first frame and read them back in the loop's hooks. Frame times and
// screens are stored as change points, each holding from its frame until the next entry. Frames
// count from 1, and an entry for frame 0 describes the state before the first frame.
class ReplayTest : public Testing::SceneTest {};

TEST_F(ReplayTest, WrittenAndReadBackTheSame) {
    Replay r;
    // This is the largest 64-bit value, 2^64 - 1, so a seed that passed through a signed integer
    // or a double on its way to text and back would come out changed.
    r.seed = 18446744073709551615ull;
    r.frames = 300;
    r.clock = 1798105200;
    r.preferences = {{"Level", {{"int", 3}}}};
    r.saves = {{"Wheel.lastSpin", "2026-12-23 05:37:00"}};
    r.screens = {{0, {540, 960}, 96}, {120, {960, 540}, 96}};
    r.frameTimes = {{1, 1.0f / 60.0f}, {5, 0.0171234f}};
    r.requests = {{40, "start"}, {280, "menu"}};
    r.touches.Down(50, {10.5f, 20}).Move(51, {12.25f, 20}).Up(52, {12.25f, 20}).Cancel(60);
    auto back = Replay::Parse(r.ToText());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->seed, r.seed);
    EXPECT_EQ(back->frames, 300);
    EXPECT_EQ(back->clock, r.clock);
    EXPECT_EQ(back->preferences, r.preferences);
    EXPECT_EQ(back->saves, r.saves);
    ASSERT_EQ(back->screens.size(), 2u);
    EXPECT_EQ(back->screens[1].frame, 120);
    EXPECT_EQ(back->screens[1].size, Vec2(960, 540));
    ASSERT_EQ(back->frameTimes.size(), 2u);
    EXPECT_EQ(back->frameTimes[1].seconds, 0.0171234f) << "frame times read back to the bit";
    EXPECT_EQ(back->requests[1].name, "menu");
    EXPECT_EQ(back->touches.Entries(), r.touches.Entries());
    // FrameTimeAt uses the latest entry at or before the frame: frame 4 still has the value set at
    // 1, frame 5 takes the new one, and frame 900, past the replay's 300 frames, keeps the last.
    EXPECT_EQ(back->FrameTimeAt(4), 1.0f / 60.0f);
    EXPECT_EQ(back->FrameTimeAt(5), 0.0171234f);
    EXPECT_EQ(back->FrameTimeAt(900), 0.0171234f);
    // It is a touch script too.
    auto script = TouchScript::Parse(r.ToText());
    ASSERT_TRUE(script);
    EXPECT_EQ(script->Entries(), r.touches.Entries());
    // IsReplay has to tell the two text forms apart, because a bare line of touch script is valid
    // input elsewhere but carries none of a replay's other fields.
    EXPECT_TRUE(Replay::IsReplay(r.ToText()));
    EXPECT_FALSE(Replay::IsReplay("10 down 5 5"));
}

TEST_F(ReplayTest, ABadFieldIsNamedAndTheReplayRefused) {
    Replay r;
    r.frames = 10;
    // One written replay serves as the base, and each case overwrites a single field in its own
    // copy, so a bad value from one case can't linger into the next.
    Json good = Json::parse(r.ToText());
    struct Case {
        const char* field;
        Json value;
    };
    // The cases cover wrong types as well as values just outside a range: a negative seed, zero
    // frames, a clock below 0 or past year 9999, a screen of width 0, a negative frame time, a
    // request at frame 0 and an unknown touch verb.
    for (const Case& c : std::vector<Case>{{"seed", -1},
                                           {"frames", 0},
                                           {"clock", "noon"},
                                           {"clock", -1},
                                           {"clock", std::numeric_limits<int64_t>::max()},
                                           {"clock", 253402300800}, // 10000-01-01
                                           {"screen", Json::array({Json::array({1, 0, 960, 96})})},
                                           {"frameTimes", Json::array({Json::array({1, -0.5})})},
                                           {"requests", Json::array({Json::array({0, "start"})})},
                                           {"preferences", 3},
                                           {"touches", "5 jump 1 1"}}) {
        SCOPED_TRACE(c.field);
        Json bad = good;
        bad[c.field] = c.value;
        LogCapture log;
        EXPECT_FALSE(Replay::Parse(bad.dump(), "run.json"));
        // The field's name is matched with its quotes, so a message that only happens to contain
        // the word doesn't count.
        EXPECT_GE(log.Count(Log::Level::Error, std::string("field \"") + c.field + "\""), 1);
    }
    // Without the replay's own "format" string (of any other type too) it is no replay at all.
    for (const char* text : {"{\"touches\": []}", "{\"format\": {\"Level\": [0]}, \"seed\": 1}",
                             "{\"format\": 7}", "{\"format\": null}", "[\"format\"]"}) {
        SCOPED_TRACE(text);
        LogCapture log;
        EXPECT_FALSE(Replay::IsReplay(text));
        EXPECT_FALSE(Replay::Parse(text, "run.json"));
        EXPECT_EQ(log.Count(Log::Level::Error, "run.json: not a replay"), 1);
    }
}

TEST_F(ReplayTest, TheRecorderFilesWhatItHearsUnderTheFrameThatReadsIt) {
    // Preferences, clock and screen are all set before the recorder is made and the first frame
    // runs, since the recording is expected to hold them as its starting state.
    auto prefs = std::make_shared<MemoryPreferenceStore>();
    prefs->SetInt("Level", 4);
    PreferenceStore::Install(prefs);
    DeviceClock::SetNow(DateTime::FromCivil(2026, 12, 24, 9, 0, 0));
    GameLoop loop(*scene);
    Input::SetScreen({540, 960}, 96);
    ReplayRecorder recorder(77);
    loop.recorder = &recorder;
    // This hook runs before the frame reads its touch, so what is fed for frame n is expected
    // under n, not n + 1.
    loop.beforeFrame = [&](int64_t frame) {
        if (frame == 3) recorder.AddRequest("start");
        if (frame == 4) {
            // A backend reporting several moves before one frame: only the last one counts.
            Input::FeedPointer(true, {100, 100});
            Input::FeedPointer(true, {110, 100});
            Input::FeedPointer(true, {120, 100});
        }
        if (frame == 5) {
            Input::FeedPointer(true, {130, 100});
            Input::FeedPointer(true, {140, 100});
        }
        if (frame == 6) Input::FeedCancel();
        if (frame == 7) Input::SetScreen({960, 540}, 96);
    };
    // Indexes 0 to 4 are frames 1 to 5 at 1/60 s, and frames 6 to 8 run at 1/30 s, which is why
    // the second frame-time entry must carry frame 6.
    for (int i = 0; i < 8; ++i)
        loop.Frame(i < 5 ? 1.0f / 60.0f : 1.0f / 30.0f);
    // Between frames, as a window's events arrive: the next frame reads it.
    Input::FeedPointer(true, {5, 5});
    loop.Frame(1.0f / 30.0f);
    // The loop holds a plain pointer to the recorder, which is declared after the loop and so
    // destroyed before it; detaching it leaves no dangling pointer.
    loop.recorder = nullptr;

    const Replay& r = recorder.Current();
    EXPECT_EQ(r.seed, 77u);
    EXPECT_EQ(r.frames, 9);
    EXPECT_EQ(r.clock, DateTime::FromCivil(2026, 12, 24, 9, 0, 0).secondsSinceEpoch);
    EXPECT_EQ(r.preferences, Json::parse(R"({"Level": {"int": 4}})"));
    ASSERT_EQ(r.requests.size(), 1u);
    EXPECT_EQ(r.requests[0].frame, 3);
    TouchScript expected;
    // In frame 4 the press at 100 and the last move to 120 remain while 110 is dropped; in frame 5
    // only 140 remains of 130 and 140. The press fed after frame 8 belongs to frame 9.
    expected.Down(4, {100, 100}).Move(4, {120, 100}).Move(5, {140, 100}).Cancel(6).Down(9, {5, 5});
    EXPECT_EQ(r.touches.Entries(), expected.Entries());
    ASSERT_EQ(r.frameTimes.size(), 2u);
    EXPECT_EQ(r.frameTimes[1].frame, 6);
    EXPECT_EQ(r.frameTimes[1].seconds, 1.0f / 30.0f);
    ASSERT_EQ(r.screens.size(), 2u);
    EXPECT_EQ(r.screens[0].frame, 0) << "the screen the scene was made with";
    EXPECT_EQ(r.screens[1].frame, 7) << "set in frame 7's hook, before it reads its touch";
}

TEST_F(ReplayTest, PlayedOnALoopEachFrameGetsItsTimeScreenTouchesAndRequests) {
    Replay r;
    r.seed = 5;
    r.frames = 6;
    r.clock = DateTime::FromCivil(2026, 1, 1, 12, 0, 0).secondsSinceEpoch;
    r.screens = {{0, {540, 960}, 96}, {4, {720, 1280}, 192}};
    r.frameTimes = {{1, 0.02f}, {3, 0.3f}};
    r.requests = {{2, "start"}};
    r.touches.Down(3, {10, 10}).Move(4, {30, 10}).Up(6, {30, 10});
    r.preferences = {{"Gold", {{"int", 9}}}};
    // Preferences and the first screen must be in place as soon as this returns, before a loop
    // exists, so that code run in the first frame already sees them.
    StartReplay(r);
    EXPECT_EQ(PreferenceStore::Current().GetInt("Gold"), 9);
    EXPECT_EQ(Input::ScreenSize(), Vec2(540, 960)) << "the first screen before the first frame";

    GameLoop loop(*scene);
    // The values are copied after each frame because the input and clock services hold only the
    // current state, which the next frame overwrites.
    struct Seen {
        float dt;
        Vec2 screen;
        Input::Phase phase;
        Vec2 delta;
        std::string request;
        double clock;
    };
    std::vector<Seen> seen;
    std::string request;
    loop.afterFrame = [&](int64_t) {
        seen.push_back({scene->GetTime().unscaledDeltaTime, Input::ScreenSize(), Input::TouchPhase(),
                        Input::TouchDeltaPosition(), request,
                        DeviceClock::Now().SecondsSince(DateTime{r.clock})});
        // Without the reset, the request of frame 2 would show up in the records of the later
        // frames too.
        request.clear();
    };
    // The callback for a frame's requests has to run before that frame's afterFrame hook, or
    // "start" would land in the third record instead of the second.
    RunReplay(loop, r, [&](const std::string& name) { request = name; });
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_FLOAT_EQ(seen[0].dt, 0.02f);
    EXPECT_FLOAT_EQ(seen[2].dt, 0.3f);
    EXPECT_EQ(seen[1].request, "start");
    EXPECT_EQ(seen[2].phase, Input::Phase::Began);
    EXPECT_EQ(seen[3].phase, Input::Phase::Moved);
    // The touch goes from x = 10 in frame 3 to x = 30 in frame 4, a step of 20.
    EXPECT_EQ(seen[3].delta, Vec2(20, 0));
    EXPECT_EQ(seen[3].screen, Vec2(720, 1280));
    EXPECT_EQ(seen[5].phase, Input::Phase::Ended);
    // The clock moves by the frames' times: 0.02 x 2 + 0.3 x 4 = 1.24 s.
    EXPECT_EQ(seen[1].clock, 0.0);
    // The device clock is compared in whole seconds: 0.04 s after frame 2 reads as 0, and 1.24 s
    // after frame 6 reads as 1.
    EXPECT_EQ(seen[5].clock, 1.0);
}

} // namespace
