// UIPanel: the base of every screen and overlay. One contract for all of them: a shown flag,
// show and hide with two overridable hooks, shown and hidden notifications, input through the
// panel's canvas group, and the horizontal slide the bottom bar uses between pages. Showing and
// hiding are immediate; panels do not fade (the fade cover hides state changes instead).
//
// Overrides call the base hook first and then add their own work.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Reflection.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"

#include <cstdint>

namespace Game {

enum class UIMoveDirection : int32_t { LeftIn = 0, RightIn = 1, LeftOut = 2, RightOut = 3 };
TR_ENUM(UIMoveDirection, {"LeftIn", 0}, {"RightIn", 1}, {"LeftOut", 2}, {"RightOut", 3})

class UIPanel : public Engine::Component {
public:
    // Place among sibling pages; the bottom bar slides by the difference of two orders.
    int32_t order = 0;
    // Length of a MovePanel slide.
    static constexpr float MoveSeconds = 0.25f;

    Engine::Event<> OnPanelShown;
    Engine::Event<> OnPanelHidden;

    bool IsShown() const { return _isShown; }
    // The canvas group of the panel's object, found on first use (one is added when the object
    // has none, so a panel always controls its input).
    Engine::UI::CanvasGroup& CanvasGroup();

    // Shown flag, hook, notification; also when already shown (hook and notice run again).
    void ShowPanel();
    // `faded` tells the hook whether the caller covers the change; no hook treats it differently.
    void HidePanel(bool faded);
    // Slides the panel's rectangle horizontally over 0.25 s; does not show or hide it. A new slide
    // does not stop one already running.
    void MovePanel(UIMoveDirection direction);

    static void Reflect(Engine::TypeBuilder<UIPanel>& t);

protected:
    // Base: input off, then the object deactivated.
    virtual void OnHidePanel(bool faded);
    // Base: the object activated, then input on.
    virtual void OnShowPanel();

private:
    Engine::Ref<Engine::UI::CanvasGroup> _canvasGroup;
    bool _isShown = false;
};

} // namespace Game
