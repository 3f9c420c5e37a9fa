/*
 * Turns the saved upgrade levels into whole cups and money. Each effect reads its value through
 * one helper that falls back to 0, and 0 means no change in all of them.
 */
#include "game/retention/UpgradeEffects.h"

#include "game/economy/CurrencySaveController.h"
#include "game/retention/UpgradeSaveData.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {
float Value(UpgradeInfo::Effect effect) {
    const UpgradeSaveData* save = UpgradeSaveData::Current();
    const float value = save ? save->EffectValue(effect) : 0.0f;
    return std::isfinite(value) ? value : 0.0f;
}
} // namespace

int32_t UpgradeEffects::StartingCups() {
    const float cups = Value(UpgradeInfo::Effect::StartingCups);
    // Rounded down, so 2.9 gives 2 cups. Clamping while still a float keeps the cast in range.
    return static_cast<int32_t>(std::clamp(std::floor(cups), 0.0f, static_cast<float>(MaxStartingCups)));
}

int32_t UpgradeEffects::CupMoney(int32_t money) {
    return CurrencySaveController::SaturatingAdd(money,
                                                 PercentOf(money, Value(UpgradeInfo::Effect::CupValue)));
}

int32_t UpgradeEffects::FinishBonus(int32_t total) {
    if (total <= 0) return 0;
    // A negative percent gives 0 here, so the bonus cannot lower the total, whereas CupMoney lets
    // it reduce a cup's money.
    return std::max(PercentOf(total, Value(UpgradeInfo::Effect::FinishBonus)), 0);
}

int32_t UpgradeEffects::PercentOf(int32_t amount, float percent) {
    if (percent == 0 || amount == 0 || !std::isfinite(percent)) return 0;
    // Worked out in double, which holds every 32-bit amount exactly: 25 at 10 percent is 2.5 and
    // rounds to 3.
    const double part = std::round(static_cast<double>(amount) * static_cast<double>(percent) / 100.0);
    return static_cast<int32_t>(
        std::clamp(part, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

} // namespace Game
