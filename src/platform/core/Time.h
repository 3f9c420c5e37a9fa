// Time: the scene's clocks. Game time is scaled by timeScale; real time is not. Headless runs
// advance real time by the fixed step too, so both are deterministic there.
#pragma once

#include <cstdint>

namespace Engine {

struct Time {
    float deltaTime = 0;         // game seconds of this frame (unscaledDeltaTime * timeScale)
    float unscaledDeltaTime = 0; // real seconds of this frame
    float timeScale = 1;         // 0 stops game time
    double time = 0;             // game seconds since start
    double realtimeSinceStartup = 0;
    int64_t frameCount = 0;
    int targetFrameRate = 60;             // a request to the app backend
    bool realClock = false;               // frames follow the wall clock (windowed hosts), not a fixed step
    float maximumDeltaTime = 1.0f / 3.0f; // one long frame (a stall) counts as at most this
};

} // namespace Engine
