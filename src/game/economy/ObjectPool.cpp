/*
 * Sets the template that later clones come from, reading its path before the pointer is moved
 * away.
 */
#include "game/economy/ObjectPool.h"

namespace Game {

void ObjectPool::SetPoolObject(std::shared_ptr<Engine::Template> templateObject) {
    poolObject.path = templateObject ? templateObject->Path() : std::string();
    poolObject.asset = std::move(templateObject);
}

} // namespace Game

TR_COMPONENT(Game::ObjectPool, "ObjectPool")
