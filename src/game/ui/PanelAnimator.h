// PanelAnimator: opens a panel by popping its children in one after the other (each from scale
// zero to its resting scale with an out-back ease, the last one a little slower) and reports
// when the whole sequence is done. With n children, a pop of d seconds and g seconds between
// starts, the completion runs at d + g x n, the moment the last child settles.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

#include <functional>
#include <vector>

namespace Game {

class PanelAnimator : public Engine::Component {
public:
    float individualAnimationDuration = 0.4f;
    float delayBetweenAnimations = 0.2f;
    // Take the direct children that carry an image or a text label, in hierarchy order.
    bool autoSelectAnimatedObjects = true;
    std::vector<Engine::Ref<Engine::SceneObject>> animatedTransforms;

    // Raised after every completed open, after its onComplete.
    Engine::Event<> OnAnimationFinished;

    // Plays the open sequence; onComplete (may be empty) runs at its end. The children are
    // fixed at the first open; each open starts again from scale zero.
    void AnimatePanelOpen(std::function<void()> onComplete);

    static void Reflect(Engine::TypeBuilder<PanelAnimator>& t);

private:
    void SetTransforms();

    std::vector<Engine::Vec3> _animatedTransformOriginalScales;
    bool _didSetTransforms = false;
};

} // namespace Game
