// GenericPool<T>: the pool of clones that carry a component T on their root, handed out as that
// component and switched off while parked (see PoolBase). A pool of a given T is registered
// where T lives: TR_COMPONENT(Game::GenericPool<Foo>, "FooPool").
#pragma once

#include "game/economy/PoolBase.h"

namespace Game {

template <class T>
class GenericPool : public PoolBase<T> {
public:
    static void Reflect(Engine::TypeBuilder<GenericPool>& t) { PoolBase<T>::ReflectFields(t); }
};

} // namespace Game
