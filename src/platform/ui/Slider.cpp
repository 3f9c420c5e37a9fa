/*
 * Keeps a number within two limits and mirrors it in the anchors of a fill and a handle. Pointer
 * input becomes a fraction of the track, then a value, and ends in Set, which stores it, updates
 * the visuals and last raises the event. Direction is applied twice, once when reading the pointer
 * and once when placing the rectangles, and the two must agree or the handle would run away from
 * the finger.
 */
#include "platform/ui/Slider.h"

#include "platform/core/Reflection.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

namespace Engine::UI {

TR_COMPONENT(Engine::UI::Slider, "Slider")

void Slider::Reflect(TypeBuilder<Slider>& t) {
    t.Base<Selectable>()
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::direction)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("value", &Slider::_value);
}

void Slider::Set(float v, bool notify) {
    if (!std::isfinite(v)) v = minValue;
    // The limits may be given in reverse order; std::clamp needs the lower one first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    bool changed = v != _value;
    // Stored and shown before the event, so a listener reading Value() sees the new number. The
    // visuals update even without a change, which OnEnable relies on.
    _value = v;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(v);
}

void Slider::SetValue(float v) {
    Set(v, true);
}

void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

float Slider::NormalizedValue() const {
    // Equal limits leave no range to divide by, so the slider shows as empty.
    if (minValue == maxValue) return 0.0f;
    return InverseLerp(minValue, maxValue, _value);
}

void Slider::SetNormalizedValue(float v) {
    SetValue(Lerp(minValue, maxValue, Clamp01(std::isfinite(v) ? v : 0.0f)));
}

void Slider::UpdateVisuals() {
    float t = NormalizedValue();
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    // The fill spans from the start edge to the value; the handle sits at the value.
    if (RectTransform* fill = fillRect.Get()) {
        Vec2 mn = fill->AnchorMin(), mx = fill->AnchorMax();
        // At t = 0.25 a forward fill spans anchors 0 to 0.25, a reversed one 0.75 to 1.
        mn[axis] = reverse ? 1 - t : 0;
        mx[axis] = reverse ? 1 : t;
        fill->SetAnchors(mn, mx);
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vec2 mn = handle->AnchorMin(), mx = handle->AnchorMax();
        mn[axis] = mx[axis] = reverse ? 1 - t : t;
        handle->SetAnchors(mn, mx);
    }
}

void Slider::SetFromPointer(Vec2 screen) {
    // The track is the fill's parent when there is one, else the slider itself.
    RectTransform* track = nullptr;
    // The fill's anchors are fractions of its parent, so measuring the pointer there makes the
    // fill end under the finger.
    if (RectTransform* fill = fillRect.Get()) track = fill->ParentRect();
    if (!track) track = GetObject().GetComponent<RectTransform>();
    if (!track) return;
    Canvas* canvas = GetObject().GetComponentInParent<Canvas>();
    Vec2 local;
    if (!Points::ScreenToLocalPointInRectangle(*track, screen, canvas ? canvas->ConversionCamera() : nullptr,
                                               local))
        return;
    Rect r = track->GetRect();
    int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    if (r.size[axis] <= 0) return;
    // With r.min -100, size 200 and local 50, t is 0.75, or 0.25 when reversed. Positions past the
    // ends clamp to 0 or 1.
    float t = Clamp01((local[axis] - r.min[axis]) / r.size[axis]);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (IsInteractable()) SetFromPointer(data.position);
}

void Slider::OnBeginDrag(PointerEventData& data) {
    if (IsInteractable()) SetFromPointer(data.position);
}

void Slider::OnDrag(PointerEventData& data) {
    if (IsInteractable()) SetFromPointer(data.position);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Brings a loaded value within the limits and places the rectangles without raising the event.
    Set(_value, false);
}

} // namespace Engine::UI
