// IPathFollower: what the level controller asks of the runner it clones for every level, so the
// level code does not depend on the runner's own classes. The runner's root component
// implements it; the list is handed over before the runner's first frame.
#pragma once

#include "platform/spline/SplinePath.h"

#include <vector>

namespace Game {

class IPathFollower {
public:
    virtual ~IPathFollower() = default;
    // The level's paths in track order. May be empty when a level could not be built; the
    // follower must then stand still rather than fail.
    virtual void SetSplineList(std::vector<Engine::Ref<Engine::SplinePath>> list) = 0;
};

} // namespace Game
