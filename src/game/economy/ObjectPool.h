// ObjectPool: the pool of plain clones (the counter's coins), handed out as scene objects and
// switched off while parked. See PoolBase for how pools pre-fill, hand out and grow.
#pragma once

#include "game/economy/PoolBase.h"

#include <memory>

namespace Game {

class ObjectPool : public PoolBase<Engine::SceneObject> {
public:
    // The currency counter gives the pool its coin when it starts.
    void SetPoolObject(std::shared_ptr<Engine::Template> templateObject);

    static void Reflect(Engine::TypeBuilder<ObjectPool>& t) { ReflectFields(t); }
};

} // namespace Game
