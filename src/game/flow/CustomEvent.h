// CustomEvent: a typed one-argument event channel passed around as a value. Its list always
// starts with one shared do-nothing listener per argument type, which nobody can remove, so the
// list is never empty. CustomEvents holds the game's channels.
#pragma once

#include "platform/core/Event.h"

#include <memory>

namespace Game {

class IStackable;

template <class T>
class CustomEvent {
public:
    using Listener = std::function<void(T)>;

    CustomEvent() { _event.Add(NoOpKey(), NoOp()); }

    void AddListener(const void* key, Listener listener) { _event.Add(key, std::move(listener)); }
    // Removes the most recent subscription of `key`; the do-nothing listener cannot be removed.
    void RemoveListener(const void* key) {
        if (key != NoOpKey()) _event.Remove(key);
    }
    void Invoke(T param) const { _event.Invoke(param); }
    int ListenerCount() const { return _event.Count(); }
    void Reset() {
        _event.Clear();
        _event.Add(NoOpKey(), NoOp());
    }

private:
    static const void* NoOpKey() {
        static const char key = 0;
        return &key;
    }
    static const Listener& NoOp() {
        static const Listener noOp = [](T) {};
        return noOp;
    }
    Engine::Event<T> _event;
};

class CustomEvents {
public:
    // The cup a cutting obstacle hit.
    static CustomEvent<IStackable*>& OnObstacleCollision();
    static CustomEvent<IStackable*>& OnGravityObstacleCollision();
    // A cup an obstacle took out of the stack (cut off, dropped, crushed or grabbed), raised
    // while it is still stacked; never for cups sold or cashed in at the finish.
    static CustomEvent<IStackable*>& OnCupLost();
    // A cup that has just joined the stack.
    static CustomEvent<IStackable*>& OnCupJoined();
};

} // namespace Game
