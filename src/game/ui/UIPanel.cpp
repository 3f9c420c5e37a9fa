/*
 * Shows, hides and slides a panel. Show and hide keep one order: the flag changes first, then the
 * virtual hook runs, then the event fires, so hooks and listeners already read the new IsShown.
 * Both base hooks switch input through the same cached canvas group.
 */
#include "game/ui/UIPanel.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace Game {

void UIPanel::Reflect(Engine::TypeBuilder<UIPanel>& t) {
    t.Field("order", &UIPanel::order);
}

Engine::UI::CanvasGroup& UIPanel::CanvasGroup() {
    if (!_canvasGroup) {
        auto* group = GetObject().GetComponent<Engine::UI::CanvasGroup>();
        if (!group) group = &GetObject().AddComponent<Engine::UI::CanvasGroup>();
        _canvasGroup = Engine::Ref<Engine::UI::CanvasGroup>(group);
    }
    return *_canvasGroup;
}

void UIPanel::ShowPanel() {
    _isShown = true;
    OnShowPanel();
    OnPanelShown.Invoke();
}

void UIPanel::HidePanel(bool faded) {
    _isShown = false;
    OnHidePanel(faded);
    OnPanelHidden.Invoke();
}

void UIPanel::OnHidePanel(bool /*faded*/) {
    // Input stays off on the group itself, so an object activated by other means than ShowPanel
    // does not take input yet.
    auto& group = CanvasGroup();
    group.SetInteractable(false);
    group.SetBlocksRaycasts(false);
    GetObject().SetActive(false);
}

void UIPanel::OnShowPanel() {
    GetObject().SetActive(true);
    auto& group = CanvasGroup();
    group.SetInteractable(true);
    group.SetBlocksRaycasts(true);
}

void UIPanel::MovePanel(UIMoveDirection direction) {
    auto* rect = GetObject().GetComponent<Engine::UI::RectTransform>();
    if (!rect) {
        Engine::Log::Error(GetObject().Path() + ": UIPanel.MovePanel needs a RectTransform on the panel");
        return;
    }
    // With a width of 540, RightOut runs the value from 0 to 540 and so x from 0 to -540: the
    // panel leaves to the left.
    const float w = rect->Width();
    float from = 0, to = 0;
    switch (direction) {
    case UIMoveDirection::LeftIn:
        from = -w;
        break;
    case UIMoveDirection::RightIn:
        from = w;
        break;
    case UIMoveDirection::LeftOut:
        to = -w;
        break;
    case UIMoveDirection::RightOut:
        to = w;
        break;
    }
    // The value is the negated x: LeftIn enters from the right (x from +w to 0).
    Engine::Ref<Engine::UI::RectTransform> target(rect);
    Engine::Tween::Value<float>(
        from, to, MoveSeconds,
        [target](float v) {
            // The rectangle may be destroyed during the slide. Each step also writes y as 0, so a
            // vertical offset does not survive it.
            if (target) target->SetAnchoredPosition({-v, 0.0f});
        },
        rect);
}

} // namespace Game

TR_COMPONENT(Game::UIPanel, "UIPanel")
