// ScrollRect: a scroll view. `content` is a rectangle larger than `viewport` (usually a RectMask)
// that the finger drags; when let go it glides on (inertia) and is pulled back inside the
// bounds (clamped, or elastic). Presses on buttons in the content still click unless the finger
// started a drag. normalizedPosition 0 is the bottom/left end, 1 the top/right end.
#pragma once

#include "platform/core/Event.h"
#include "platform/core/Reflection.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiTypes.h"

namespace Engine::UI {

class RectTransform;

class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };
    TR_NESTED_ENUM(MovementType, {"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2})

    Ref<RectTransform> content;
    Ref<RectTransform> viewport; // empty: this object's rectangle
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    Event<Vec2> onValueChanged;

    Vec2 Velocity() const { return _velocity; }
    void StopMovement() { _velocity = Vec2(0.0f); }
    bool IsDragging() const { return _dragging; }
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);
    float HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v);

    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnLateUpdate() override;

    static void Reflect(TypeBuilder<ScrollRect>& t);

private:
    RectTransform* ViewRect() const;
    // Content bounds and view bounds in the view's local space.
    bool Bounds(Rect& view, Rect& contentBounds) const;
    Vec2 Offset(const Rect& view, const Rect& contentBounds, Vec2 delta) const;
    void SetContentPosition(Vec2 position);
    Vec2 _velocity{0.0f};
    Vec2 _dragStartPointer{0.0f};
    Vec2 _dragStartContent{0.0f};
    Vec2 _lastContent{0.0f};
    bool _dragging = false;
};

} // namespace Engine::UI
