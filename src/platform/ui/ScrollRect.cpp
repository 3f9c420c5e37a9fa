/*
 * Scrolls a content rectangle behind a view by changing the content's anchored position. Bounds
 * measures both in the view's local space, and Offset turns that into the correction that makes
 * the content cover the view again. A drag places the content relative to where the press began,
 * while OnLateUpdate estimates a velocity from the movement and, after release, glides on or
 * springs back. OnBeginDrag must succeed before OnDrag does anything. The normalized positions run
 * from 0 at the left or bottom to 1 at the right or top.
 */
#include "platform/ui/ScrollRect.h"

#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <cmath>
#include <limits>

namespace Engine::UI {

TR_COMPONENT(Engine::UI::ScrollRect, "ScrollRect")

void ScrollRect::Reflect(TypeBuilder<ScrollRect>& t) {
    t.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate);
}

namespace {

// Shrinks an overshoot so that it levels off towards viewSize, keeping its sign. For 100 past the
// edge of a 400 view, 100 * 0.55 / 400 = 0.1375, and (1 - 1 / 1.1375) * 400 is about 48.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards `target` (the usual smooth-damp form).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // The step went past the target, so it lands there with no speed left instead of swinging back
    // and forth.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

} // namespace

// Without a viewport, the rectangle on this object is the view.
RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport.Get()) return v;
    return GetObject().GetComponent<RectTransform>();
}

bool ScrollRect::Bounds(Rect& view, Rect& contentBounds) const {
    RectTransform* v = ViewRect();
    RectTransform* c = content.Get();
    if (!v || !c) return false;
    view = v->GetRect();
    auto corners = c->WorldCorners();
    const SceneObject& vo = v->GetObject();
    Vec3 a = vo.InverseTransformPoint(corners[0]);
    Vec2 mn(a), mx(a);
    // Every corner is compared, because rotation can make a different one the lowest or highest.
    for (const Vec3& w : corners) {
        Vec3 p = vo.InverseTransformPoint(w);
        mn = glm::min(mn, Vec2(p));
        mx = glm::max(mx, Vec2(p));
    }
    contentBounds = Rect{mn, mx - mn};
    if (!std::isfinite(mn.x) || !std::isfinite(mn.y) || !std::isfinite(mx.x) || !std::isfinite(mx.y))
        return false;
    // Content smaller than the view is treated as the view's size, kept around its pivot.
    Vec2 excess = view.size - contentBounds.size;
    Vec2 pivot = c->Pivot();
    for (int axis = 0; axis < 2; ++axis)
        if (excess[axis] > 0) {
            // A content 300 high with pivot 1 in a view 400 high grows 100 downwards, so its top
            // stays put.
            contentBounds.min[axis] -= excess[axis] * pivot[axis];
            contentBounds.size[axis] = view.size[axis];
        }
    return true;
}

Vec2 ScrollRect::Offset(const Rect& view, const Rect& contentBounds, Vec2 delta) const {
    Vec2 offset(0.0f);
    if (movementType == MovementType::Unrestricted) return offset;
    // Bounds has padded the content to at least the view's size, so an axis cannot have a gap on
    // both sides. With the view at 0..400 and the content at 0..1000, a delta of 50 leaves a gap
    // on the left and gives -50.
    Vec2 mn = contentBounds.min + delta, mx = contentBounds.Max() + delta;
    if (horizontal) {
        if (mn.x > view.min.x)
            offset.x = view.min.x - mn.x;
        else if (mx.x < view.Max().x)
            offset.x = view.Max().x - mx.x;
    }
    if (vertical) {
        if (mx.y < view.Max().y)
            offset.y = view.Max().y - mx.y;
        else if (mn.y > view.min.y)
            offset.y = view.min.y - mn.y;
    }
    return offset;
}

void ScrollRect::SetContentPosition(Vec2 position) {
    RectTransform* c = content.Get();
    if (!c) return;
    Vec2 now = c->AnchoredPosition();
    if (!horizontal) position.x = now.x;
    if (!vertical) position.y = now.y;
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
    // The event goes out after the move, so the normalized positions are measured at the new
    // place. An unchanged position sends nothing.
    if (position != now) {
        c->SetAnchoredPosition(position);
        onValueChanged.Invoke(Vec2(HorizontalNormalizedPosition(), VerticalNormalizedPosition()));
    }
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    RectTransform* v = ViewRect();
    RectTransform* c = content.Get();
    if (!IsActiveAndEnabled() || !v || !c) return;
    Canvas* canvas = GetObject().GetComponentInParent<Canvas>();
    // From where the finger went down, so the content stays under the finger from the start.
    if (!Points::ScreenToLocalPointInRectangle(
            *v, data.pressPosition, canvas ? canvas->ConversionCamera() : nullptr, _dragStartPointer))
        return;
    _dragStartContent = c->AnchoredPosition();
    _velocity = Vec2(0.0f);
    _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    RectTransform* v = ViewRect();
    RectTransform* c = content.Get();
    if (!_dragging || !IsActiveAndEnabled() || !v || !c) return;
    Canvas* canvas = GetObject().GetComponentInParent<Canvas>();
    Vec2 local;
    if (!Points::ScreenToLocalPointInRectangle(*v, data.position,
                                               canvas ? canvas->ConversionCamera() : nullptr, local))
        return;
    Vec2 position = _dragStartContent + (local - _dragStartPointer);
    Rect view, bounds;
    if (!Bounds(view, bounds)) return;
    // Bounds measured the content where it is now, so Offset gets only the move still to be made.
    Vec2 offset = Offset(view, bounds, position - c->AnchoredPosition());
    position += offset;
    // The position now rests at the edge, and the elastic form gives back a shrunken part of the
    // overshoot. The offset points inwards, hence the minus.
    if (movementType == MovementType::Elastic)
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0) position[axis] -= RubberDelta(offset[axis], view.size[axis]);
    SetContentPosition(position);
}

// Leaves _velocity as it is, so OnLateUpdate can carry the motion on.
void ScrollRect::OnEndDrag(PointerEventData&) {
    _dragging = false;
}

void ScrollRect::OnLateUpdate() {
    RectTransform* c = content.Get();
    if (!c || !HasScene()) return;
    float dt = GetScene().GetTime().unscaledDeltaTime;
    Rect view, bounds;
    if (!Bounds(view, bounds)) return;
    Vec2 offset = Offset(view, bounds, Vec2(0.0f));
    Vec2 position = c->AnchoredPosition();
    if (!_dragging && dt > 0 && (offset != Vec2(0.0f) || _velocity != Vec2(0.0f))) {
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                float speed = _velocity[axis];
                position[axis] =
                    SmoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity, dt);
                if (std::fabs(speed) < 1) speed = 0;
                _velocity[axis] = speed;
            } else if (inertia) {
                // The rate is the share of speed left after one second, which keeps the glide
                // independent of the frame rate: 0.25 over 0.5 s leaves half.
                _velocity[axis] *= std::pow(Clamp01(decelerationRate), dt);
                if (std::fabs(_velocity[axis]) < 1) _velocity[axis] = 0;
                position[axis] += _velocity[axis] * dt;
            } else {
                _velocity[axis] = 0;
            }
        }
        if (movementType == MovementType::Clamped)
            position += Offset(view, bounds, position - c->AnchoredPosition());
        SetContentPosition(position);
    }
    if (_dragging && inertia && dt > 0) {
        Vec2 now = c->AnchoredPosition();
        Vec2 fresh = (now - _lastContent) / dt;
        // Eases towards this frame's speed, by 20% at 0.02 s, so one jerky frame does not decide
        // the whole glide.
        _velocity = glm::mix(_velocity, fresh, Clamp01(dt * 10));
    }
    if (!std::isfinite(_velocity.x) || !std::isfinite(_velocity.y)) _velocity = Vec2(0.0f);
    _lastContent = c->AnchoredPosition();
}

float ScrollRect::VerticalNormalizedPosition() const {
    Rect view, bounds;
    if (!Bounds(view, bounds)) return 0;
    // With nothing to scroll the answer is just 0 or 1, which also avoids dividing by zero.
    if (bounds.size.y <= view.size.y) return view.min.y > bounds.min.y ? 1.0f : 0.0f;
    return (view.min.y - bounds.min.y) / (bounds.size.y - view.size.y);
}

float ScrollRect::HorizontalNormalizedPosition() const {
    Rect view, bounds;
    if (!Bounds(view, bounds)) return 0;
    if (bounds.size.x <= view.size.x) return view.min.x > bounds.min.x ? 1.0f : 0.0f;
    return (view.min.x - bounds.min.x) / (bounds.size.x - view.size.x);
}

namespace {
// Places the content's left or bottom edge so that `value` of the hidden length lies before the
// view. With 600 hidden and a view minimum of 0, 0.5 wants the edge at -300. The anchored position
// is set directly, so this does not invoke onValueChanged.
void SetNormalized(ScrollRect& s, RectTransform* content, const Rect& view, const Rect& bounds, int axis,
                   float value) {
    if (!content || !std::isfinite(value)) return;
    float hidden = bounds.size[axis] - view.size[axis];
    float wantMin = view.min[axis] - value * hidden;
    Vec2 p = content->AnchoredPosition();
    p[axis] += wantMin - bounds.min[axis];
    content->SetAnchoredPosition(p);
    s.StopMovement();
}
} // namespace

void ScrollRect::SetVerticalNormalizedPosition(float v) {
    Rect view, bounds;
    if (Bounds(view, bounds)) SetNormalized(*this, content.Get(), view, bounds, 1, v);
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    Rect view, bounds;
    if (Bounds(view, bounds)) SetNormalized(*this, content.Get(), view, bounds, 0, v);
}

} // namespace Engine::UI
