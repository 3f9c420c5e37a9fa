// Replay: a played run, kept so that a headless run plays it again to the same result. A run is a
// pure function of what it starts from and what it is fed, so a replay holds exactly that: the
// random source's seed, the device clock and what the preference and save stores held at the
// start, the screen (size and dpi), the time of every frame, the finger's track, and the requests
// a player made without the finger (the autoplay bot's start and back-to-menu requests).
//
// Stored as one JSON object that is also a touch script (TouchScript reads its "touches" and
// ignores the rest):
//   {"format": "tumbler-replay", "seed": 12345, "frames": 2400, "clock": 1798105200,
//    "screen": [[1, 540, 960, 96]], "frameTimes": [[1, 0.0166666675], [300, 0.017]],
//    "requests": [[301, "start"]], "preferences": {...}, "saves": {...},
//    "touches": "310 down 540 300; 311 move 560 300; ..."}
// "screen" and "frameTimes" list changes: from that frame on. Frames are numbered as the game
// loop numbers them (the first frame is 1); the screen of frame 0 is the one the game's scene was
// made with.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/input/TouchScript.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class GameLoop;

struct Replay {
    struct FrameTime {
        int64_t frame = 1;
        float seconds = 0;
    };
    struct Screen {
        int64_t frame = 1;
        Vec2 size{0.0f};
        float dpi = 0;
    };
    struct Request {
        int64_t frame = 1;
        std::string name;
    };

    uint64_t seed = 0;
    int64_t frames = 0;                // how many frames the run lasted
    int64_t clock = 0;                 // DateTime::secondsSinceEpoch at the first frame
    Json preferences, saves;           // the stores' values at the start (null: not recorded)
    std::vector<Screen> screens;       // the screen at the start (frame 0), then its changes
    std::vector<FrameTime> frameTimes; // changes of the frame time
    std::vector<Request> requests;
    TouchScript touches;

    // The frame time of a frame (a fixed 1/60 s before the first change is known).
    float FrameTimeAt(int64_t frame) const;

    std::string ToText() const;
    // A bad field is reported with one line naming `source` and the field; nothing is used then.
    static std::optional<Replay> Parse(std::string_view text, std::string_view source = "replay");
    // Whether the text is a replay (and not a plain touch script).
    static bool IsReplay(std::string_view text);
};

// Records a run: created before the game's scene (it takes the clock and the stores' values
// then), told of every frame by the game loop (GameLoop::recorder), it listens to the touch input
// and notes frame times and screens as they change. Touches and requests belong to the frame
// that reads them next.
class ReplayRecorder {
public:
    explicit ReplayRecorder(uint64_t seed);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Frame `frame`, lasting `realDelta` seconds, is about to read its touch.
    void OnFrame(int64_t frame, float realDelta);
    // A request made without the finger, before the frame reads the touch.
    void AddRequest(std::string name);

    const Replay& Current() const { return _replay; }

private:
    void OnFeed(bool down, bool cancel, Vec2 position);

    Replay _replay;
    int64_t _frame = 0; // the last frame that read its touch
    bool _down = false;
};

// Puts the game where the replay's run started: in-memory stores holding what the run's held
// (so a replay never writes the player's data), the device clock and the screen.
void StartReplay(const Replay& replay);
// Plays the replay's frames on the loop, each with its recorded time, the device clock advancing
// by it; before each frame reads its touch, the screen is set as it was, the touches are fed, and
// `onRequest` runs the requests due (after the loop's own beforeFrame hook).
void RunReplay(GameLoop& loop, const Replay& replay,
               const std::function<void(const std::string&)>& onRequest);

} // namespace Engine
