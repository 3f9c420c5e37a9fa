/*
 * Runs the registered reset callbacks in the order they were added, then gives the random seed,
 * clock and resource loading fixed settings.
 */
#include "platform/core/Statics.h"

#include "platform/core/DeviceClock.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"

#include <vector>

namespace Engine {

namespace {
std::vector<std::function<void()>>& Resets() {
    // Built on first call, so static initializers in other files can register whatever order they
    // run in.
    static std::vector<std::function<void()>> resets;
    return resets;
}
} // namespace

void Statics::AddReset(std::function<void()> reset) {
    Resets().push_back(std::move(reset));
}

void Statics::ResetAll() {
    for (auto& reset : Resets())
        reset();
    Random::Seed(12345);
    DeviceClock::UseSystemClock();
    Resources::ClearCache();
    Resources::SetLoadOnFirstUse(true);
}

} // namespace Engine
