/*
 * Moves one tab of the bottom bar between its selected and deselected look. Width, icon height and
 * caption scale change together, either through Animate for Show and Hide or at once in the static
 * variants. The deselected width is not configured: OnCreate measures it, so it has to run before
 * the tab is hidden or animated.
 */
#include "game/retention/BottomMenuButton.h"

#include "platform/core/SceneObject.h"

namespace Game {

using Engine::Tween;

void BottomMenuButton::Reflect(Engine::TypeBuilder<BottomMenuButton>& t) {
    t.Field("button", &BottomMenuButton::button)
        .Field("mask", &BottomMenuButton::mask)
        .Field("rectTransform", &BottomMenuButton::rectTransform)
        .Field("layoutElement", &BottomMenuButton::layoutElement)
        .Field("infoText", &BottomMenuButton::infoText)
        .Field("icon", &BottomMenuButton::icon)
        .Field("preferredWidth", &BottomMenuButton::preferredWidth)
        .Field("transitionDuration", &BottomMenuButton::transitionDuration);
}

void BottomMenuButton::OnCreate() {
    _startWidth = rectTransform ? rectTransform->Width() : 0.0f;
}

void BottomMenuButton::OnDestroy() {
    _showTween.Kill();
    _hideTween.Kill();
}

// Both layout elements get the same width, so the mask keeps pace with the tab.
void BottomMenuButton::SetWidth(float width) {
    if (layoutElement) layoutElement->SetPreferredWidth(width);
    if (mask) mask->SetPreferredWidth(width);
}

float BottomMenuButton::CurrentWidth() const {
    // An element that never asked for a width starts from the tab's start width.
    if (layoutElement && layoutElement->PreferredWidth() >= 0) return layoutElement->PreferredWidth();
    return _startWidth;
}

// The width tween is appended and the other two are joined to it, so all three run side by side
// for transitionDuration. The width starts from its current value: a tab stopped at 240 on its way
// to 300 goes on from 240 without a jump.
Engine::TweenSequence BottomMenuButton::Animate(float width, float iconY, float captionScale) {
    Engine::Ref<BottomMenuButton> self(this);
    auto seq = Tween::Sequence();
    seq.Append(Tween::Value<float>(
        CurrentWidth(), width, transitionDuration,
        [self](float w) {
            if (self) self->SetWidth(w);
        },
        this));
    if (icon) seq.Join(Tween::MoveLocalY(icon->GetObject(), iconY, transitionDuration));
    if (infoText) seq.Join(Tween::Scale(infoText->GetObject(), captionScale, transitionDuration));
    seq.SetTarget(*this);
    return seq;
}

void BottomMenuButton::Show() {
    _showTween.Kill();
    _showTween = Animate(preferredWidth, IconLift, 1.0f);
}

void BottomMenuButton::Hide() {
    _hideTween.Kill();
    _hideTween = Animate(_startWidth, 0.0f, 0.0f);
}

void BottomMenuButton::ShowStatic() {
    SetWidth(preferredWidth);
    if (icon) {
        Engine::SceneObject& o = icon->GetObject();
        // Only y is replaced; x and z keep the values from the layout. HideStatic does the same
        // with y at 0.
        Engine::Vec3 p = o.LocalPosition();
        o.SetLocalPosition({p.x, IconLift, p.z});
    }
    if (infoText) infoText->GetObject().SetLocalScale(Engine::Vec3(1.0f));
}

void BottomMenuButton::HideStatic() {
    SetWidth(_startWidth);
    if (icon) {
        Engine::SceneObject& o = icon->GetObject();
        Engine::Vec3 p = o.LocalPosition();
        o.SetLocalPosition({p.x, 0.0f, p.z});
    }
    if (infoText) infoText->GetObject().SetLocalScale(Engine::Vec3(0.0f));
}

} // namespace Game

TR_COMPONENT(Game::BottomMenuButton, "BottomMenuButton")
