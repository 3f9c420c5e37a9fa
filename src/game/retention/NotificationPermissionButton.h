// NotificationPermissionButton: the settings screen's reminders switch. It shows whether the
// game may show its reminders (on, "Allow" until the player was asked, "Blocked" once refused)
// and, pressed, asks for the permission where the platform needs one. A browser asks only from
// a tap, and this is that tap: the game never asks at load.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Game {

class NotificationPermissionButton : public Engine::Component {
public:
    Engine::Ref<Engine::UI::Button> button;
    Engine::Ref<Engine::UI::Image> icon;
    Engine::Ref<Engine::UI::Text> stateText;
    Engine::AssetRef<Engine::Sprite> onSprite;
    Engine::AssetRef<Engine::Sprite> offSprite;
    // Tints of the button's own image.
    Engine::Color onColor{1.0f};
    Engine::Color offColor{1.0f};

    // Shows the permission as it is now.
    void Refresh();

    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<NotificationPermissionButton>& t);

private:
    bool _bound = false;
};

} // namespace Game
