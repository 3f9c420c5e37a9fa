// Money3D: a flying 3D money item. StartAnimation pops it out of its spawn point, spreads it
// upward, then flies it to an end point while it shrinks, spinning about its own x axis all the
// while. Available to other code; the present game does not call it.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

#include <functional>

namespace Game {

class Money3D : public Engine::Component {
public:
    float moveSpeed = 0;   // kept for content; the animation does not use it
    float rotateSpeed = 0; // degrees per second about the item's own x axis

    // `i` staggers items of one burst (0.01 s before the spawn, 0.05 s before the flight, per i).
    void StartAnimation(Engine::Vec3 startPosition, Engine::Vec3 endPosition, int i, float spawnRange,
                        float spawnDuration, float scaleDuration, float UIMoveDuration,
                        std::function<void()> completeCallback = nullptr);

    bool IsAnimating() const { return _isActive; }

    void OnUpdate() override;

    static void Reflect(Engine::TypeBuilder<Money3D>& t);

private:
    bool _isActive = false;
};

} // namespace Game
