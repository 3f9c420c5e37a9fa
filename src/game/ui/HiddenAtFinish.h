// HiddenAtFinish: fades an overlay out (its CanvasGroup) while the finish camera is in front and
// back in once it leaves, so a pill at the top of the play screen never covers the cash-in and
// the money board. With fromClimb it stays through the cash-in (the level's money flies into it)
// and leaves once the hand reaches the board, so the board's numbers stand clear as it climbs.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace Game {

class HiddenAtFinish : public Engine::Component {
public:
    float fadeSeconds = 0.3f;
    bool fromClimb = false;

    void OnEnable() override;
    void OnUpdate() override;

    static void Reflect(Engine::TypeBuilder<HiddenAtFinish>& t);

private:
    bool Hidden() const;
};

} // namespace Game
