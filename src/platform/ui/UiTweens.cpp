/*
 * Animates widget properties by pairing a component's getter and setter with an end value and a
 * duration, then returning the tween's handle so the caller can chain settings such as an ease.
 * Most calls go straight to Tween::To with the component as target. Scale and rotation act on the
 * component's object instead, and the label count drives a callback through Tween::Value. No state
 * is kept here between calls.
 */
#include "platform/ui/UiTweens.h"

#include <cmath>

namespace Engine::UI {

TweenHandle UiTween::Color(Graphic& g, Engine::Color to, float duration) {
    return Tween::To(g, &Graphic::GetColor, &Graphic::SetColor, to, duration);
}

TweenHandle UiTween::Fade(Graphic& g, float alpha, float duration) {
    return Tween::To(g, &Graphic::Alpha, &Graphic::SetAlpha, alpha, duration);
}

TweenHandle UiTween::Fade(CanvasGroup& group, float alpha, float duration) {
    return Tween::To(group, &CanvasGroup::Alpha, &CanvasGroup::SetAlpha, alpha, duration);
}

TweenHandle UiTween::AnchorPos(RectTransform& rect, Vec2 to, float duration) {
    return Tween::To(rect, &RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition, to,
                     duration);
}

TweenHandle UiTween::AnchorPosX(RectTransform& rect, float to, float duration) {
    return Tween::To(
        rect, [](RectTransform& r) { return r.AnchoredPosition().x; },
        [](RectTransform& r, float x) {
            // Reads y again on every step, so only x is written and an AnchorPosY tween can run on
            // the same rect at the same time.
            r.SetAnchoredPosition({x, r.AnchoredPosition().y});
        },
        to, duration);
}

TweenHandle UiTween::AnchorPosY(RectTransform& rect, float to, float duration) {
    return Tween::To(
        rect, [](RectTransform& r) { return r.AnchoredPosition().y; },
        [](RectTransform& r, float y) {
            r.SetAnchoredPosition({r.AnchoredPosition().x, y});
        },
        to, duration);
}

TweenHandle UiTween::SizeDelta(RectTransform& rect, Vec2 to, float duration) {
    return Tween::To(rect, &RectTransform::SizeDelta, &RectTransform::SetSizeDelta, to, duration);
}

TweenHandle UiTween::Scale(Component& c, float to, float duration) {
    return Tween::Scale(c.GetObject(), to, duration);
}

TweenHandle UiTween::Scale(Component& c, Vec3 to, float duration) {
    return Tween::Scale(c.GetObject(), to, duration);
}

TweenHandle UiTween::RotateZ(Component& c, float degrees, float duration) {
    // The x and y angles are read once, when the call is made, and become part of the end
    // rotation; only z takes the new value.
    Vec3 e = c.GetObject().LocalEulerAngles();
    return Tween::RotateLocal(c.GetObject(), Vec3(e.x, e.y, degrees), duration,
                              Tween::RotateMode::FastBeyond360);
}

TweenHandle UiTween::FillAmount(Image& image, float to, float duration) {
    return Tween::To(image, &Image::FillAmount, &Image::SetFillAmount, to, duration);
}

TweenHandle UiTween::PreferredWidth(LayoutElement& e, float to, float duration) {
    return Tween::To(e, &LayoutElement::PreferredWidth, &LayoutElement::SetPreferredWidth, to, duration);
}

TweenHandle UiTween::Value(Slider& slider, float to, float duration) {
    return Tween::To(slider, &Slider::Value, &Slider::SetValue, to, duration);
}

TweenHandle UiTween::Count(Text& label, int from, int to, float duration,
                           std::function<std::string(int)> format) {
    // Shows the start value at once, so the label does not keep its old text until the tween first
    // calls back.
    label.SetText(format ? format(from) : std::to_string(from));
    Ref<Text> ref(&label);
    return Tween::Value<float>(
        static_cast<float>(from), static_cast<float>(to), duration,
        [ref, format](float v) {
            // The callback holds a Ref, not the reference passed in, so a step after the label is
            // gone does nothing.
            if (Text* t = ref.Get()) {
                // Truncation goes toward zero: counting 100 to 150, a value of 149.9 still shows
                // 149, and 150 appears only when the tween reaches it.
                int shown = static_cast<int>(std::trunc(v));
                t->SetText(format ? format(shown) : std::to_string(shown));
            }
        },
        &label);
}

} // namespace Engine::UI
