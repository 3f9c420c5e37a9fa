// PlayerPrefKeys and LevelSaveData: the one place where the stored format of the preference
// keys is fixed (key, type, encoding, default). Booleans are stored as 1 / 0 and read as true
// only when the stored integer is 1. Dates are stored as text in the device culture's general
// format; a stored date that does not parse is treated as absent (its default is stored again,
// with one warning line).
#pragma once

#include "platform/core/DeviceClock.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Game {

class PlayerPrefKeys {
public:
    static constexpr const char* Level = "Level";
    static constexpr const char* IsVibrationEnabled = "IsVibrationEnabled";
    static constexpr const char* IsAudioEnabled = "IsAudioEnabled";
    static constexpr const char* Coin = "Coin";
    static constexpr const char* DidClaimRewardMultiplier = "DidClaimRewardMultiplier";
    static constexpr const char* BGMClipIndex = "BGMClipIndex";
    static constexpr const char* LastWheelRewardDate = "LastWheelRewardDate";
    static constexpr const char* LastLoginRewardClaimDate = "LastLoginRewardClaimDate";
    static constexpr const char* LoginRewardsDay = "LoginRewardsDay";
    static constexpr const char* LastDailyMissionsResetDate = "LastDailyMissionsResetDate";
    static constexpr const char* MissionCompletionSuffix = "Completion";
    static constexpr const char* MissionCompletedSuffix = "Completed";
    static constexpr const char* MainMissionRewardClaimed = "MainMissionRewardClaimed";
    static constexpr const char* SelectedCountryIndex = "SelectedCountryIndex";
    static constexpr const char* PlayerName = "PlayerName";
    static constexpr const char* SelectedIconIndex = "SelectedIconIndex";

    static bool GetIsAudioEnabled();
    static void SetIsAudioEnabled(bool enabled);

    static int32_t GetLevel();
    static void SetLevel(int32_t level);
    static int32_t IncreaseLevel();

    static int32_t GetCoin();
    static void SetCoin(int32_t coin);

    static bool GetDidClaimRewardMultiplier();
    static void SetDidClaimRewardMultiplier(bool didClaim);

    static int32_t GetBGMClipIndex();
    static void SetBGMClipIndex(int32_t index);

    static Engine::DateTime GetLastWheelRewardDate();
    static void SetLastWheelRewardDate(Engine::DateTime dateTime);
    static Engine::DateTime GetLastLoginRewardClaimDate();
    static void SetLastLoginRewardClaimDate(Engine::DateTime dateTime);
    static Engine::DateTime GetLastDailyMissionsResetDate();
    static void SetLastDailyMissionsResetDate(Engine::DateTime dateTime);

    static float GetMissionCompletionPercent(std::string_view id);
    static void SetMissionCompletionPercent(std::string_view id, float percent);
    static bool GetMissionCompleted(std::string_view id);
    static void SetMissionCompleted(std::string_view id, bool completed);

    static bool GetMainMissionRewardClaimed();
    static void SetMainMissionRewardClaimed(bool claimed);

    static int32_t GetLoginRewardsDay();
    static void SetLoginRewardsDay(int32_t day);

    static int32_t GetSelectedCountry();
    static void SetSelectedCountry(int32_t index);
    static std::string GetPlayerName();
    static void SetPlayerName(std::string_view playerName);
    static int32_t GetSelectedIcon();
    static void SetSelectedIcon(int32_t index);

    // Deletes every key of the preference store.
    static void ResetGameData();

    // Shared encodings, for the few classes that read and write their own keys.
    static bool GetBool(std::string_view key, bool defaultValue);
    static void SetBool(std::string_view key, bool value);
    static std::string FormatDate(Engine::DateTime dateTime);
};

class LevelSaveData {
public:
    // The stored level; when absent, stores 1 and returns 1.
    static int32_t GetLevel();
    static void SetLevel(int32_t level);
    static int32_t IncreaseLevel();
    // Never below 1.
    static int32_t DecreaseLevel();
};

} // namespace Game
