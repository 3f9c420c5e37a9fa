/*
 * Turns presses and changes of the interactable state into a press flag and a tint on the target
 * graphic, and builds a button and a toggle on that base. The tint is worked out afresh from the
 * current state whenever ApplyTint runs, so repeating the call does no harm. Clicks take a
 * separate path: they check IsInteractable and may raise an event, but leave the press flag alone.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/CanvasGroup.h"

namespace Engine::UI {

TR_COMPONENT(Engine::UI::Button, "Button")
TR_COMPONENT(Engine::UI::Toggle, "Toggle")

void Selectable::Reflect(TypeBuilder<Selectable>& t) {
    t.Field("interactable", &Selectable::interactable)
        .Field("transition", &Selectable::transition)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("normalColor", &Selectable::normalColor)
        .Field("pressedColor", &Selectable::pressedColor)
        .Field("disabledColor", &Selectable::disabledColor);
}

void Selectable::SetInteractable(bool v) {
    interactable = v;
    // Drops a press in progress, so switching back on before the finger lifts does not bring back
    // the pressed colour.
    if (!v) _pressed = false;
    ApplyTint();
}

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::Of(GetObject()).interactable;
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetObject().GetComponent<Graphic>();
}

void Selectable::ApplyTint() {
    if (transition != Transition::ColorTint) return;
    Graphic* g = TargetGraphic();
    if (!g) return;
    // Disabled wins over pressed. If a canvas group blocks a held press and then allows it again,
    // pressedColor returns, because _pressed was kept.
    if (!IsInteractable())
        g->SetTint(disabledColor);
    else
        g->SetTint(_pressed ? pressedColor : normalColor);
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    _pressed = true;
    ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Not gated by IsInteractable: a press must clear even if the widget was blocked while held.
    _pressed = false;
    ApplyTint();
}

void Selectable::OnSelect() {
    _selected = true;
}

void Selectable::OnDeselect() {
    _selected = false;
}

void Selectable::OnEnable() {
    ApplyTint();
}

void Selectable::OnDisable() {
    _pressed = false;
    // Sets normalColor directly because ApplyTint picks disabledColor for a component that is not
    // active and enabled.
    if (transition == Transition::ColorTint)
        if (Graphic* g = TargetGraphic()) g->SetTint(normalColor);
}

void Selectable::OnLateUpdate() {
    // Canvas groups above may change without telling us; the tint follows each frame.
    ApplyTint();
}

// ---------------------------------------------------------------- button

void Button::Reflect(TypeBuilder<Button>& t) {
    t.Base<Selectable>();
}

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

// ---------------------------------------------------------------- toggle

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
    t.Base<Selectable>().Field("isOn", &Toggle::isOn).Field("graphic", &Toggle::graphic);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn = on;
    if (Graphic* g = graphic.Get()) g->SetEnabled(on);
}

void Toggle::SetIsOn(bool on) {
    // Compared before the call below overwrites isOn; the graphic is refreshed even when nothing
    // changed.
    bool changed = on != isOn;
    SetIsOnWithoutNotify(on);
    if (changed) onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    SetIsOnWithoutNotify(isOn);
}

} // namespace Engine::UI
