// GameLoop: one frame of the running game, the same on every backend. The desktop host calls
// Frame() from its window loop, the web build from the browser's frame callback, the headless
// app from a plain loop with a fixed step. It never blocks.
//
//   Input::BeginFrame → scene frame (see Scene.h for its order) → stores flushed when changed
//   → the backend renders and presents.
#pragma once

#include "platform/core/Scene.h"

#include <functional>
#include <memory>

namespace Engine {

class ReplayRecorder;

class GameLoop {
public:
    explicit GameLoop(Scene& scene) : _scene(scene) {}

    // Runs before the scene's frame (scripted touches, debug actions of the command line).
    std::function<void(int64_t frame)> beforeFrame;
    // Runs after the scene's frame and the store flush (the bot reads the outcome here).
    std::function<void(int64_t frame)> afterFrame;
    // Told of every frame after beforeFrame, before the frame reads its touch (--record).
    ReplayRecorder* recorder = nullptr;

    void Frame(float realDelta);
    Scene& GetScene() { return _scene; }

private:
    Scene& _scene;
};

// A game for a host whose frames arrive after main has returned (the browser): a first screen
// to draw at once, and the game's loop, made on a later frame while that screen shows. The loop
// owns what its frames touch.
struct DetachedGame {
    std::unique_ptr<Scene> firstScreen; // may be empty: the game is made at once
    std::function<std::shared_ptr<GameLoop>()> makeLoop;
};

// Runs frames at a fixed 1/60 s step until `frames` frames ran (-1: until `keepGoing` says stop).
// Real time advances with the step too, and so does a manual device clock: a headless run of N
// frames means the same thing every time.
void RunHeadless(GameLoop& loop, int frames, const std::function<bool()>& keepGoing = nullptr);

inline constexpr float FixedStep = 1.0f / 60.0f;

} // namespace Engine
