// GameSettings: the designer asset that switches the optional features of a build on or off.
// Every switch is false unless the asset sets it.
#pragma once

#include "platform/core/Resources.h"

namespace Game {

class GameSettings : public Engine::DataAsset {
public:
    bool isLeaderboardActive = false;
    bool isNotificationActive = false;
    bool isWheelOfFortuneActive = false;
    bool isBottomMenuActive = false;
    bool isDailyRewardActive = false;
    bool isRatingActive = false;
    bool isLoginRewardActive = false;
    bool isGemActive = false;
    bool isLocalizationActive = false;
    bool isAudioServiceActive = false;
    bool checkInternetConnection = false;
    // The on-screen debug console, whose options can wipe progress: for development builds only.
    bool isDebugConsoleActive = false;
    // A won level's return to the menu shows the leaderboard's climb (with the leaderboard on).
    bool showLeaderboardOnWin = false;

    static void Reflect(Engine::TypeBuilder<GameSettings>& t) {
        t.Field("isLeaderboardActive", &GameSettings::isLeaderboardActive)
            .Field("isNotificationActive", &GameSettings::isNotificationActive)
            .Field("isWheelOfFortuneActive", &GameSettings::isWheelOfFortuneActive)
            .Field("isBottomMenuActive", &GameSettings::isBottomMenuActive)
            .Field("isDailyRewardActive", &GameSettings::isDailyRewardActive)
            .Field("isRatingActive", &GameSettings::isRatingActive)
            .Field("isLoginRewardActive", &GameSettings::isLoginRewardActive)
            .Field("isGemActive", &GameSettings::isGemActive)
            .Field("isLocalizationActive", &GameSettings::isLocalizationActive)
            .Field("isAudioServiceActive", &GameSettings::isAudioServiceActive)
            .Field("checkInternetConnection", &GameSettings::checkInternetConnection)
            .Field("isDebugConsoleActive", &GameSettings::isDebugConsoleActive)
            .Field("showLeaderboardOnWin", &GameSettings::showLeaderboardOnWin);
    }
};

} // namespace Game
