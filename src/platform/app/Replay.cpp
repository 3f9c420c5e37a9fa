/*
 * Records a run as data, turns it into JSON text and back, and plays it again on a game loop.
 * While recording, the recorder listens to the pointer feed and is told of each frame by the loop,
 * storing frame times and screens only when they change. Parse checks the fields before handing
 * out a replay, so a caller gets a complete one or none. To play, StartReplay must come first,
 * before the game is made, because it installs the stores, seed, clock and screen; RunReplay then
 * feeds the rest frame by frame through the loop's beforeFrame hook.
 */
#include "platform/app/Replay.h"

#include "platform/app/GameLoop.h"
#include "platform/core/DeviceClock.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/SaveFileStore.h"

#include <cmath>
#include <variant>

namespace Engine {

namespace {

constexpr const char* Format = "tumbler-replay";

bool Fail(std::string_view source, std::string_view field, const Json& value) {
    Log::Error(std::string(source) + ": field \"" + std::string(field) + "\": bad value " +
               JsonText::Excerpt(value) + "; the replay is ignored");
    return false;
}

// Leaves `out` alone on failure. The integer test comes first, so 2.5 or "3" is refused before it
// is converted.
bool ReadFrame(const Json& j, int64_t& out, int64_t first = 1) {
    if (!j.is_number_integer() || j.get<int64_t>() < first) return false;
    out = j.get<int64_t>();
    return true;
}

// The bound of 1e30 keeps the value well inside a float's range before it is narrowed. The sign is
// tested after narrowing, so a tiny number such as 1e-60, which becomes 0 as a float, is refused
// where a positive one is needed.
bool ReadFloat(const Json& j, float& out, bool positive) {
    if (!j.is_number() || !std::isfinite(j.get<double>()) || std::fabs(j.get<double>()) > 1e30) return false;
    out = j.get<float>();
    return !positive || out > 0.0f;
}

} // namespace

float Replay::FrameTimeAt(int64_t frame) const {
    float seconds = FixedStep;
    for (const FrameTime& t : frameTimes) {
        if (t.frame > frame) break;
        seconds = t.seconds;
    }
    return seconds;
}

namespace {
// A replay's own mark; any other "format" (of any JSON type) is some other file.
bool HasReplayFormat(const Json& j) {
    if (!j.is_object()) return false;
    auto format = j.find("format");
    return format != j.end() && format->is_string() && *format == Format;
}
} // namespace

bool Replay::IsReplay(std::string_view text) {
    // Looks at the mark alone, so a replay with a bad field still counts as one here and is
    // reported by Parse.
    JsonText::Parsed json = JsonText::Parse(text);
    return json.value && HasReplayFormat(*json.value);
}

std::string Replay::ToText() const {
    Json j;
    j["format"] = Format;
    j["seed"] = seed;
    j["frames"] = frames;
    j["clock"] = clock;
    // Made an array at once, here and for the two lists below: an empty list must be written as
    // [], because Parse refuses null in its place.
    Json s = Json::array();
    for (const Screen& x : screens)
        s.push_back({x.frame, x.size.x, x.size.y, x.dpi});
    j["screen"] = s;
    Json t = Json::array();
    for (const FrameTime& x : frameTimes)
        t.push_back({x.frame, x.seconds});
    j["frameTimes"] = t;
    Json r = Json::array();
    for (const Request& x : requests)
        r.push_back({x.frame, x.name});
    j["requests"] = r;
    j["preferences"] = preferences;
    j["saves"] = saves;
    j["touches"] = touches.ToText();
    return j.dump() + "\n";
}

std::optional<Replay> Replay::Parse(std::string_view text, std::string_view source) {
    JsonText::Parsed parsed = JsonText::Parse(text);
    // Text that is not JSON becomes a null value, which fails the format test below and gets the
    // same message as any other foreign file.
    const Json j = parsed.value ? std::move(*parsed.value) : Json();
    if (!HasReplayFormat(j)) {
        Log::Error(std::string(source) + ": not a replay (an object with \"format\": \"" + Format + "\")");
        return std::nullopt;
    }
    Replay r;
    // A missing field reads as null, so the type checks below refuse it like any wrong value and
    // no separate test for presence is needed. The references point into `j`, which lives until
    // Parse returns.
    auto field = [&](const char* name) -> const Json& {
        static const Json none;
        auto it = j.find(name);
        return it == j.end() ? none : *it;
    };
    const Json& seed = field("seed");
    // The unsigned case is asked first so that seeds above the int64_t maximum are accepted too;
    // only a value held as signed needs the test for a negative number.
    if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<int64_t>() >= 0))
        return Fail(source, "seed", seed), std::nullopt;
    r.seed = seed.get<uint64_t>();
    if (!ReadFrame(field("frames"), r.frames)) return Fail(source, "frames", field("frames")), std::nullopt;
    // A date the device could show (1970 to 9999): the game's date arithmetic and stored dates
    // hold nothing beyond that.
    const Json& clock = field("clock");
    static const int64_t lastClock = DateTime::FromCivil(10000, 1, 1).secondsSinceEpoch - 1;
    if (!clock.is_number_integer() || clock.get<int64_t>() < 0 || clock.get<int64_t>() > lastClock)
        return Fail(source, "clock", clock), std::nullopt;
    r.clock = clock.get<int64_t>();
    const Json& screens = field("screen");
    if (!screens.is_array()) return Fail(source, "screen", screens), std::nullopt;
    for (const Json& s : screens) {
        Screen x;
        // The length is checked before the elements are indexed. Frame 0 is allowed only here, for
        // the screen the scene was made with; the other lists start at frame 1.
        if (!s.is_array() || s.size() != 4 || !ReadFrame(s[0], x.frame, 0) ||
            !ReadFloat(s[1], x.size.x, true) || !ReadFloat(s[2], x.size.y, true) ||
            !ReadFloat(s[3], x.dpi, true))
            return Fail(source, "screen", s), std::nullopt;
        r.screens.push_back(x);
    }
    const Json& times = field("frameTimes");
    if (!times.is_array()) return Fail(source, "frameTimes", times), std::nullopt;
    for (const Json& t : times) {
        FrameTime x;
        if (!t.is_array() || t.size() != 2 || !ReadFrame(t[0], x.frame) || !ReadFloat(t[1], x.seconds, true))
            return Fail(source, "frameTimes", t), std::nullopt;
        r.frameTimes.push_back(x);
    }
    const Json& requests = field("requests");
    if (!requests.is_array()) return Fail(source, "requests", requests), std::nullopt;
    for (const Json& q : requests) {
        Request x;
        if (!q.is_array() || q.size() != 2 || !ReadFrame(q[0], x.frame) || !q[1].is_string())
            return Fail(source, "requests", q), std::nullopt;
        x.name = q[1].get<std::string>();
        r.requests.push_back(std::move(x));
    }
    for (const char* name : {"preferences", "saves"}) {
        const Json& v = field(name);
        // These two may be absent or null, meaning not recorded; StartReplay then begins with an
        // empty store.
        if (!v.is_null() && !v.is_object()) return Fail(source, name, v), std::nullopt;
        (std::string_view(name) == "saves" ? r.saves : r.preferences) = v;
    }
    const Json& touches = field("touches");
    std::optional<TouchScript> script =
        touches.is_string() ? TouchScript::Parse(touches.get<std::string>(), source) : std::nullopt;
    if (!script) return Fail(source, "touches", touches), std::nullopt;
    r.touches = std::move(*script);
    return r;
}

// ---------------------------------------------------------------- recording

ReplayRecorder::ReplayRecorder(uint64_t seed) {
    _replay.seed = seed;
    _replay.clock = DeviceClock::Now().secondsSinceEpoch;
    // Only the in-memory stores can list their values. With another kind of store the field stays
    // null.
    if (auto* prefs = dynamic_cast<MemoryPreferenceStore*>(&PreferenceStore::Current()))
        _replay.preferences = MemoryPreferenceStore::ToJson(prefs->Values());
    if (auto* saves = dynamic_cast<MemorySaveFileStore*>(&SaveFileStore::Current())) {
        // Set even when there are no saves, so that an empty store is recorded as {} and not as
        // null.
        _replay.saves = Json::object();
        for (const auto& [key, value] : saves->Values())
            _replay.saves[key] = value;
    }
    // The screen the game's scene is made with (the desktop window comes later).
    _replay.screens.push_back({0, Input::ScreenSize(), Input::ScreenDpi()});
    // The listener holds `this`, so the recorder must stay where it is while it listens, and the
    // destructor has to take the listener away.
    Input::SetFeedListener([this](bool down, bool cancel, Vec2 p) { OnFeed(down, cancel, p); });
}

ReplayRecorder::~ReplayRecorder() {
    Input::SetFeedListener(nullptr);
}

void ReplayRecorder::OnFrame(int64_t frame, float realDelta) {
    _frame = frame;
    _replay.frames = std::max(_replay.frames, frame);
    // Compared exactly, since a replay must repeat the very same step. A run of 299 equal frames
    // followed by a longer one gives two entries, at frames 1 and 300.
    if (_replay.frameTimes.empty() || _replay.frameTimes.back().seconds != realDelta)
        _replay.frameTimes.push_back({frame, realDelta});
    Vec2 size = Input::ScreenSize();
    float dpi = Input::ScreenDpi();
    if (_replay.screens.empty() || _replay.screens.back().size != size || _replay.screens.back().dpi != dpi)
        _replay.screens.push_back({frame, size, dpi});
}

void ReplayRecorder::AddRequest(std::string name) {
    // `_frame` changes only in OnFrame, which the loop calls after beforeFrame. A request made
    // between frames 6 and 7, or in the beforeFrame hook of frame 7, therefore finds 6 here and is
    // filed under 7.
    _replay.requests.push_back({_frame + 1, std::move(name)});
}

void ReplayRecorder::OnFeed(bool down, bool cancel, Vec2 position) {
    const int64_t frame = _frame + 1;
    TouchScript& t = _replay.touches;
    // Cancel is tested before `down` and ends the touch whatever `down` says. A cancel or a
    // release with no touch under way writes nothing, so the script gets no end without a
    // beginning.
    if (cancel) {
        if (_down) t.Cancel(frame);
        _down = false;
    } else if (down && !_down) {
        t.Down(frame, position);
        _down = true;
    } else if (down) {
        // Only where the finger is when the frame reads it counts: a move follows the last one of
        // its frame.
        if (!t.Empty() && t.Entries().back().frame == frame &&
            t.Entries().back().action == TouchScript::Action::Move)
            t.ReplaceLast(position);
        else
            t.Move(frame, position);
    } else if (_down) {
        t.Up(frame, position);
        _down = false;
    }
}

// ---------------------------------------------------------------- replaying

void StartReplay(const Replay& replay) {
    auto prefs = std::make_shared<MemoryPreferenceStore>();
    if (replay.preferences.is_object()) {
        std::vector<MemoryPreferenceStore::Problem> problems;
        // Values that cannot be read are gathered in `problems` and dropped, and the replay goes
        // on without them. Each remaining value holds one of the types tested below, which picks
        // the setter.
        for (const auto& [key, value] : MemoryPreferenceStore::FromJson(replay.preferences, problems)) {
            if (const auto* i = std::get_if<int32_t>(&value)) prefs->SetInt(key, *i);
            if (const auto* f = std::get_if<float>(&value)) prefs->SetFloat(key, *f);
            if (const auto* t = std::get_if<std::string>(&value)) prefs->SetString(key, *t);
        }
        prefs->Flush();
    }
    auto saves = std::make_shared<MemorySaveFileStore>();
    if (replay.saves.is_object()) {
        for (const auto& [key, value] : replay.saves.items())
            saves->Save(key, value);
        saves->Flush();
    }
    PreferenceStore::Install(prefs);
    SaveFileStore::Install(saves);
    Random::Seed(replay.seed);
    // RunReplay moves the clock by hand, frame by frame, from the date set here.
    DeviceClock::SetNow(DateTime{replay.clock});
    if (!replay.screens.empty()) Input::SetScreen(replay.screens.front().size, replay.screens.front().dpi);
}

void RunReplay(GameLoop& loop, const Replay& replay,
               const std::function<void(const std::string&)>& onRequest) {
    TouchScriptPlayer touches(replay.touches);
    size_t nextScreen = 0, nextRequest = 0;
    // Kept so that it can still run first inside the new hook, and be put back at the end.
    auto before = loop.beforeFrame;
    // StartReplay has set the first screen.
    if (!replay.screens.empty() && replay.screens.front().frame == 0) nextScreen = 1;
    // The hook refers to this function's locals, so it must not stay on the loop after the
    // function returns.
    loop.beforeFrame = [&](int64_t frame) {
        if (before) before(frame);
        // Several entries due at the same frame are applied in order and the last one stays. The
        // screen is set before the touches are fed, so that the frame reads both as they were
        // recorded.
        while (nextScreen < replay.screens.size() && replay.screens[nextScreen].frame <= frame) {
            Input::SetScreen(replay.screens[nextScreen].size, replay.screens[nextScreen].dpi);
            ++nextScreen;
        }
        touches.Feed(frame);
        // The index moves on even without a callback, or this loop would never end.
        while (nextRequest < replay.requests.size() && replay.requests[nextRequest].frame <= frame)
            if (onRequest)
                onRequest(replay.requests[nextRequest++].name);
            else
                ++nextRequest;
    };
    // The loop numbers its frames from the scene's own count, so the scene must not have run a
    // frame yet for the two numberings to agree.
    for (int64_t frame = 1; frame <= replay.frames; ++frame) {
        float seconds = replay.FrameTimeAt(frame);
        DeviceClock::Advance(seconds);
        loop.Frame(seconds);
    }
    loop.beforeFrame = before;
}

} // namespace Engine
