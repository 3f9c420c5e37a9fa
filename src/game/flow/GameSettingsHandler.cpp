/*
 * Carries the settings asset into the scene in a single pass. OnCreate checks that the asset is
 * there and hands it to Apply, which goes through the switches one after another. Most features
 * are turned off by deactivating their scene objects, while language and audio go through their
 * own services or components. No state is kept afterwards, so a change to the asset after creation
 * has no effect here.
 */
#include "game/flow/GameSettingsHandler.h"

#include "game/retention/BottomMenuController.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Localization.h"

namespace Game {

void GameSettingsHandler::Reflect(Engine::TypeBuilder<GameSettingsHandler>& t) {
    t.Field("gameSettings", &GameSettingsHandler::gameSettings)
        .Field("leaderboard", &GameSettingsHandler::leaderboard)
        .Field("leaderboardButton", &GameSettingsHandler::leaderboardButton)
        .Field("notificationManager", &GameSettingsHandler::notificationManager)
        .Field("wheelOfFortune", &GameSettingsHandler::wheelOfFortune)
        .Field("wheelOfFortuneButton", &GameSettingsHandler::wheelOfFortuneButton)
        .Field("dailyReward", &GameSettingsHandler::dailyReward)
        .Field("dailyRewardButton", &GameSettingsHandler::dailyRewardButton)
        .Field("loginReward", &GameSettingsHandler::loginReward)
        .Field("loginRewardButton", &GameSettingsHandler::loginRewardButton)
        .Field("gemPanel", &GameSettingsHandler::gemPanel)
        .Field("rateUsPanel", &GameSettingsHandler::rateUsPanel)
        .Field("bottomMenu", &GameSettingsHandler::bottomMenu)
        .Field("localization", &GameSettingsHandler::localization)
        .Field("audioController", &GameSettingsHandler::audioController);
}

namespace {
// Takes the null check for an unset reference, so Apply can pass its object references without
// testing them.
void Deactivate(const Engine::Ref<Engine::SceneObject>& object) {
    if (Engine::SceneObject* o = object.Get()) o->SetActive(false);
}
} // namespace

void GameSettingsHandler::OnCreate() {
    if (!gameSettings) {
        // Without the asset the scene keeps every feature as it was authored.
        Engine::Log::Error(GetObject().Path() + ": GameSettingsHandler.gameSettings is not set (\"" +
                           gameSettings.path + "\"); no feature is switched off");
        // Apply is skipped as a whole, so language detection and audio are left alone too.
        return;
    }
    Apply(*gameSettings);
}

// The switches are independent of one another. Where a feature has an entry button, the button
// goes with it, so the player has no way into something that is off. checkInternetConnection,
// isDebugConsoleActive and showLeaderboardOnWin are not read here.
void GameSettingsHandler::Apply(const GameSettings& s) {
    if (!s.isLeaderboardActive) {
        Deactivate(leaderboard);
        Deactivate(leaderboardButton);
    }
    if (!s.isNotificationActive) Deactivate(notificationManager);
    if (!s.isWheelOfFortuneActive) {
        Deactivate(wheelOfFortuneButton);
        Deactivate(wheelOfFortune);
    }
    if (!s.isDailyRewardActive) {
        Deactivate(dailyReward);
        Deactivate(dailyRewardButton);
    }
    if (!s.isLoginRewardActive) {
        Deactivate(loginReward);
        Deactivate(loginRewardButton);
    }
    if (!s.isGemActive) Deactivate(gemPanel);
    if (!s.isRatingActive) Deactivate(rateUsPanel);

    // Unlike the other switches, this one acts in both positions: on starts language detection,
    // off pins the default language.
    auto& language = Engine::Localization::Current();
    if (s.isLocalizationActive) {
        language.DetectLanguage();
    } else {
        // Detection goes off before the default is set, so the default is the last language chosen
        // here.
        language.SetDetectionEnabled(false);
        language.SetCurrentLanguage(Engine::Localization::kDefaultLanguage);
        if (localization) localization->GetObject().SetActive(false);
    }

    if (!s.isAudioServiceActive && audioController) audioController->Disable();

    if (!s.isBottomMenuActive && bottomMenu) {
        bottomMenu->SetActive(false);
        // The menu object is already inactive by now, so the lookup passes true to reach
        // components on inactive objects.
        if (auto* controller = bottomMenu->GetComponentInChildren<BottomMenuController>(true))
            controller->DisablePanel();
    }
}

} // namespace Game

TR_COMPONENT(Game::GameSettingsHandler, "GameSettingsHandler")
