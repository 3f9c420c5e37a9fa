// KeyboardFeed: the backend-neutral way text and keys reach the UI. Desktop hosts call it from
// their key and character callbacks; the web build will call it from the page's (on-screen)
// keyboard. The UI module drains it once per frame: text goes to the focused input field, keys
// toggle the debug console. Backends that show an on-screen keyboard listen to
// onKeyboardRequested.
#pragma once

#include "platform/core/Event.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine::UI {

class KeyboardFeed {
public:
    enum class Key {
        Unknown,
        Backspace,
        Delete,
        Enter,
        Escape,
        Tab,
        Left,
        Right,
        Up,
        Down,
        Home,
        End,
        Backquote,
        F1
    };

    // Typed text, UTF-8 (one character or a pasted run).
    static void FeedText(std::string_view utf8);
    // A key went down (repeats count as presses).
    static void FeedKey(Key key);

    struct Entry {
        Key key = Key::Unknown; // Unknown: a text entry
        std::string text;
    };
    // What arrived since the last call, in order.
    static std::vector<Entry> Drain();

    // An input field wants text: backends with an on-screen keyboard open it with the present
    // text, and close it on onKeyboardClosed.
    static Event<const std::string&>& OnKeyboardRequested();
    static Event<>& OnKeyboardClosed();
};

} // namespace Engine::UI
