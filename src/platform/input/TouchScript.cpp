// TouchScript: building, parsing and replaying scripted touches.
#include "platform/input/TouchScript.h"

#include "platform/core/FloatText.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/input/Input.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace Engine {

namespace {

// Turns scripted touches from text, JSON or builder calls into one list of entries ordered by
// frame, and replays that list into Input. Load reads a resource and hands it to Parse, which
// picks FromJson or ParseCompact by the first character that is not whitespace; both check an
// entry before passing it to TouchScript::Add, which keeps the order. Parsing stops at the first
// bad entry, logs it and returns nullopt. ToText writes the compact form that ParseCompact reads.
// TouchScriptPlayer::Feed depends on the frame order, since its index into the list only moves
// forward.
const char* ActionName(TouchScript::Action a) {
    switch (a) {
    case TouchScript::Action::Down:
        return "down";
    case TouchScript::Action::Move:
        return "move";
    case TouchScript::Action::Up:
        return "up";
    case TouchScript::Action::Cancel:
        return "cancel";
    }
    return "?";
}

// Matches case-sensitively, so "Down" gives nullopt. The long names must stay equal to those of
// ActionName, or text written by ToText could no longer be parsed.
std::optional<TouchScript::Action> ActionFromName(std::string_view name) {
    if (name == "down" || name == "d") return TouchScript::Action::Down;
    if (name == "move" || name == "m") return TouchScript::Action::Move;
    if (name == "up" || name == "u") return TouchScript::Action::Up;
    if (name == "cancel" || name == "c") return TouchScript::Action::Cancel;
    return std::nullopt;
}

// Only logs; the refusal is up to the caller. Callers write `return Report(...), std::nullopt`,
// where the comma operator runs the log first and then yields the empty result. `entry` counts
// from 0.
void Report(std::string_view source, size_t entry, std::string_view field, std::string_view value) {
    constexpr size_t kShown = 80; // a bad entry can be a whole file's line
    std::string shown(value.substr(0, kShown));
    if (value.size() > kShown) shown += "...";
    Log::Error(std::string(source) + ": entry " + std::to_string(entry) + ", " + std::string(field) +
               ": bad value \"" + shown + "\"; the touch script is ignored");
}

// The returned views point into `s`, so its text must outlive them. A run of whitespace is one
// gap: "10  down" gives two words, and a blank item gives an empty list.
std::vector<std::string_view> SplitWords(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        // isspace is undefined for negative values other than EOF, and a plain char holding a
        // non-ASCII byte may be negative, hence the cast.
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        size_t start = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

// The whole word must be consumed, so "12x" fails although from_chars reads 12 from it. A number
// too large for int64_t fails through `ec`, and negative frames are refused.
bool ParseFrame(std::string_view word, int64_t& out) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size() && out >= 0;
}

bool ParseCoordinate(std::string_view word, float& out) {
    // Like from_chars, this does not accept a leading '+', which is fine here.
    auto [end, ec] = FloatFromChars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size() && std::isfinite(out);
}

std::optional<TouchScript> ParseCompact(std::string_view text, std::string_view source) {
    TouchScript script;
    size_t entry = 0;
    size_t pos = 0;
    // The `<=` lets the item after a trailing separator run as an empty one. The last item sets
    // `pos` to size + 1, which ends the loop; an empty text passes once and gives an empty script,
    // not an error.
    while (pos <= text.size()) {
        size_t end = text.find_first_of(";\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view item = text.substr(pos, end - pos);
        pos = end + 1;
        // Cut before the split into words, so an item holding nothing but a comment has no words
        // and is skipped without being counted as an entry.
        if (size_t hash = item.find('#'); hash != std::string_view::npos) item = item.substr(0, hash);
        auto words = SplitWords(item);
        if (words.empty()) continue;
        int64_t frame = 0;
        if (!ParseFrame(words[0], frame)) return Report(source, entry, "frame", words[0]), std::nullopt;
        if (words.size() < 2) return Report(source, entry, "action", ""), std::nullopt;
        auto action = ActionFromName(words[1]);
        if (!action) return Report(source, entry, "action", words[1]), std::nullopt;
        Vec2 p(0.0f);
        bool needsPosition = *action != TouchScript::Action::Cancel;
        // A cancel may stand alone, but once it has extra words it needs both coordinates like the
        // other actions: "12 cancel" and "12 cancel 5 6" pass, "12 cancel 5" is refused.
        if (needsPosition || words.size() > 2) {
            if (words.size() != 4) return Report(source, entry, "position", item), std::nullopt;
            if (!ParseCoordinate(words[2], p.x)) return Report(source, entry, "x", words[2]), std::nullopt;
            if (!ParseCoordinate(words[3], p.y)) return Report(source, entry, "y", words[3]), std::nullopt;
        }
        script.Add(frame, *action, p);
        ++entry;
    }
    return script;
}

} // namespace

TouchScript& TouchScript::Add(int64_t frame, Action action, Vec2 position) {
    // A cancel has no place (the text form writes none), so one read with a position equals
    // the same script written and read again.
    Entry e{std::max<int64_t>(frame, 0), action, action == Action::Cancel ? Vec2(0.0f) : position};
    // upper_bound finds the first entry with a later frame, so a new entry goes behind those of
    // its own frame. With frames 1, 5, 5, 9, another 5 is inserted at index 3.
    auto at = std::upper_bound(_entries.begin(), _entries.end(), e.frame,
                               [](int64_t f, const Entry& x) { return f < x.frame; });
    _entries.insert(at, e);
    return *this;
}

// Relies on Add keeping call order within a frame. If the up came first, the player would drop it
// for want of a finger down, and the down would then stay held.
TouchScript& TouchScript::Tap(int64_t frame, Vec2 position) {
    return Down(frame, position).Up(frame, position);
}

// Drag(10, from, to, 4) gives a down at 10, moves at 11 to 14 covering 25, 50, 75 and 100 percent
// of the way, and an up at 15.
TouchScript& TouchScript::Drag(int64_t frame, Vec2 from, Vec2 to, int steps) {
    // Guards the division below; zero or negative steps become a single move straight to `to`.
    steps = std::max(steps, 1);
    Down(frame, from);
    for (int k = 1; k <= steps; ++k)
        Move(frame + k, from + (to - from) * (static_cast<float>(k) / steps));
    return Up(frame + steps + 1, to);
}

std::string TouchScript::ToText() const {
    // Without streams: the browser build links no iostreams.
    std::string out;
    auto number = [&out](float v) {
        char text[32];
        // If the conversion fails, the appended range is empty and no half-written number gets
        // into the text.
        auto [end, ec] = FloatToChars(text, text + sizeof text, v);
        out.append(text, ec == std::errc() ? end : text);
    };
    for (size_t i = 0; i < _entries.size(); ++i) {
        const Entry& e = _entries[i];
        if (i) out += "; ";
        out += std::to_string(e.frame);
        out += ' ';
        out += ActionName(e.action);
        if (e.action != Action::Cancel) {
            out += ' ';
            number(e.position.x);
            out += ' ';
            number(e.position.y);
        }
    }
    return out;
}

// Text that is empty or all whitespace has no first character to test; it goes to ParseCompact and
// comes back as an empty script.
std::optional<TouchScript> TouchScript::Parse(std::string_view text, std::string_view source) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && (text[first] == '[' || text[first] == '{')) {
        JsonText::Parsed parsed = JsonText::Parse(text);
        if (!parsed.value) {
            Log::Error(std::string(source) + ": not valid JSON (" + parsed.error +
                       "); the touch script is ignored");
            return std::nullopt;
        }
        return FromJson(*parsed.value, source);
    }
    return ParseCompact(text, source);
}

// Accepts the bare array, or an object whose "touches" is either the array or compact text.
// Entries are numbered by array index in error lines.
std::optional<TouchScript> TouchScript::FromJson(const nlohmann::json& json, std::string_view source) {
    const nlohmann::json* list = &json;
    if (json.is_object()) {
        auto it = json.find("touches");
        if (it == json.end()) {
            Log::Error(std::string(source) + ": field \"touches\" is missing; the touch script is ignored");
            return std::nullopt;
        }
        list = &*it;
        // The compact text form inside an object (a recorded run).
        if (list->is_string()) return ParseCompact(list->get<std::string>(), source);
    }
    if (!list->is_array()) {
        Log::Error(std::string(source) + ": field \"touches\": expected an array, got " +
                   JsonText::Excerpt(*list));
        return std::nullopt;
    }
    TouchScript script;
    for (size_t i = 0; i < list->size(); ++i) {
        const auto& e = (*list)[i];
        if (!e.is_object()) return Report(source, i, "entry", JsonText::Excerpt(e)), std::nullopt;
        auto frame = e.find("frame");
        if (frame == e.end() || !frame->is_number_integer() || frame->get<int64_t>() < 0)
            return Report(source, i, "frame", frame == e.end() ? "" : JsonText::Excerpt(*frame)),
                   std::nullopt;
        auto actionField = e.find("action");
        std::optional<Action> action;
        if (actionField != e.end() && actionField->is_string())
            action = ActionFromName(actionField->get<std::string>());
        if (!action)
            return Report(source, i, "action", actionField == e.end() ? "" : JsonText::Excerpt(*actionField)),
                   std::nullopt;
        Vec2 p(0.0f);
        // A cancel may leave out either coordinate, which then stays 0, but one that is present is
        // still checked. The other actions need both.
        for (int axis = 0; axis < 2; ++axis) {
            const char* name = axis == 0 ? "x" : "y";
            auto v = e.find(name);
            if (v == e.end() && *action == Action::Cancel) continue;
            // Beyond float range the conversion itself would be undefined, so it is refused first.
            if (v == e.end() || !v->is_number() || !std::isfinite(v->get<double>()) ||
                std::fabs(v->get<double>()) > std::numeric_limits<float>::max())
                return Report(source, i, name, v == e.end() ? "" : JsonText::Excerpt(*v)), std::nullopt;
            p[axis] = v->get<float>();
        }
        script.Add(frame->get<int64_t>(), *action, p);
    }
    return script;
}

std::optional<TouchScript> TouchScript::Load(std::string_view resourcePath) {
    auto text = Resources::ReadText(resourcePath);
    if (!text) {
        Log::Error("touch script \"" + std::string(resourcePath) + "\" not found");
        return std::nullopt;
    }
    return Parse(*text, resourcePath);
}

// Entries due by `frame` go out in list order, and `_next` remembers where to go on, so repeating
// a frame number feeds nothing twice.
void TouchScriptPlayer::Feed(int64_t frame) {
    const auto& entries = _script.Entries();
    while (_next < entries.size() && entries[_next].frame <= frame) {
        const TouchScript::Entry& e = entries[_next++];
        switch (e.action) {
        case TouchScript::Action::Down:
            _down = true;
            Input::FeedPointer(true, e.position);
            break;
        case TouchScript::Action::Move:
            // A move with no finger down is a hover; touches have none.
            if (_down) Input::FeedPointer(true, e.position);
            break;
        case TouchScript::Action::Up:
            // An up without a down feeds nothing. The same holds after a cancel, which clears
            // `_down`, so "5 cancel; 6 up 1 1" ends the touch once.
            if (_down) Input::FeedPointer(false, e.position);
            _down = false;
            break;
        case TouchScript::Action::Cancel:
            if (_down) Input::FeedCancel();
            _down = false;
            break;
        }
    }
    // The max keeps a call with an older frame from turning FeedNextFrame back: after Feed(7),
    // Feed(3) leaves the next frame at 8.
    _nextFrame = std::max(_nextFrame, frame + 1);
}

} // namespace Engine
