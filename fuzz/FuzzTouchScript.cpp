// Touch scripts and recorded runs as the game reads them from --touch-script: either form, and a
// replay with its start (seed, clock, stores), which is then set up as a replayed run begins and
// its stored dates read against its clock as the timed rewards read them. A script that parses
// is written and read again, which must give the same entries.
#include "game/persistence/PlayerPrefKeys.h"
#include "game/retention/TimedReward.h"
#include "platform/app/Replay.h"
#include "platform/core/DeviceClock.h"
#include "platform/core/Log.h"
#include "platform/input/TouchScript.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/SaveFileStore.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void StartAndReadDates(const Engine::Replay& replay) {
    using Keys = Game::PlayerPrefKeys;
    Engine::StartReplay(replay);
    Engine::DeviceClock::Advance(1.0 / 60.0);
    Game::TimedReward::SecondsSinceStored(Keys::GetLastWheelRewardDate, Keys::SetLastWheelRewardDate,
                                          Keys::LastWheelRewardDate);
    Game::TimedReward::SecondsSinceStored(Keys::GetLastLoginRewardClaimDate,
                                          Keys::SetLastLoginRewardClaimDate, Keys::LastLoginRewardClaimDate);
    Game::TimedReward::SecondsSinceStored(Keys::GetLastDailyMissionsResetDate,
                                          Keys::SetLastDailyMissionsResetDate,
                                          Keys::LastDailyMissionsResetDate);
    Engine::DeviceClock::Now().AddDays(1).Date().ToIso();
    Keys::GetLevel();
    Keys::GetCoin();
    Engine::PreferenceStore::Install(nullptr);
    Engine::SaveFileStore::Install(nullptr);
    Engine::DeviceClock::UseSystemClock();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine::LogCapture quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (Engine::Replay::IsReplay(text)) {
        if (auto replay = Engine::Replay::Parse(text, "fuzz")) StartAndReadDates(*replay);
        return 0;
    }
    if (auto script = Engine::TouchScript::Parse(text, "fuzz")) {
        auto again = Engine::TouchScript::Parse(script->ToText(), "fuzz again");
        if (!again || again->Entries() != script->Entries()) std::abort();
    }
    return 0;
}
