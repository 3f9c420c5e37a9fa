/*
 * Holds one channel for each cup event, built on the first call and shared by all callers through
 * the returned reference.
 */
#include "game/flow/CustomEvent.h"

#include "platform/core/Statics.h"

namespace Game {

CustomEvent<IStackable*>& CustomEvents::OnObstacleCollision() {
    static CustomEvent<IStackable*> channel;
    return channel;
}

CustomEvent<IStackable*>& CustomEvents::OnGravityObstacleCollision() {
    static CustomEvent<IStackable*> channel;
    return channel;
}

CustomEvent<IStackable*>& CustomEvents::OnCupLost() {
    static CustomEvent<IStackable*> channel;
    return channel;
}

CustomEvent<IStackable*>& CustomEvents::OnCupJoined() {
    static CustomEvent<IStackable*> channel;
    return channel;
}

// Reset, unlike a bare clear, puts the do-nothing listener back. A channel added above needs its
// own line here.
TR_STATIC_RESET([] {
    CustomEvents::OnObstacleCollision().Reset();
    CustomEvents::OnGravityObstacleCollision().Reset();
    CustomEvents::OnCupLost().Reset();
    CustomEvents::OnCupJoined().Reset();
})

} // namespace Game
