// SettingsPanel: the settings overlay. Two switches, vibration and sound, each a button whose
// icon and background show the stored state (GameManager.IsVibrationEnabled / IsAudioEnabled,
// both on by default), and a button that opens the privacy-policy page in the browser. A sound
// change is announced on OnAudioSettingChanged for the music and effects.
//
// SettingsData: the build's settings asset ("Data/SettingsData"); the privacy-policy and review
// page addresses live there, not in code, and only web addresses are ever opened (AppInfo checks
// them).
#pragma once

#include "game/ui/UIPanel.h"
#include "platform/core/Event.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"

#include <string>

namespace Game {

class SettingsData : public Engine::DataAsset {
public:
    std::string privacyPolicyUrl;
    // Where a rating opens the store's review (desktop and browser builds).
    std::string reviewPageUrl;

    static void Reflect(Engine::TypeBuilder<SettingsData>& t) {
        t.Field("privacyPolicyUrl", &SettingsData::privacyPolicyUrl)
            .Field("reviewPageUrl", &SettingsData::reviewPageUrl);
    }
};

class SettingsPanel : public UIPanel {
public:
    static Engine::Event<>& OnAudioSettingChanged();

    Engine::Ref<Engine::UI::Button> openButton;
    Engine::Ref<Engine::UI::Button> vibrationButton;
    Engine::Ref<Engine::UI::Image> vibrationButtonImage;
    Engine::AssetRef<Engine::Sprite> vibrationOnSprite;
    Engine::AssetRef<Engine::Sprite> vibrationOffSprite;
    Engine::Ref<Engine::UI::Button> audioButton;
    Engine::Ref<Engine::UI::Image> audioButtonImage;
    Engine::AssetRef<Engine::Sprite> audioOnSprite;
    Engine::AssetRef<Engine::Sprite> audioOffSprite;
    Engine::Ref<Engine::UI::Button> privacyPolicyButton;
    Engine::Ref<Engine::UI::Button> backButton;
    Engine::AssetRef<Engine::Sprite> buttonActive;
    Engine::AssetRef<Engine::Sprite> buttonDeactive;
    // Tints of the toggle backgrounds by state (white keeps the sprite's own colours).
    Engine::Color buttonActiveColor{1.0f};
    Engine::Color buttonDeactiveColor{1.0f};
    Engine::AssetRef<SettingsData> settingsData;

    void ToggleVibration();
    void ToggleAudio();
    // Opens the privacy-policy page; false (with one log line) without a usable address.
    bool OpenPrivacyPolicy();
    // Icons and backgrounds from the stored settings.
    void SetButtons();

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<SettingsPanel>& t);

private:
    void ShowState(Engine::UI::Button* button, Engine::UI::Image* iconImage, bool on,
                   const Engine::AssetRef<Engine::Sprite>& onSprite,
                   const Engine::AssetRef<Engine::Sprite>& offSprite);
};

} // namespace Game
