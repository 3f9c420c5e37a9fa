// The feature switches: a switch that is off deactivates its objects before their components
// are created, so they never start; switches that are on change nothing; references the scene
// leaves unset are skipped quietly. Localization off forces English with detection off; the
// audio switch turns effects off; the bottom bar collapses onto the main menu.
#include "game/flow/GameSettingsHandler.h"
#include "game/retention/BottomMenuController.h"
#include "game/ui/UIPanel.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/services/Culture.h"
#include "platform/services/Localization.h"
#include "support/GameTest.h"

using namespace Game;

namespace {

// Counts the created steps of the objects it sits on.
class StartProbe : public Engine::Component {
public:
    // Not run while the object is inactive, so a count of 0 shows that the feature never came to
    // life.
    void OnCreate() override { ++created; }
    int created = 0;
};

// Ties one switch of GameSettings to the handler's references that it governs. Both are pointers
// to members, so a case can be applied to whichever settings and handler a test has built.
struct SwitchCase {
    const char* name;
    bool GameSettings::*flag;
    std::vector<Engine::Ref<Engine::SceneObject> GameSettingsHandler::*> targets;
};

class GameSettingsHandlerTest : public Testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        settings = std::make_shared<GameSettings>();
        root = &scene->CreateObject("Game");
        // Nothing under the root is created until a test activates it, which leaves time to set
        // the switches and references first.
        root->SetActive(false);
        handler = &root->AddComponent<GameSettingsHandler>();
        handler->gameSettings.asset = settings;
    }
    // A feature object under the root with a probe; the handler's reference points at it.
    StartProbe& Feature(Engine::Ref<Engine::SceneObject> GameSettingsHandler::*field,
                        const std::string& name) {
        // Made under the inactive root, so the probe's OnCreate waits for the activation as well.
        Engine::SceneObject& o = scene->CreateObject(name, root);
        handler->*field = Engine::Ref<Engine::SceneObject>(&o);
        return o.AddComponent<StartProbe>();
    }
    // The switches start out off, so a test that wants a single one off turns them all on and then
    // clears that one. A switch missing from this list would stay off and take its feature down in
    // each case.
    void AllOn() {
        for (bool GameSettings::*f :
             {&GameSettings::isLeaderboardActive, &GameSettings::isNotificationActive,
              &GameSettings::isWheelOfFortuneActive, &GameSettings::isBottomMenuActive,
              &GameSettings::isDailyRewardActive, &GameSettings::isRatingActive,
              &GameSettings::isLoginRewardActive, &GameSettings::isGemActive,
              &GameSettings::isLocalizationActive, &GameSettings::isAudioServiceActive})
            (*settings).*f = true;
    }

    std::shared_ptr<GameSettings> settings;
    Engine::SceneObject* root = nullptr;
    GameSettingsHandler* handler = nullptr;
};

using H = GameSettingsHandler;
// Holds the switches whose work is to deactivate objects. Localization, audio and the bottom menu
// do more than that and have tests of their own below.
const SwitchCase kSwitches[] = {
    {"leaderboard", &GameSettings::isLeaderboardActive, {&H::leaderboard, &H::leaderboardButton}},
    {"notifications", &GameSettings::isNotificationActive, {&H::notificationManager}},
    {"wheel", &GameSettings::isWheelOfFortuneActive, {&H::wheelOfFortune, &H::wheelOfFortuneButton}},
    // The daily reward switch is the daily missions' objects, not the login rewards'.
    {"daily missions", &GameSettings::isDailyRewardActive, {&H::dailyReward, &H::dailyRewardButton}},
    {"login rewards", &GameSettings::isLoginRewardActive, {&H::loginReward, &H::loginRewardButton}},
    {"gems", &GameSettings::isGemActive, {&H::gemPanel}},
    {"rating", &GameSettings::isRatingActive, {&H::rateUsPanel}},
};

} // namespace

TEST_F(GameSettingsHandlerTest, ASwitchOffKeepsItsFeaturesFromEverStartingAndOnlyThose) {
    // Lists the references of all the cases together, so that each case also checks the features
    // its switch must leave alone. The position matters: probes[i] below sits on the object behind
    // fields[i].
    const std::vector<Engine::Ref<Engine::SceneObject> H::*> fields = {
        &H::leaderboard,          &H::leaderboardButton, &H::notificationManager, &H::wheelOfFortune,
        &H::wheelOfFortuneButton, &H::dailyReward,       &H::dailyRewardButton,   &H::loginReward,
        &H::loginRewardButton,    &H::gemPanel,          &H::rateUsPanel};
    for (const SwitchCase& c : kSwitches) {
        SCOPED_TRACE(c.name);
        // A fresh handler and feature set under a root of its own for each case.
        // The features come before the handler in the scene: only its order puts it first.
        settings = std::make_shared<GameSettings>();
        // The fixture's own root stays inactive, so the handler that SetUp made takes no part in
        // the cases.
        root = &scene->CreateObject(c.name);
        root->SetActive(false);
        std::vector<StartProbe*> probes;
        for (size_t i = 0; i < fields.size(); ++i)
            probes.push_back(
                &scene->CreateObject("Feature" + std::to_string(i), root).AddComponent<StartProbe>());
        handler = &scene->CreateObject("Settings", root).AddComponent<GameSettingsHandler>();
        handler->gameSettings.asset = settings;
        for (size_t i = 0; i < fields.size(); ++i)
            handler->*fields[i] = Engine::Ref<Engine::SceneObject>(&probes[i]->GetObject());
        AllOn();
        (*settings).*c.flag = false;
        // Activation brings the components to life. The handler has to act before the probes,
        // because a probe that was created even once would already count.
        root->SetActive(true);
        Frames(1);
        for (size_t i = 0; i < fields.size(); ++i) {
            // For the wheel case, entries 3 and 4 must be inactive with a count of 0, and the
            // other nine active with a count of 1.
            bool off = std::find(c.targets.begin(), c.targets.end(), fields[i]) != c.targets.end();
            EXPECT_EQ(probes[i]->created, off ? 0 : 1) << "feature " << i;
            EXPECT_EQ((handler->*fields[i])->ActiveSelf(), !off) << "feature " << i;
        }
    }
}

TEST_F(GameSettingsHandlerTest, UnsetReferencesAreSkippedWithoutAnError) {
    Engine::LogCapture log;
    root->SetActive(true); // every switch off, no reference set
    Frames(1);
    EXPECT_EQ(log.Count(Engine::Log::Level::Error), 0);
    EXPECT_EQ(log.Count(Engine::Log::Level::Warning), 0);
}

TEST_F(GameSettingsHandlerTest, WithoutTheAssetNothingIsSwitchedOffAndTheFaultIsNamed) {
    handler->gameSettings = {};
    // isGemActive is off by default, so falling back on default settings would take this object
    // down. Without the asset the handler must leave it running.
    StartProbe& gems = Feature(&H::gemPanel, "Gems");
    Engine::LogCapture log;
    root->SetActive(true);
    EXPECT_EQ(gems.created, 1);
    // One error that contains the name of the field, so that whoever edits the scene can find the
    // unset reference.
    EXPECT_EQ(log.Count(Engine::Log::Level::Error, "gameSettings"), 1);
}

TEST_F(GameSettingsHandlerTest, LocalizationOffForcesEnglishWithoutDetection) {
    auto terms = std::make_shared<Engine::Localization>();
    ASSERT_TRUE(terms->LoadJson(Engine::Json::parse(R"({"languages": ["English", "German"], "terms": {
        "Ready": {"English": "Ready", "German": "Bereit"},
        "Free": {"English": "Free", "German": "Gratis"},
        "Mission Completed": {"English": "Mission Completed", "German": "Mission erfüllt"}}})"),
                                "terms"));
    Engine::Localization::Install(terms);
    Engine::Culture::SetCurrent(Engine::Culture::FromName("de-DE"));
    terms->DetectLanguage();
    // German has to be current before the handler runs, or English at the end would prove nothing.
    ASSERT_EQ(terms->CurrentLanguage(), "German");

    // Placed under the inactive root, so the source does not start before the handler has had its
    // say.
    Engine::SceneObject& source = scene->CreateObject("Localization", root);
    auto& languageSource = source.AddComponent<LanguageSource>();
    languageSource.termsPath = ""; // keeps the terms above
    handler->localization = Engine::Ref<LanguageSource>(&languageSource);
    root->SetActive(true);

    EXPECT_EQ(terms->CurrentLanguage(), "English");
    EXPECT_FALSE(terms->IsDetectionEnabled());
    EXPECT_FALSE(source.ActiveSelf());
    // Phrases asked for without a fallback still read in English.
    EXPECT_EQ(terms->GetTranslation("Ready"), "Ready");
    EXPECT_EQ(terms->GetTranslation("Free"), "Free");
    EXPECT_EQ(terms->GetTranslation("Mission Completed"), "Mission Completed");
    // Detection stays off for the run.
    terms->DetectLanguage();
    // The device culture is still de-DE, so a detection that really ran would have gone back to
    // German.
    EXPECT_EQ(terms->CurrentLanguage(), "English");
}

TEST_F(GameSettingsHandlerTest, LocalizationOnDetectsTheDeviceLanguage) {
    auto terms = std::make_shared<Engine::Localization>();
    ASSERT_TRUE(terms->LoadJson(
        Engine::Json::parse(
            R"({"languages": ["English", "German"], "terms": {"Free": {"German": "Gratis"}}})"),
        "terms"));
    Engine::Localization::Install(terms);
    Engine::Culture::SetCurrent(Engine::Culture::FromName("de-DE"));
    settings->isLocalizationActive = true;
    // Nothing in this test calls DetectLanguage itself. With the switch on, the activation is
    // expected to pick the language that fits the culture.
    root->SetActive(true);
    EXPECT_EQ(terms->CurrentLanguage(), "German");
    EXPECT_EQ(terms->GetTranslation("Free"), "Gratis");
}

TEST_F(GameSettingsHandlerTest, AudioOffSwitchesTheEffectsOffBeforeTheyStart) {
    Engine::SceneObject& effects = scene->CreateObject("Effects", root);
    auto& audio = effects.AddComponent<AudioController>();
    audio.audioInfoData.asset = std::make_shared<AudioInfoData>();
    // Lists a sound for Success, so that a controller which did start would have something to make
    // a source for.
    audio.audioInfoData->audioInfos[AudioType::Success] = {};
    handler->audioController = Engine::Ref<AudioController>(&audio);
    root->SetActive(true);
    EXPECT_FALSE(audio.CanPlay());
    EXPECT_FALSE(effects.ActiveSelf());
    // The data names the sound, but there is no source for it: the effects were switched off
    // before they could start.
    EXPECT_EQ(audio.SourceOf(AudioType::Success), nullptr);
}

TEST_F(GameSettingsHandlerTest, BottomMenuOffCollapsesOntoTheMainMenuThoughItsObjectIsInactive) {
    Engine::SceneObject& menu = scene->CreateObject("MainMenu", root);
    auto& mainMenu = menu.AddComponent<UIPanel>();
    Engine::SceneObject& bar = scene->CreateObject("BottomBar", root);
    Engine::SceneObject& highlight = scene->CreateObject("Highlight", &bar);
    auto& controller = bar.AddComponent<BottomMenuController>();
    controller.mainMenu = Engine::Ref<UIPanel>(&mainMenu);
    // The highlight is a child of the bar and serves as the controller's pivot. The last check
    // below looks at what becomes of it.
    controller.pivot =
        Engine::Ref<Engine::UI::RectTransform>(&highlight.AddComponent<Engine::UI::RectTransform>());
    handler->bottomMenu = Engine::Ref<Engine::SceneObject>(&bar);
    // isBottomMenuActive is off by default, so this activation takes the bar down. Its controller
    // still has to open the main menu, although its own object is inactive by then.
    root->SetActive(true);
    Frames(2);
    EXPECT_FALSE(bar.ActiveSelf());
    EXPECT_TRUE(mainMenu.IsShown());
    // IsShown is the panel's own state. This also asks for active parents, without which the menu
    // would not be on screen.
    EXPECT_TRUE(menu.ActiveInHierarchy());
    // ActiveSelf is the highlight's own flag, so it has been switched off itself and is not merely
    // hidden by the inactive bar.
    EXPECT_FALSE(highlight.ActiveSelf());
}
