// StatusBarGroupController: freezes the automatic layout of a status bar once its panel is shown,
// so the bar keeps the layout it had then while its numbers change.
#pragma once

#include "game/ui/UIPanel.h"
#include "platform/core/Component.h"
#include "platform/ui/Layout.h"

namespace Game {

class StatusBarGroupController : public Engine::Component {
public:
    Engine::Ref<UIPanel> parentPanel;
    Engine::Ref<Engine::UI::HorizontalLayoutGroup> horizontalLayoutGroup;
    Engine::Ref<Engine::UI::ContentSizeFitter> contentSizeFitter;

    void OnStart() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<StatusBarGroupController>& t);

private:
    void Freeze();
    Engine::Ref<UIPanel> _subscribed;
};

} // namespace Game
