#include "game/flow/MenuReturnPrompts.h"

#include "platform/core/Statics.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Game {

namespace {

struct Entry {
    const void* owner = nullptr;
    MenuReturnPrompts::Prompt prompt;
};

struct State {
    std::vector<Entry> prompts;    // by order; equal orders in the order they were added
    std::vector<Entry> queue;      // the prompts of the running return
    size_t next = 0;               // the next of `queue` to ask
    const void* showing = nullptr; // owner of the prompt on screen
    uint64_t generation = 0;       // of the running return and prompt; stale `done`s compare
    bool asking = false;           // inside a prompt's show
};

State& S() {
    static State state;
    return state;
}

void AskNext();

void Finish(uint64_t generation) {
    State& s = S();
    if (generation != s.generation || !s.showing) return;
    s.showing = nullptr;
    ++s.generation;
    // A prompt that closes inside its own show lets the loop in AskNext go on.
    if (!s.asking) AskNext();
}

void AskNext() {
    State& s = S();
    while (s.next < s.queue.size()) {
        Entry entry = s.queue[s.next++];
        if (!entry.prompt.show) continue;
        s.showing = entry.owner;
        const uint64_t generation = ++s.generation;
        s.asking = true;
        entry.prompt.show([generation] { Finish(generation); });
        s.asking = false;
        if (s.showing) return; // on screen: its done goes on
    }
    s.queue.clear();
    s.next = 0;
    MenuReturnPrompts::Closed().Invoke();
}

} // namespace

void MenuReturnPrompts::Add(const void* owner, Prompt prompt) {
    auto& list = S().prompts;
    list.erase(std::remove_if(list.begin(), list.end(), [owner](const Entry& e) { return e.owner == owner; }),
               list.end());
    auto at = std::upper_bound(list.begin(), list.end(), prompt.order,
                               [](int order, const Entry& e) { return order < e.prompt.order; });
    list.insert(at, Entry{owner, std::move(prompt)});
}

void MenuReturnPrompts::Remove(const void* owner) {
    State& s = S();
    auto drop = [owner](std::vector<Entry>& list) {
        list.erase(
            std::remove_if(list.begin(), list.end(), [owner](const Entry& e) { return e.owner == owner; }),
            list.end());
    };
    drop(s.prompts);
    // Not asked yet in the running return: skipped. On screen: done.
    for (size_t i = s.next; i < s.queue.size(); ++i)
        if (s.queue[i].owner == owner) s.queue[i].prompt.show = nullptr;
    if (s.showing == owner) Finish(s.generation);
}

void MenuReturnPrompts::Run() {
    State& s = S();
    // A new return replaces one still in progress; the old prompt's done is then stale.
    s.showing = nullptr;
    ++s.generation;
    s.queue = s.prompts;
    s.next = 0;
    if (!s.asking) AskNext();
}

bool MenuReturnPrompts::IsShowing() {
    return S().showing != nullptr;
}

bool MenuReturnPrompts::Dismiss() {
    State& s = S();
    if (!s.showing || s.next == 0) return false;
    // A copy: leaving the prompt may go on to the next one and clear the queue.
    std::function<bool()> dismiss = s.queue[s.next - 1].prompt.dismiss;
    return dismiss && dismiss();
}

Engine::Event<>& MenuReturnPrompts::Closed() {
    static Engine::Event<> e;
    return e;
}

void MenuReturnPrompts::Clear() {
    S() = State{};
    Closed().Clear();
}

TR_STATIC_RESET([] { MenuReturnPrompts::Clear(); })

} // namespace Game
