/*
 * Checks how the player's saved values are read, defaulted, repaired and stored. The tests call
 * the typed accessors and then look at the raw store through prefs, because some getters also
 * write: a first read may save its default, and an unusable value may be replaced. The fixture
 * fixes the culture and the clock before each test, which makes the date defaults and their stored
 * text predictable. The key names and text formats compared here are the saved format, so changing
 * one affects data already stored under it.
 */
#include "game/persistence/PlayerPrefKeys.h"
#include "platform/core/Log.h"
#include "platform/services/Culture.h"
#include "support/GameTest.h"

#include <functional>
#include <limits>

using namespace Game;

namespace {

class PlayerPrefKeysTest : public Testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Stored dates follow the current culture, and the expected texts use the en-US form:
        // month first, with a 12-hour clock.
        Engine::Culture::SetCurrent(Engine::Culture::FromName("en-US"));
        // With this time as now, the default of three days earlier is 12/20/2026 5:37:00 AM.
        Engine::DeviceClock::SetNow(Engine::DateTime::FromCivil(2026, 12, 23, 5, 37, 0));
    }
};

struct DefaultCase {
    const char* key;
    // Returning double lets one table hold integer, percentage and boolean getters; true becomes 1
    // and false 0.
    std::function<double()> read;
    double expected;
    // Whether the getter itself saves its default, so that the key exists after a single read.
    bool writtenOnFirstRead;
};

TEST_F(PlayerPrefKeysTest, DefaultsOfAFreshInstall) {
    // Mission keys are the mission's id plus a suffix: "CompleteLevels5" gives
    // "CompleteLevels5Completion" for the progress and "CompleteLevels5Completed" for the flag.
    const DefaultCase cases[] = {
        {"Level", [] { return LevelSaveData::GetLevel(); }, 1, true},
        {"Coin", [] { return PlayerPrefKeys::GetCoin(); }, 0, true},
        {"IsAudioEnabled", [] { return PlayerPrefKeys::GetIsAudioEnabled(); }, 1, false},
        {"DidClaimRewardMultiplier", [] { return PlayerPrefKeys::GetDidClaimRewardMultiplier(); }, 0, false},
        {"BGMClipIndex", [] { return PlayerPrefKeys::GetBGMClipIndex(); }, 0, false},
        {"LoginRewardsDay", [] { return PlayerPrefKeys::GetLoginRewardsDay(); }, 0, false},
        {"MainMissionRewardClaimed", [] { return PlayerPrefKeys::GetMainMissionRewardClaimed(); }, 0, false},
        {"SelectedCountryIndex", [] { return PlayerPrefKeys::GetSelectedCountry(); }, 0, false},
        {"SelectedIconIndex", [] { return PlayerPrefKeys::GetSelectedIcon(); }, 0, false},
        {"CompleteLevels5Completion",
         [] { return PlayerPrefKeys::GetMissionCompletionPercent("CompleteLevels5"); }, 0, false},
        {"CompleteLevels5Completed", [] { return PlayerPrefKeys::GetMissionCompleted("CompleteLevels5"); }, 0,
         false},
    };
    for (const auto& c : cases) {
        // The read must come before the HasKey check, which looks at what that read left in the
        // store.
        EXPECT_EQ(c.read(), c.expected) << c.key;
        EXPECT_EQ(prefs->HasKey(c.key), c.writtenOnFirstRead) << c.key;
    }
    EXPECT_EQ(PlayerPrefKeys::GetPlayerName(), "You");
    EXPECT_FALSE(prefs->HasKey("PlayerName"));
}

TEST_F(PlayerPrefKeysTest, BooleansReadTrueOnlyForOne) {
    // 2 and -1 read as false, so the test is equality with 1 and not "anything but zero".
    for (int stored : {0, 1, 2, -1}) {
        prefs->SetInt("IsAudioEnabled", stored);
        EXPECT_EQ(PlayerPrefKeys::GetIsAudioEnabled(), stored == 1) << stored;
    }
    PlayerPrefKeys::SetMissionCompleted("CompleteLevels5", true);
    EXPECT_EQ(prefs->GetInt("CompleteLevels5Completed"), 1);
}

TEST_F(PlayerPrefKeysTest, LevelNeverGoesBelowOne) {
    // On an empty store the level counts as 1, and decreasing it both returns and saves 1.
    EXPECT_EQ(LevelSaveData::DecreaseLevel(), 1);
    EXPECT_EQ(prefs->GetInt("Level"), 1);
    EXPECT_EQ(LevelSaveData::IncreaseLevel(), 2);
    EXPECT_EQ(LevelSaveData::IncreaseLevel(), 3);
    EXPECT_EQ(LevelSaveData::DecreaseLevel(), 2);
    LevelSaveData::SetLevel(-4); // stored unchanged
    EXPECT_EQ(prefs->GetInt("Level"), -4);
    // From -4 the result is 1, not -5: the lower limit applies to the result of the step, whereas
    // SetLevel applies none.
    EXPECT_EQ(LevelSaveData::DecreaseLevel(), 1);
    // The ends of the range saturate instead of overflowing.
    LevelSaveData::SetLevel(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(LevelSaveData::IncreaseLevel(), std::numeric_limits<int32_t>::max());
    LevelSaveData::SetLevel(std::numeric_limits<int32_t>::min());
    // Subtracting 1 from the smallest int32_t would overflow, so the limit has to take effect
    // before the subtraction can wrap.
    EXPECT_EQ(LevelSaveData::DecreaseLevel(), 1);
}

// A stored level below 1 cannot be played: it is reported once, and level 1 is played and stored.
// A level stored as another type is reported too, and reads as level 1.
TEST_F(PlayerPrefKeysTest, AStoredLevelThatCannotBePlayedIsReportedAndReadsAsOne) {
    for (int32_t stored : {0, -5, std::numeric_limits<int32_t>::min()}) {
        prefs->SetInt("Level", stored);
        Engine::LogCapture log;
        EXPECT_EQ(LevelSaveData::GetLevel(), 1) << stored;
        // The second read finds the 1 saved by the first, which is why one error is expected for
        // two reads.
        EXPECT_EQ(LevelSaveData::GetLevel(), 1) << stored;
        EXPECT_EQ(prefs->GetInt("Level"), 1);
        ASSERT_EQ(log.Count(Engine::Log::Level::Error), 1) << stored;
        EXPECT_TRUE(log.Contains("\"Level\": stored level " + std::to_string(stored) + " is below 1"));
    }
    // 3.0 is a whole number, yet it is not converted to level 3; the stored type alone makes the
    // value unusable.
    prefs->SetFloat("Level", 3.0f);
    Engine::LogCapture log;
    EXPECT_EQ(LevelSaveData::GetLevel(), 1);
    EXPECT_EQ(LevelSaveData::GetLevel(), 1);
    ASSERT_EQ(log.Count(Engine::Log::Level::Error), 1);
    EXPECT_TRUE(log.Contains("\"Level\": stored as a float (3.0), read as an integer"));
}

TEST_F(PlayerPrefKeysTest, DatesDefaultAndAreStoredInTheCultureGeneralFormat) {
    Engine::DateTime now = Engine::DeviceClock::Now();
    // This first read also saves the default, which the next line finds in the store. The wheel
    // date starts three days back, while the other two dates start at the current time.
    EXPECT_EQ(PlayerPrefKeys::GetLastWheelRewardDate(), now.AddDays(-3));
    EXPECT_EQ(prefs->GetString("LastWheelRewardDate"), "12/20/2026 5:37:00 AM");
    EXPECT_EQ(PlayerPrefKeys::GetLastLoginRewardClaimDate(), now);
    EXPECT_EQ(PlayerPrefKeys::GetLastDailyMissionsResetDate(), now);
    // Later reads parse what was stored, not the clock.
    Engine::DeviceClock::Advance(3600);
    // The clock has moved on but the result has not, which shows that the earlier read saved its
    // default.
    EXPECT_EQ(PlayerPrefKeys::GetLastLoginRewardClaimDate(), now);
    PlayerPrefKeys::SetLastLoginRewardClaimDate(Engine::DateTime::FromCivil(2027, 1, 2, 13, 4, 5));
    // 13:04:05 becomes 1:04:05 PM; month, day and hour have no leading zeros, but minutes and
    // seconds do.
    EXPECT_EQ(prefs->GetString("LastLoginRewardClaimDate"), "1/2/2027 1:04:05 PM");
}

TEST_F(PlayerPrefKeysTest, UnreadableStoredDateIsReplacedByTheDefaultWithOneWarning) {
    prefs->SetString("LastWheelRewardDate", "yesterday-ish");
    Engine::LogCapture log;
    Engine::DateTime got = PlayerPrefKeys::GetLastWheelRewardDate();
    EXPECT_EQ(got, Engine::DeviceClock::Now().AddDays(-3));
    EXPECT_EQ(log.Count(Engine::Log::Level::Warning), 1);
    // The default overwrites the unreadable text, so the next read has a date it can parse.
    EXPECT_EQ(prefs->GetString("LastWheelRewardDate"), "12/20/2026 5:37:00 AM");
}

TEST_F(PlayerPrefKeysTest, ResetRemovesEveryKeyIncludingOthers) {
    LevelSaveData::SetLevel(9);
    // A key outside the ones read through the accessors here, to show that the reset empties the
    // whole store rather than a list of known keys.
    prefs->SetInt("GoldCurrency", 500);
    PlayerPrefKeys::ResetGameData();
    EXPECT_FALSE(prefs->HasKey("GoldCurrency"));
    // With the saved 9 gone, the getter falls back to its default as on a fresh install.
    EXPECT_EQ(LevelSaveData::GetLevel(), 1);
}

} // namespace
