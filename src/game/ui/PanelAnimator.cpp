/*
 * Plays a staggered pop-in over a list of objects and signals its end with a separate timer, not
 * from the tweens themselves. SetTransforms fixes the list and the resting scales on the first
 * open, and AnimatePanelOpen reads both by the same index, so they must stay parallel.
 */
#include "game/ui/PanelAnimator.h"

#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace Game {

void PanelAnimator::Reflect(Engine::TypeBuilder<PanelAnimator>& t) {
    t.Field("individualAnimationDuration", &PanelAnimator::individualAnimationDuration)
        .Field("delayBetweenAnimations", &PanelAnimator::delayBetweenAnimations)
        .Field("autoSelectAnimatedObjects", &PanelAnimator::autoSelectAnimatedObjects)
        .Field("animatedTransforms", &PanelAnimator::animatedTransforms);
}

void PanelAnimator::SetTransforms() {
    // Resting scales are read once only: a later open may find children at zero or mid-pop, and
    // that scale would become their target.
    if (_didSetTransforms) return;
    if (autoSelectAnimatedObjects) {
        animatedTransforms.clear();
        for (const auto& child : GetObject().Children()) {
            if (!child->GetComponent<Engine::UI::Image>() && !child->GetComponent<Engine::UI::Text>())
                continue;
            animatedTransforms.emplace_back(child.get());
            _animatedTransformOriginalScales.push_back(child->LocalScale());
        }
    } else {
        // An empty entry still gets a scale, which keeps the indexes aligned.
        for (const auto& t : animatedTransforms)
            _animatedTransformOriginalScales.push_back(t ? t->LocalScale() : Engine::Vec3(1.0f));
    }
    _didSetTransforms = true;
}

void PanelAnimator::AnimatePanelOpen(std::function<void()> onComplete) {
    SetTransforms();
    const float d = individualAnimationDuration;
    const float g = delayBetweenAnimations;
    const size_t n = animatedTransforms.size();
    for (size_t i = 0; i < n; ++i) {
        Engine::SceneObject* child = animatedTransforms[i].Get();
        if (!child) continue;
        const Engine::Vec3 rest = i < _animatedTransformOriginalScales.size()
                                      ? _animatedTransformOriginalScales[i]
                                      : Engine::Vec3(1.0f);
        child->SetLocalScale(Engine::Vec3(0.0f));
        Engine::Tween::Scale(*child, rest, i + 1 == n ? 1.5f * d : d)
            .SetEase(Engine::Ease::OutBack)
            .SetDelay(g * static_cast<float>(i));
    }
    // The end of the sequence is the moment the last child settles. With the default timings that
    // is d + g * n; with others the last pop-in (1.5 * d from g * (n - 1)) may end later, and a
    // completion that measures a scale then would read it mid-overshoot.
    float end = d + g * static_cast<float>(n);
    // With d = 0.4, g = 0.1 and n = 3, the first formula gives 0.7, but the last pop ends at 0.2 +
    // 0.6 = 0.8, so 0.8 is used. With no children the completion still comes after d.
    if (n > 0) end = std::max(end, g * static_cast<float>(n - 1) + 1.5f * d);
    Engine::Tween::DelayedCall(end, [this, onComplete = std::move(onComplete)] {
        if (onComplete) onComplete();
        OnAnimationFinished.Invoke();
    }).SetTarget(*this);
}

} // namespace Game

TR_COMPONENT(Game::PanelAnimator, "PanelAnimator")
