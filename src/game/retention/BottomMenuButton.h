// BottomMenuButton: one tab of the bottom bar. The selected tab widens to preferredWidth, lifts
// its icon and shows its caption; a deselected one goes back to its start width with the icon
// down and the caption hidden. Animated variants take transitionDuration with the default ease;
// the select and deselect animations are separate and starting one does not stop the other.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Game {

class BottomMenuButton : public Engine::Component {
public:
    static constexpr float IconLift = 100;

    Engine::Ref<Engine::UI::Button> button;
    Engine::Ref<Engine::UI::LayoutElement> mask;
    Engine::Ref<Engine::UI::RectTransform> rectTransform;
    Engine::Ref<Engine::UI::LayoutElement> layoutElement;
    Engine::Ref<Engine::UI::Text> infoText;
    Engine::Ref<Engine::UI::Image> icon;
    float preferredWidth = 300;
    float transitionDuration = 0.15f;

    void Show();
    void Hide();
    void ShowStatic();
    void HideStatic();

    float StartWidth() const { return _startWidth; }

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<BottomMenuButton>& t);

private:
    Engine::TweenSequence Animate(float width, float iconY, float captionScale);
    void SetWidth(float width);
    float CurrentWidth() const;

    float _startWidth = 0;
    Engine::TweenSequence _showTween;
    Engine::TweenSequence _hideTween;
};

} // namespace Game
