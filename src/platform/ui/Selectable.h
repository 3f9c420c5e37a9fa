// Selectable: the base of the widgets a finger operates (button, slider, input field, drop-down).
// It knows whether it is interactable (its own flag and every canvas group above), tracks the
// press, and tints its target graphic by state (normal, pressed, disabled) when the transition
// is ColorTint. The tint multiplies the graphic's colour; it snaps, with no fade.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

namespace Engine::UI {

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler {
public:
    enum class Transition { None, ColorTint };
    TR_NESTED_ENUM(Transition, {"None", 0}, {"ColorTint", 1})

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    // The graphic tinted; empty: the graphic on the same object.
    Ref<Graphic> targetGraphic;
    Color normalColor{1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool Interactable() const { return interactable; }
    void SetInteractable(bool v);
    // Interactable, enabled, active, and allowed by every canvas group above.
    bool IsInteractable() const;
    bool IsPressed() const { return _pressed; }
    bool IsSelected() const { return _selected; }
    Graphic* TargetGraphic() const;

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

    static void Reflect(TypeBuilder<Selectable>& t);

protected:
    void ApplyTint();
    bool _pressed = false;
    bool _selected = false;
};

// Button: raises onClick when a press on it is released over it while interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;

    // Raises onClick as a tap would (when interactable).
    void Press();
    void OnPointerClick(PointerEventData& data) override;

    static void Reflect(TypeBuilder<Button>& t);
};

// Toggle: a button that flips `isOn` and shows `graphic` while on.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool isOn = true;
    Ref<Graphic> graphic;
    Event<bool> onValueChanged;

    bool IsOn() const { return isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void OnPointerClick(PointerEventData& data) override;
    void OnEnable() override;

    static void Reflect(TypeBuilder<Toggle>& t);
};

} // namespace Engine::UI
