/*
 * Plays a money item's flight as one tween sequence on its own object, while OnUpdate adds the
 * spin frame by frame. The sequence moves and scales but leaves the rotation alone, so the two do
 * not disturb each other. StartAnimation has to run first, since OnUpdate does nothing until it
 * sets the flag.
 */
#include "game/runner/Money3D.h"

#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"

namespace Game {

void Money3D::Reflect(Engine::TypeBuilder<Money3D>& t) {
    t.Field("moveSpeed", &Money3D::moveSpeed).Field("rotateSpeed", &Money3D::rotateSpeed);
}

void Money3D::StartAnimation(Engine::Vec3 startPosition, Engine::Vec3 endPosition, int i, float spawnRange,
                             float spawnDuration, float scaleDuration, float UIMoveDuration,
                             std::function<void()> completeCallback) {
    Engine::SceneObject& o = GetObject();
    o.SetLocalPosition(startPosition);
    _isActive = true;
    // The authored scale is read before it is zeroed, because the pop grows back to it and the
    // flight shrinks to a fifth of it.
    Engine::Vec3 s = o.LocalScale();
    o.SetLocalScale(Engine::Vec3(0.0f));

    // The item's own up, in its parent's frame (local positions are in that frame).
    Engine::Vec3 up = o.LocalRotation() * Engine::Up;
    // At least a tenth of the range, so every item visibly leaves its spawn point: a spawnRange of
    // 2 gives 0.2 to 2.
    float r = Engine::Random::Range(0.1f * spawnRange, spawnRange);
    Engine::Vec3 spread = startPosition + up * r;

    auto sequence = Engine::Tween::Sequence();
    sequence.SetTarget(o);
    // Item 10 waits 0.1 s before it pops out and another 0.5 s before it flies off, which strings
    // a burst out into a line.
    sequence.AppendInterval(i * 0.01f)
        .Append(Engine::Tween::MoveLocal(o, spread, spawnDuration).SetEase(Engine::Ease::OutCirc))
        .Join(Engine::Tween::Scale(o, s, scaleDuration))
        .AppendInterval(i * 0.05f)
        .Append(Engine::Tween::MoveLocal(o, endPosition, UIMoveDuration).SetEase(Engine::Ease::InBack))
        .Join(Engine::Tween::Scale(o, s * 0.2f, UIMoveDuration).SetEase(Engine::Ease::InBack))
        .OnComplete([callback = std::move(completeCallback)] {
            if (callback) callback();
        });
}

void Money3D::OnUpdate() {
    if (!_isActive) return;
    Engine::SceneObject& o = GetObject();
    float degrees = rotateSpeed * GetScene().GetTime().deltaTime;
    // Multiplying on the right turns the item about its own x axis, however it is already rotated.
    o.SetLocalRotation(o.LocalRotation() * glm::angleAxis(degrees * Engine::Deg2Rad, Engine::Right));
}

} // namespace Game

TR_COMPONENT(Game::Money3D, "Money3D")
