// UiTweens: tween one-liners for the widgets, built on Tween::To. Each tween's target is the
// component, so Tween::Kill(component) stops it and destroying the component drops it.
//
//   UiTween::Fade(image, 0.0f, 0.3f);               UiTween::Fade(group, 1.0f, 0.25f);
//   UiTween::AnchorPos(rect, {0, 120}, 0.4f).SetEase(Ease::OutBack);
//   UiTween::Count(label, 100, 150, 0.5f);          UiTween::Scale(button, 0.8f, 0.2f);
#pragma once

#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <functional>
#include <string>

namespace Engine::UI {

class UiTween {
public:
    static TweenHandle Color(Graphic& g, Engine::Color to, float duration);
    // Alpha only; red, green and blue are kept.
    static TweenHandle Fade(Graphic& g, float alpha, float duration);
    static TweenHandle Fade(CanvasGroup& group, float alpha, float duration);
    static TweenHandle AnchorPos(RectTransform& rect, Vec2 to, float duration);
    static TweenHandle AnchorPosX(RectTransform& rect, float to, float duration);
    static TweenHandle AnchorPosY(RectTransform& rect, float to, float duration);
    static TweenHandle SizeDelta(RectTransform& rect, Vec2 to, float duration);
    // The object's local scale (uniform); the tween's target is the object, like Tween::Scale.
    static TweenHandle Scale(Component& c, float to, float duration);
    static TweenHandle Scale(Component& c, Vec3 to, float duration);
    // Turn about the screen axis, degrees (the local z angle).
    static TweenHandle RotateZ(Component& c, float degrees, float duration);
    static TweenHandle FillAmount(Image& image, float to, float duration);
    static TweenHandle PreferredWidth(LayoutElement& e, float to, float duration);
    static TweenHandle Value(Slider& slider, float to, float duration);
    // Counts an integer shown in a label; `format` turns the value into text (plain by default).
    static TweenHandle Count(Text& label, int from, int to, float duration,
                             std::function<std::string(int)> format = nullptr);
};

} // namespace Engine::UI
