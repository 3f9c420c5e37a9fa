// MenuReturnPrompts: what comes up over the menu when a won level returns to it (the
// leaderboard's climb, then the rating prompt), one at a time, lowest order first.
//
// The game manager calls Run() when the change from the success screen to the menu completes
// (behind the fade cover, after the next level was built). Each prompt is then asked in turn:
// it either shows itself and calls `done` once the player has closed it, or calls `done` at
// once when it has nothing to show. Closed() is raised when the last prompt is done, also when
// none showed, so whatever must wait until the menu is free listens to it.
//
// A failed or skipped level does not run the prompts. A prompt whose owner is removed while it
// shows counts as done; a `done` called twice, or after a newer Run(), is ignored.
#pragma once

#include "platform/core/Event.h"

#include <functional>

namespace Game {

class MenuReturnPrompts {
public:
    // Orders of the game's own prompts; leave gaps for others.
    static constexpr int LeaderboardOrder = 100;
    static constexpr int RatingOrder = 200;

    struct Prompt {
        int order = 0;
        // Shows the prompt, or calls `done` at once when there is nothing to show.
        std::function<void(std::function<void()> done)> show;
        // Presses what a player would press to leave the prompt now (bots, tests); false when
        // nothing can be pressed yet. Optional.
        std::function<bool()> dismiss;
    };

    // One prompt per owner; adding again replaces it (from the next Run on).
    static void Add(const void* owner, Prompt prompt);
    static void Remove(const void* owner);

    static void Run();
    // A prompt of the running return is on screen.
    static bool IsShowing();
    // The dismiss of the prompt on screen; false when there is none or it cannot be left yet.
    static bool Dismiss();

    static Engine::Event<>& Closed();

    // Forgets every prompt and any return in progress (tests, between runs).
    static void Clear();
};

} // namespace Game
