// The settings overlay: the switches show and store their states, vibration answers with one
// light tap when switched on, sound changes are announced, and the privacy page opens only from
// a usable address in the build's settings asset.
#include "game/services/SettingsPanel.h"
#include "UiFixture.h"
#include "game/flow/GameManager.h"
#include "game/flow/HapticManager.h"
#include "platform/render/Sprite.h"

using namespace Game;

namespace {

// Assembles a complete settings panel with its opener, buttons, icons and sprites, then drives it
// by taps or direct calls. What the panel did is read from the images on its buttons, the static
// settings of the game manager, the stored preferences, and the fakes that record haptics and
// opened pages. `SetUp` wires the panel while it is inactive, switches it on and runs one frame,
// so each test begins with a started panel that has hidden itself. The settings asset stays shared
// with the test, which can change it afterwards.
class SettingsPanelTest : public Testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Sits on the canvas and not inside the panel, since it has to be tappable while the panel
        // is hidden.
        opener = &MakeButton("Settings", nullptr, {160, 160}, {400, 800});
        panel = &MakePanel<SettingsPanel>("SettingsPanel", false);
        Engine::SceneObject& root = panel->GetObject();
        panel->openButton = opener;
        // The four buttons stand 200 apart and are 160 high, which leaves gaps of 40, so a tap on
        // one centre cannot land on a neighbour.
        panel->vibrationButton = &MakeButton("Vibration", &root, {400, 160}, {0, 200});
        panel->audioButton = &MakeButton("Sound", &root, {400, 160}, {0, 0});
        panel->privacyPolicyButton = &MakeButton("Privacy", &root, {400, 160}, {0, -200});
        panel->backButton = &MakeButton("Back", &root, {400, 160}, {0, -400});
        panel->vibrationButtonImage = &Icon("VibrationIcon", panel->vibrationButton->GetObject());
        panel->audioButtonImage = &Icon("SoundIcon", panel->audioButton->GetObject());
        panel->vibrationOnSprite = Sprite("Heart");
        panel->vibrationOffSprite = Sprite("Cross");
        panel->audioOnSprite = Sprite("Star");
        panel->audioOffSprite = Sprite("Circle");
        panel->buttonActive = Sprite("Panel");
        panel->buttonDeactive = Sprite("PanelRound");
        settings = std::make_shared<SettingsData>();
        settings->privacyPolicyUrl = "https://example.org/privacy";
        panel->settingsData.asset = settings;
        root.SetActive(true);
        Step();
    }
    // The icon is a child with an image of its own, so its sprite and the button's background are
    // checked separately.
    Engine::UI::Image& Icon(const std::string& name, Engine::SceneObject& parent) {
        Engine::SceneObject& o = MakeRect(name, {80, 80}, &parent);
        auto& image = o.AddComponent<Engine::UI::Image>();
        o.SetActive(true);
        return image;
    }
    // Fills in the loaded sprite as well as the path, so the tests can compare sprites by
    // identity.
    static Engine::AssetRef<Engine::Sprite> Sprite(const char* name) {
        Engine::AssetRef<Engine::Sprite> s;
        s.path = name;
        s.asset = Engine::Sprites::Get(name);
        return s;
    }
    Engine::Sprite* BackgroundOf(Engine::UI::Button& b) {
        return b.GetObject().GetComponent<Engine::UI::Image>()->GetSprite().get();
    }
    SettingsPanel* panel = nullptr;
    Engine::UI::Button* opener = nullptr;
    std::shared_ptr<SettingsData> settings;
};

TEST_F(SettingsPanelTest, StartsHiddenShowingBothSwitchesOn) {
    EXPECT_FALSE(panel->GetObject().ActiveSelf());
    EXPECT_EQ(panel->vibrationButtonImage->GetSprite(), panel->vibrationOnSprite.asset);
    EXPECT_EQ(panel->audioButtonImage->GetSprite(), panel->audioOnSprite.asset);
    EXPECT_EQ(BackgroundOf(*panel->vibrationButton), panel->buttonActive.Get());
    EXPECT_EQ(BackgroundOf(*panel->audioButton), panel->buttonActive.Get());
    Tap(*opener);
    EXPECT_TRUE(panel->IsShown());
    Step();
    Tap(*panel->backButton);
    EXPECT_FALSE(panel->IsShown());
}

TEST_F(SettingsPanelTest, VibrationTapsOnceWhenSwitchedOnAndResultsFollowTheSetting) {
    panel->ShowPanel();
    Step();
    Tap(*panel->vibrationButton); // off
    EXPECT_FALSE(GameManager::IsVibrationEnabled());
    EXPECT_EQ(panel->vibrationButtonImage->GetSprite(), panel->vibrationOffSprite.asset);
    EXPECT_EQ(BackgroundOf(*panel->vibrationButton), panel->buttonDeactive.Get());
    EXPECT_TRUE(haptics->Played().empty()) << "switching off plays nothing";
    // Asks for feedback past the panel, which shows that the setting is honoured where haptics are
    // played and not only in the switch.
    HapticManager::Haptic(Engine::Haptics::Feedback::Success);
    EXPECT_TRUE(haptics->Played().empty()) << "while off, results give no feedback";

    Tap(*panel->vibrationButton); // on
    EXPECT_TRUE(GameManager::IsVibrationEnabled());
    // The whole list is compared: the earlier Success request was dropped, not kept back until
    // vibration is on.
    EXPECT_EQ(haptics->Played(),
              (std::vector<Engine::Haptics::Feedback>{Engine::Haptics::Feedback::LightImpact}));
    EXPECT_EQ(panel->vibrationButtonImage->GetSprite(), panel->vibrationOnSprite.asset);
}

TEST_F(SettingsPanelTest, SoundIsStoredAndAnnouncedOnEveryToggle) {
    int announced = 0;
    SettingsPanel::OnAudioSettingChanged().Add(&announced, [&] { ++announced; });
    // Called directly on the hidden panel: the toggle does not depend on a tap or on being
    // visible.
    panel->ToggleAudio();
    EXPECT_FALSE(GameManager::IsAudioEnabled());
    // The default of -1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(prefs->GetInt("IsAudioEnabled", -1), 0);
    EXPECT_EQ(panel->audioButtonImage->GetSprite(), panel->audioOffSprite.asset);
    panel->ToggleAudio();
    EXPECT_TRUE(GameManager::IsAudioEnabled());
    EXPECT_EQ(announced, 2);
}

TEST_F(SettingsPanelTest, ThePrivacyPageOpensOnlyFromAUsableAddress) {
    panel->ShowPanel();
    Step();
    Tap(*panel->privacyPolicyButton);
    EXPECT_EQ(appInfo->OpenedUrls(), (std::vector<std::string>{"https://example.org/privacy"}));

    struct Case {
        const char* url;
        const char* logged;
    } cases[] = {{"", "privacyPolicyUrl"}, {"file:///etc/passwd", ""}, {"javascript:alert(1)", ""}};
    for (const Case& c : cases) {
        settings->privacyPolicyUrl = c.url;
        // A new capture for each address, so a message from the case before cannot satisfy this
        // one.
        Engine::LogCapture log;
        EXPECT_FALSE(panel->OpenPrivacyPolicy()) << c.url;
        EXPECT_GE(log.Count(Engine::Log::Level::Warning) + log.Count(Engine::Log::Level::Error), 1) << c.url;
        if (*c.logged) {
            EXPECT_EQ(log.Count(Engine::Log::Level::Error, c.logged), 1);
        }
    }
    EXPECT_EQ(appInfo->OpenedUrls().size(), 1u) << "no refused address reaches the browser";
}

} // namespace
