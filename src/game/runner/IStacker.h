// IStacker: the cup stack as cups and obstacles see it.
#pragma once

#include "game/runner/IStackable.h"

#include <vector>

namespace Engine {
class SceneObject;
}

namespace Game {

class IStacker {
public:
    virtual ~IStacker() = default;

    // Index 0 is the cup nearest the runner, the last index the cup farthest ahead.
    virtual std::vector<StackableRef>& Stacks() = 0;
    virtual void SetStacks(std::vector<StackableRef> stacks) = 0;
    // Parent of stacked cups.
    virtual Engine::SceneObject* StackHolder() const = 0;
    virtual void SetStackHolder(Engine::SceneObject* holder) = 0;
    // What the first cup follows.
    virtual Engine::SceneObject* FollowTarget() const = 0;
    virtual void SetFollowTarget(Engine::SceneObject* target) = 0;

    virtual void Stack(IStackable& stackable) = 0;
    virtual void Unstack(IStackable& stackable) = 0;
    virtual void HandleStackMovement() = 0;
};

} // namespace Game
