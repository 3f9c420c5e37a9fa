/*
 * Mirrors the notification permission on a button, its icon and its label, and requests the
 * permission when pressed. Refresh does all the display work and keeps no copy of the permission,
 * so it can be called at any moment; enabling, each update and a press all lead to it.
 */
#include "game/retention/NotificationPermissionButton.h"

#include "game/ui/ExtensionMethod.h"
#include "platform/core/SceneObject.h"
#include "platform/services/LocalNotifications.h"

namespace Game {

void NotificationPermissionButton::Reflect(Engine::TypeBuilder<NotificationPermissionButton>& t) {
    t.Field("button", &NotificationPermissionButton::button)
        .Field("icon", &NotificationPermissionButton::icon)
        .Field("stateText", &NotificationPermissionButton::stateText)
        .Field("onSprite", &NotificationPermissionButton::onSprite)
        .Field("offSprite", &NotificationPermissionButton::offSprite)
        .Field("onColor", &NotificationPermissionButton::onColor)
        .Field("offColor", &NotificationPermissionButton::offColor);
}

// Without a button nothing is bound, yet Refresh still updates the icon and the label.
void NotificationPermissionButton::OnCreate() {
    if (!button) return;
    button->onClick.Add(this, [this] {
        Engine::LocalNotifications::Current().RequestPermission();
        // Shows an answer that is already there when the request returns; a later one is picked up
        // by OnUpdate.
        Refresh();
    });
    ExtensionMethod::PlayButtonClickSound(*button);
    _bound = true;
}

void NotificationPermissionButton::OnDestroy() {
    if (_bound && button) button->onClick.Remove(this);
}

void NotificationPermissionButton::OnEnable() {
    Refresh();
}

void NotificationPermissionButton::OnUpdate() {
    // The answer to a request comes later, from the browser.
    Refresh();
}

// Runs at every update, so sprite, text and interactable state are written only when they differ.
// A missing sprite leaves the icon as it is.
void NotificationPermissionButton::Refresh() {
    using Permission = Engine::LocalNotifications::Permission;
    const Permission permission = Engine::LocalNotifications::Current().GetPermission();
    const bool on = permission == Permission::Granted;
    if (icon)
        if (const auto& sprite = on ? onSprite.asset : offSprite.asset; sprite && icon->GetSprite() != sprite)
            icon->SetSprite(sprite);
    if (stateText) {
        const char* text = on ? "On" : permission == Permission::NotAsked ? "Allow" : "Blocked";
        if (stateText->GetText() != text) stateText->SetText(text);
    }
    if (button) {
        // Once the player has answered either way, the button only displays the state and cannot
        // be pressed.
        const bool canAsk = permission == Permission::NotAsked;
        if (button->Interactable() != canAsk) button->SetInteractable(canAsk);
        if (auto* background = button->GetObject().GetComponent<Engine::UI::Image>())
            background->SetColor(on ? onColor : offColor);
    }
}

} // namespace Game

TR_COMPONENT(Game::NotificationPermissionButton, "NotificationPermissionButton")
