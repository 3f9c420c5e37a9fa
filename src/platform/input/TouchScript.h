// TouchScript: a scripted finger for headless runs, tests and the autoplay bot. A script is a list
// of (frame, action, position) entries; a TouchScriptPlayer feeds them to Input frame by frame.
//
// Frame numbers count the frames played, from 0. Entries of frame N are fed before that frame's
// Input::BeginFrame(), so "5 down" reads as Began in frame 5, and a down and an up in the same
// frame (a tap) read as Began in that frame and Ended in the next.
//
// Compact text form, entries separated by newlines or ';', '#' starts a comment:
//     10 down 540 300; 11 move 560 300; 14 up 560 300
// (actions: down/d, move/m, up/u, cancel/c; a cancel needs no position). JSON form: an array of
// {"frame": 10, "action": "down", "x": 540, "y": 300}, or an object with that array (or the
// compact text) as "touches".
#pragma once

#include "platform/core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class TouchScript {
public:
    enum class Action { Down, Move, Up, Cancel };
    struct Entry {
        int64_t frame = 0;
        Action action = Action::Down;
        Vec2 position{0.0f};
        bool operator==(const Entry&) const = default;
    };

    // --- builder (entries are kept ordered by frame; same-frame entries keep their call order)
    TouchScript& Down(int64_t frame, Vec2 position) { return Add(frame, Action::Down, position); }
    TouchScript& Move(int64_t frame, Vec2 position) { return Add(frame, Action::Move, position); }
    TouchScript& Up(int64_t frame, Vec2 position) { return Add(frame, Action::Up, position); }
    TouchScript& Cancel(int64_t frame) { return Add(frame, Action::Cancel, Vec2(0.0f)); }
    // Down and up before the same frame.
    TouchScript& Tap(int64_t frame, Vec2 position);
    // Down at `frame`, then one even step per frame reaching `to` at frame + steps, up the frame
    // after (so every step reads as movement and the lift adds none).
    TouchScript& Drag(int64_t frame, Vec2 from, Vec2 to, int steps);
    TouchScript& Add(int64_t frame, Action action, Vec2 position);
    // Moves the last entry to `position` (a recorder keeps one move a frame).
    void ReplaceLast(Vec2 position) {
        if (!_entries.empty()) _entries.back().position = position;
    }

    const std::vector<Entry>& Entries() const { return _entries; }
    bool Empty() const { return _entries.empty(); }
    // The frame of the last entry (-1 when empty).
    int64_t LastFrame() const { return _entries.empty() ? -1 : _entries.back().frame; }

    // The compact text form; Parse(ToText()) gives the same script.
    std::string ToText() const;

    // Either form (JSON when the text starts with '[' or '{'). A bad entry is reported with one
    // error line naming `source`, the entry and the value, and the whole script is refused: half a
    // gesture would steer somewhere no one asked for.
    static std::optional<TouchScript> Parse(std::string_view text, std::string_view source = "touch script");
    static std::optional<TouchScript> FromJson(const nlohmann::json& json,
                                               std::string_view source = "touch script");
    // Reads a script through the resource loader.
    static std::optional<TouchScript> Load(std::string_view resourcePath);

private:
    std::vector<Entry> _entries;
};

class TouchScriptPlayer {
public:
    TouchScriptPlayer() = default;
    explicit TouchScriptPlayer(TouchScript script) : _script(std::move(script)) {}

    // Feeds Input with every entry up to `frame` not fed yet. Call once per frame before
    // Input::BeginFrame(); a skipped frame's entries are fed late, in order.
    void Feed(int64_t frame);
    // Feeds the frame after the last one fed (the first call feeds frame 0).
    void FeedNextFrame() { Feed(_nextFrame); }
    bool Finished() const { return _next >= _script.Entries().size(); }
    const TouchScript& Script() const { return _script; }

private:
    TouchScript _script;
    size_t _next = 0;
    int64_t _nextFrame = 0;
    bool _down = false;
};

} // namespace Engine
