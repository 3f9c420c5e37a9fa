/*
 * Collects typed text and key presses in one process-wide queue until Drain takes them, and owns
 * the two keyboard events. The queue has no lock, so feeding and draining belong on one thread.
 */
#include "platform/ui/KeyboardFeed.h"

#include "platform/core/Statics.h"

namespace Engine::UI {

namespace {
std::vector<KeyboardFeed::Entry>& Queue() {
    static std::vector<KeyboardFeed::Entry> queue;
    return queue;
}
// A stuck backend (or a paste of a book) must not grow the queue without end between frames.
constexpr size_t MaxQueued = 512;
} // namespace

TR_STATIC_RESET([] {
    Queue().clear();
    KeyboardFeed::OnKeyboardRequested().Clear();
    KeyboardFeed::OnKeyboardClosed().Clear();
});

void KeyboardFeed::FeedText(std::string_view utf8) {
    if (utf8.empty() || Queue().size() >= MaxQueued) return;
    Queue().push_back(Entry{Key::Unknown, std::string(utf8.substr(0, 1024))});
}

void KeyboardFeed::FeedKey(Key key) {
    if (key == Key::Unknown || Queue().size() >= MaxQueued) return;
    Queue().push_back(Entry{key, {}});
}

std::vector<KeyboardFeed::Entry> KeyboardFeed::Drain() {
    std::vector<Entry> out;
    // Swapping empties the queue at once, so entries fed while the caller works through these wait
    // for the next call.
    out.swap(Queue());
    return out;
}

Event<const std::string&>& KeyboardFeed::OnKeyboardRequested() {
    static Event<const std::string&> event;
    return event;
}

Event<>& KeyboardFeed::OnKeyboardClosed() {
    static Event<> event;
    return event;
}

} // namespace Engine::UI
