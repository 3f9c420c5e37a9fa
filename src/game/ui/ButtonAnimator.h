// ButtonAnimator: a button shrinks while pressed and springs back when released, with a light
// haptic tap on the press, so every press answers at once. The touch area keeps its full size
// while the button shrinks: a transparent "ClickableArea" child, resized on every step of the
// scale tween, catches the finger over the button's resting rectangle.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/tween/Ease.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace Game {

class ButtonAnimator : public Engine::Component,
                       public Engine::UI::IPointerDownHandler,
                       public Engine::UI::IPointerUpHandler {
public:
    float buttonScaleOnPointerDown = 0.8f;

    Engine::Ref<Engine::UI::Image> clickableAreaPlaceholder;

    void OnCreate() override;
    void OnPointerDown(Engine::UI::PointerEventData& data) override;
    void OnPointerUp(Engine::UI::PointerEventData& data) override;

    static void Reflect(Engine::TypeBuilder<ButtonAnimator>& t);

private:
    bool CanAnimate() const;
    void ScaleTo(Engine::Vec3 scale, Engine::Ease::Type ease);
    void ResizePlaceholder();

    Engine::Ref<Engine::UI::Button> _button;
    Engine::Ref<Engine::UI::RectTransform> _rectTransform;
    Engine::Vec2 _originalSizeDelta{0.0f};
    Engine::Vec3 _originalScale{1.0f};
};

} // namespace Game
