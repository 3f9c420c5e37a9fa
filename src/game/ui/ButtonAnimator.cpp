/*
 * Scales a button by tweens on press and release while an invisible child keeps the touch area
 * constant. Creation records the resting size and scale, and all later animation is computed from
 * those two values, so repeated presses do not accumulate. Each tween step calls
 * ResizePlaceholder, which enlarges the child by as much as its parent has shrunk.
 */
#include "game/ui/ButtonAnimator.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/services/Haptics.h"
#include "platform/tween/Tween.h"

#include <glm/geometric.hpp>

namespace Game {

using Engine::Vec2;
using Engine::Vec3;

void ButtonAnimator::Reflect(Engine::TypeBuilder<ButtonAnimator>& t) {
    t.Field("buttonScaleOnPointerDown", &ButtonAnimator::buttonScaleOnPointerDown);
}

void ButtonAnimator::OnCreate() {
    Engine::SceneObject& self = GetObject();
    _button = Engine::Ref<Engine::UI::Button>(self.GetComponent<Engine::UI::Button>());
    auto* rect = self.GetComponent<Engine::UI::RectTransform>();
    // Returning here leaves _rectTransform null, so CanAnimate stays false and a press gives
    // neither the tween nor the haptic.
    if (!rect) {
        Engine::Log::Error(self.Path() +
                           ": ButtonAnimator needs a RectTransform; the button will not shrink");
        return;
    }
    _rectTransform = Engine::Ref<Engine::UI::RectTransform>(rect);
    _originalSizeDelta = rect->Size();
    _originalScale = self.LocalScale();

    // The touch area: transparent, centred on the button, as big as its resting rectangle.
    Engine::SceneObject& area = GetScene().CreateObject("ClickableArea");
    auto& areaRect = area.AddComponent<Engine::UI::RectTransform>();
    auto& image = area.AddComponent<Engine::UI::Image>();
    image.SetColor(Engine::Color(0, 0, 0, 0));
    area.SetParent(&self, /*keepWorldPose*/ true);
    area.SetPosition(self.Position());
    // Set after parenting, so the scale is relative to the button and the area shrinks and grows
    // with it.
    area.SetLocalScale(Vec3(1.0f));
    areaRect.SetPivot({0.5f, 0.5f});
    // Both anchors sit on one point, which makes the size delta the area's actual size.
    areaRect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    areaRect.SetAnchoredPosition({0.0f, 0.0f});
    areaRect.SetSizeDelta(_originalSizeDelta);
    clickableAreaPlaceholder = Engine::Ref<Engine::UI::Image>(&image);
}

bool ButtonAnimator::CanAnimate() const {
    return _button && _button->IsInteractable() && _button->IsEnabled() && _rectTransform;
}

void ButtonAnimator::ResizePlaceholder() {
    if (!clickableAreaPlaceholder) return;
    const float current = glm::length(GetObject().LocalScale());
    // A button scaled to nothing has no area to keep.
    if (!(current > 1e-6f)) return;
    // At a uniform scale of 0.8 from a resting 1.0 the factor is 1.25: a 200-wide area becomes
    // 250, and 250 x 0.8 is 200 again.
    const float factor = glm::length(_originalScale) / current;
    if (auto* rect = clickableAreaPlaceholder->GetRectTransform())
        rect->SetSizeDelta(_originalSizeDelta * factor);
}

void ButtonAnimator::ScaleTo(Vec3 scale, Engine::Ease::Type ease) {
    // Stops the running tween first, so a quick release does not compete with the press for the
    // same scale.
    Engine::Tween::Kill(GetObject());
    // The callback holds a Ref rather than a bare this, so a step that comes after the component
    // is gone does nothing.
    Engine::Ref<ButtonAnimator> self(this);
    Engine::Tween::Scale(GetObject(), scale, 0.2f).SetEase(ease).OnUpdate([self] {
        if (self) self->ResizePlaceholder();
    });
}

void ButtonAnimator::OnPointerDown(Engine::UI::PointerEventData&) {
    if (!CanAnimate()) return;
    ScaleTo(_originalScale * buttonScaleOnPointerDown, Engine::Ease::OutBack);
    Engine::Haptics::Current().Play(Engine::Haptics::Feedback::LightImpact);
}

void ButtonAnimator::OnPointerUp(Engine::UI::PointerEventData&) {
    if (!CanAnimate()) return;
    ScaleTo(_originalScale, Engine::Ease::OutBounce);
}

} // namespace Game

TR_COMPONENT(Game::ButtonAnimator, "ButtonAnimator")
