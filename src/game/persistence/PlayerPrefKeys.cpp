/*
 * Typed reads and writes over the current preference store; no value is cached here. Most getters
 * just pass a default to the store, but the level, the coins and the dates also write their
 * default when the key is absent, so those reads can change the store. The level calls go on to
 * LevelSaveData, which works on the same key, so both classes see one value.
 */
#include "game/persistence/PlayerPrefKeys.h"

#include "platform/core/Log.h"
#include "platform/services/Culture.h"
#include "platform/services/Localization.h"
#include "platform/services/PreferenceStore.h"

#include <algorithm>
#include <limits>

namespace Game {

namespace {

Engine::PreferenceStore& Store() {
    return Engine::PreferenceStore::Current();
}

// A value of another type is taken as absent, once the store has reported it.
int32_t GetIntWrittenOnFirstRead(const char* key, int32_t defaultValue) {
    using ValueType = Engine::PreferenceStore::ValueType;
    // The type is asked for first because the value from GetInt alone cannot tell a missing key
    // from one that holds the default.
    ValueType type = Store().StoredType(key);
    if (type == ValueType::Int) return Store().GetInt(key, defaultValue);
    // The result is dropped on purpose: the call lets the store report the wrong type before
    // SetInt replaces the value.
    if (type != ValueType::None) Store().GetInt(key, defaultValue);
    Store().SetInt(key, defaultValue);
    return defaultValue;
}

// Reads a stored date; an absent or unreadable one is replaced by the default and stored.
Engine::DateTime GetDate(const char* key, double defaultOffsetSeconds) {
    if (Store().HasKey(key)) {
        std::string text = Store().GetString(key);
        // Parsed with the current culture, as FormatDate writes with it; a text stored under
        // another culture may fail here and is then replaced by the default.
        if (auto parsed = Engine::Culture::Current().ParseDateTime(text)) return *parsed;
        Engine::Log::Warning(std::string("Preference \"") + key + "\": stored date \"" + text +
                             "\" does not parse in the current culture; using the default");
    }
    // The default is relative to now, so it is stored at once; otherwise each read would return a
    // later date.
    Engine::DateTime value = Engine::DeviceClock::Now().AddSeconds(defaultOffsetSeconds);
    std::string text = PlayerPrefKeys::FormatDate(value);
    Store().SetString(key, text);
    // Read back through the stored text, so sub-second parts are dropped the same way as later reads.
    if (auto parsed = Engine::Culture::Current().ParseDateTime(text)) return *parsed;
    // Reached only when the text just written does not parse back; the unrounded value is returned
    // then.
    return value;
}

void SetDate(const char* key, Engine::DateTime dateTime) {
    Store().SetString(key, PlayerPrefKeys::FormatDate(dateTime));
}

} // namespace

// SetDate and GetDate both write through this method, so a change of format must stay readable by
// ParseDateTime in GetDate.
std::string PlayerPrefKeys::FormatDate(Engine::DateTime dateTime) {
    return Engine::Culture::Current().FormatDateTime(dateTime);
}

bool PlayerPrefKeys::GetBool(std::string_view key, bool defaultValue) {
    // The default is encoded as 1 or 0 as well and then compared like a stored value. A stored 2
    // gives false even when the default is true.
    return Store().GetInt(key, defaultValue ? 1 : 0) == 1;
}
void PlayerPrefKeys::SetBool(std::string_view key, bool value) {
    Store().SetInt(key, value ? 1 : 0);
}

bool PlayerPrefKeys::GetIsAudioEnabled() {
    return GetBool(IsAudioEnabled, true);
}
void PlayerPrefKeys::SetIsAudioEnabled(bool enabled) {
    SetBool(IsAudioEnabled, enabled);
}

int32_t PlayerPrefKeys::GetLevel() {
    // Forwarded and not read here, so the repair of levels below 1 applies to callers of either
    // class.
    return LevelSaveData::GetLevel();
}
void PlayerPrefKeys::SetLevel(int32_t level) {
    LevelSaveData::SetLevel(level);
}
int32_t PlayerPrefKeys::IncreaseLevel() {
    return LevelSaveData::IncreaseLevel();
}

int32_t PlayerPrefKeys::GetCoin() {
    // The first read stores 0, unlike the getters that call GetInt directly and write nothing
    // themselves.
    return GetIntWrittenOnFirstRead(Coin, 0);
}
void PlayerPrefKeys::SetCoin(int32_t coin) {
    Store().SetInt(Coin, coin);
}

bool PlayerPrefKeys::GetDidClaimRewardMultiplier() {
    return GetBool(DidClaimRewardMultiplier, false);
}
void PlayerPrefKeys::SetDidClaimRewardMultiplier(bool didClaim) {
    SetBool(DidClaimRewardMultiplier, didClaim);
}

int32_t PlayerPrefKeys::GetBGMClipIndex() {
    return Store().GetInt(BGMClipIndex, 0);
}
void PlayerPrefKeys::SetBGMClipIndex(int32_t index) {
    Store().SetInt(BGMClipIndex, index);
}

Engine::DateTime PlayerPrefKeys::GetLastWheelRewardDate() {
    // -3 * 86400 = -259200 seconds: with no stored date, the last wheel reward is dated three days
    // ago.
    return GetDate(LastWheelRewardDate, -3 * 86400.0);
}
void PlayerPrefKeys::SetLastWheelRewardDate(Engine::DateTime dateTime) {
    SetDate(LastWheelRewardDate, dateTime);
}
Engine::DateTime PlayerPrefKeys::GetLastLoginRewardClaimDate() {
    // Offset 0: with no stored date, the moment of the first read is stored and returned as the
    // last claim.
    return GetDate(LastLoginRewardClaimDate, 0);
}
void PlayerPrefKeys::SetLastLoginRewardClaimDate(Engine::DateTime dateTime) {
    SetDate(LastLoginRewardClaimDate, dateTime);
}
Engine::DateTime PlayerPrefKeys::GetLastDailyMissionsResetDate() {
    return GetDate(LastDailyMissionsResetDate, 0);
}
void PlayerPrefKeys::SetLastDailyMissionsResetDate(Engine::DateTime dateTime) {
    SetDate(LastDailyMissionsResetDate, dateTime);
}

float PlayerPrefKeys::GetMissionCompletionPercent(std::string_view id) {
    // The suffix follows the id directly: id "M1" gives "M1Completion" here and "M1Completed" for
    // the flag. They are separate entries, so setting the percent does not set the flag.
    return Store().GetFloat(std::string(id) + MissionCompletionSuffix, 0.0f);
}
void PlayerPrefKeys::SetMissionCompletionPercent(std::string_view id, float percent) {
    Store().SetFloat(std::string(id) + MissionCompletionSuffix, percent);
}
bool PlayerPrefKeys::GetMissionCompleted(std::string_view id) {
    return GetBool(std::string(id) + MissionCompletedSuffix, false);
}
void PlayerPrefKeys::SetMissionCompleted(std::string_view id, bool completed) {
    SetBool(std::string(id) + MissionCompletedSuffix, completed);
}

bool PlayerPrefKeys::GetMainMissionRewardClaimed() {
    return GetBool(MainMissionRewardClaimed, false);
}
void PlayerPrefKeys::SetMainMissionRewardClaimed(bool claimed) {
    SetBool(MainMissionRewardClaimed, claimed);
}

int32_t PlayerPrefKeys::GetLoginRewardsDay() {
    return Store().GetInt(LoginRewardsDay, 0);
}
void PlayerPrefKeys::SetLoginRewardsDay(int32_t day) {
    Store().SetInt(LoginRewardsDay, day);
}

int32_t PlayerPrefKeys::GetSelectedCountry() {
    return Store().GetInt(SelectedCountryIndex, 0);
}
void PlayerPrefKeys::SetSelectedCountry(int32_t index) {
    Store().SetInt(SelectedCountryIndex, index);
}

std::string PlayerPrefKeys::GetPlayerName() {
    // The fallback is translated anew on each call and not stored here, so it follows the language
    // until SetPlayerName stores a name.
    return Store().GetString(PlayerName, Engine::Localization::Current().GetTranslation("You", "You"));
}
void PlayerPrefKeys::SetPlayerName(std::string_view playerName) {
    Store().SetString(PlayerName, playerName);
}

int32_t PlayerPrefKeys::GetSelectedIcon() {
    return Store().GetInt(SelectedIconIndex, 0);
}
void PlayerPrefKeys::SetSelectedIcon(int32_t index) {
    Store().SetInt(SelectedIconIndex, index);
}

void PlayerPrefKeys::ResetGameData() {
    // Afterwards the getters fall back to their defaults; the next reads of level and coins store
    // 1 and 0 again.
    Store().DeleteAll();
}

int32_t LevelSaveData::GetLevel() {
    int32_t level = GetIntWrittenOnFirstRead(PlayerPrefKeys::Level, 1);
    // A bad level is repaired in the store and not only hidden: a stored 0 is reported, replaced
    // by 1, and the next read finds 1.
    if (level >= 1) return level;
    Store().ReportBadValue(PlayerPrefKeys::Level,
                           "stored level " + std::to_string(level) + " is below 1; level 1 is played");
    SetLevel(1);
    return 1;
}
void LevelSaveData::SetLevel(int32_t level) {
    // No range check here: a 0 is stored as given and becomes 1 at the next GetLevel.
    Store().SetInt(PlayerPrefKeys::Level, level);
}
int32_t LevelSaveData::IncreaseLevel() {
    // Saturates instead of overflowing at the top of the range.
    int32_t current = GetLevel();
    // Adding 1 to 2147483647 would be undefined behaviour, so that level stays as it is. An absent
    // level reads as 1 and becomes 2.
    int32_t level = current == std::numeric_limits<int32_t>::max() ? current : current + 1;
    SetLevel(level);
    return level;
}
int32_t LevelSaveData::DecreaseLevel() {
    int32_t current = GetLevel();
    // Level 5 becomes 4, while 1 stays 1 and is simply stored again.
    int32_t level = current <= 1 ? 1 : current - 1;
    SetLevel(level);
    return level;
}

} // namespace Game
