/*
 * Connects two toggle buttons and a link button to settings stored elsewhere. Creation paints both
 * toggles from the stored values, adds the click listeners and then deactivates the object, so the
 * panel starts out hidden. A toggle writes the flipped value through GameManager first and
 * repaints its own button afterwards. Sound changes are also raised on a static event that every
 * panel instance shares. Destruction removes the listeners under the same key they were added
 * with.
 */
#include "game/services/SettingsPanel.h"

#include "game/flow/GameManager.h"
#include "game/flow/HapticManager.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Statics.h"
#include "platform/services/AppInfo.h"

namespace Game {

// The event is built on the first call and lives until the process ends, so a subscriber can reach
// it before a panel exists.
Engine::Event<>& SettingsPanel::OnAudioSettingChanged() {
    static Engine::Event<> event;
    return event;
}
// Because the event outlives the panels, its listeners have to be dropped explicitly on a static
// reset.
TR_STATIC_RESET([] { SettingsPanel::OnAudioSettingChanged().Clear(); })

void SettingsPanel::Reflect(Engine::TypeBuilder<SettingsPanel>& t) {
    t.Base<UIPanel>()
        .Field("openButton", &SettingsPanel::openButton)
        .Field("vibrationButton", &SettingsPanel::vibrationButton)
        .Field("vibrationButtonImage", &SettingsPanel::vibrationButtonImage)
        .Field("vibrationOnSprite", &SettingsPanel::vibrationOnSprite)
        .Field("vibrationOffSprite", &SettingsPanel::vibrationOffSprite)
        .Field("audioButton", &SettingsPanel::audioButton)
        .Field("audioButtonImage", &SettingsPanel::audioButtonImage)
        .Field("audioOnSprite", &SettingsPanel::audioOnSprite)
        .Field("audioOffSprite", &SettingsPanel::audioOffSprite)
        .Field("privacyPolicyButton", &SettingsPanel::privacyPolicyButton)
        .Field("backButton", &SettingsPanel::backButton)
        .Field("buttonActive", &SettingsPanel::buttonActive)
        .Field("buttonDeactive", &SettingsPanel::buttonDeactive)
        .Field("buttonActiveColor", &SettingsPanel::buttonActiveColor)
        .Field("buttonDeactiveColor", &SettingsPanel::buttonDeactiveColor)
        .Field("settingsData", &SettingsPanel::settingsData);
}

void SettingsPanel::OnCreate() {
    // Paints from the stored settings before any click can arrive, so the first picture already
    // matches them.
    SetButtons();
    // Passing this as the first argument marks the listener as the panel's own, which is what lets
    // OnDestroy remove it.
    if (vibrationButton) vibrationButton->onClick.Add(this, [this] { ToggleVibration(); });
    if (audioButton) audioButton->onClick.Add(this, [this] { ToggleAudio(); });
    if (privacyPolicyButton) privacyPolicyButton->onClick.Add(this, [this] { OpenPrivacyPolicy(); });
    if (backButton) backButton->onClick.Add(this, [this] { HidePanel(true); });
    if (openButton) openButton->onClick.Add(this, [this] { ShowPanel(); });
    GetObject().SetActive(false);
}

void SettingsPanel::OnDestroy() {
    // The listeners capture this, so they must go before the panel does. The references are
    // optional, hence the null check on each button.
    for (auto* button : {vibrationButton.Get(), audioButton.Get(), privacyPolicyButton.Get(),
                         backButton.Get(), openButton.Get()})
        if (button) button->onClick.Remove(this);
}

void SettingsPanel::ShowState(Engine::UI::Button* button, Engine::UI::Image* iconImage, bool on,
                              const Engine::AssetRef<Engine::Sprite>& onSprite,
                              const Engine::AssetRef<Engine::Sprite>& offSprite) {
    // A state without a sprite keeps the image's current one.
    if (iconImage)
        if (const auto& sprite = on ? onSprite.asset : offSprite.asset) iconImage->SetSprite(sprite);
    // The button's own image is its background.
    if (button)
        if (auto* background = button->GetObject().GetComponent<Engine::UI::Image>()) {
            if (const auto& sprite = on ? buttonActive.asset : buttonDeactive.asset)
                background->SetSprite(sprite);
            // The tint is set even when the state has no background sprite, so colour alone can
            // tell on from off.
            background->SetColor(on ? buttonActiveColor : buttonDeactiveColor);
        }
}

void SettingsPanel::SetButtons() {
    ShowState(vibrationButton.Get(), vibrationButtonImage.Get(), GameManager::IsVibrationEnabled(),
              vibrationOnSprite, vibrationOffSprite);
    ShowState(audioButton.Get(), audioButtonImage.Get(), GameManager::IsAudioEnabled(), audioOnSprite,
              audioOffSprite);
}

// Flips the stored flag and shows the result without reading it back. With vibration on, was is
// true: false is stored, the off sprite appears and no haptic plays.
void SettingsPanel::ToggleVibration() {
    const bool was = GameManager::IsVibrationEnabled();
    GameManager::SetIsVibrationEnabled(!was);
    ShowState(vibrationButton.Get(), vibrationButtonImage.Get(), !was, vibrationOnSprite, vibrationOffSprite);
    // Switched on: the player feels the new setting at once.
    if (!was) HapticManager::Haptic(Engine::Haptics::Feedback::LightImpact);
}

void SettingsPanel::ToggleAudio() {
    const bool was = GameManager::IsAudioEnabled();
    GameManager::SetIsAudioEnabled(!was);
    ShowState(audioButton.Get(), audioButtonImage.Get(), !was, audioOnSprite, audioOffSprite);
    // Raised after the new value is stored, so a listener that asks GameManager gets the new
    // state.
    OnAudioSettingChanged().Invoke();
}

bool SettingsPanel::OpenPrivacyPolicy() {
    // An unset settings asset yields an empty address, so it ends in the same error path as an
    // asset whose field is blank.
    const std::string url = settingsData ? settingsData->privacyPolicyUrl : std::string();
    if (url.empty()) {
        Engine::Log::Error(GetObject().Path() + ": SettingsPanel.settingsData has no privacyPolicyUrl (\"" +
                           settingsData.path + "\"); no page to open");
        return false;
    }
    // The result of OpenUrl is passed on, so false can also come from here. The click listener
    // ignores it.
    return Engine::AppInfo::Current().OpenUrl(url);
}

} // namespace Game

TR_DATA_ASSET(Game::SettingsData, "SettingsData")
TR_COMPONENT(Game::SettingsPanel, "SettingsPanel")
