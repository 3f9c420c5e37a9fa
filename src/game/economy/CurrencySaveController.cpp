/*
 * Reads and writes balances straight through the preference store, keeping no copy. GetKey decides
 * which currencies are stored, and reading and writing both go through it. Spending and adding
 * read the balance, change it with SaturatingAdd and write it back; they raise no currency event,
 * so a counter is not told.
 */
#include "game/economy/CurrencySaveController.h"

#include "platform/services/PreferenceStore.h"

#include <algorithm>
#include <limits>

namespace Game {

std::string_view CurrencySaveController::GetKey(CurrencyType currencyType) {
    switch (currencyType) {
    case CurrencyType::Gold:
        return Gold;
    case CurrencyType::Gem:
        return Diamond;
    case CurrencyType::LeaderboardPoint:
        return LeaderboardPoint;
    default:
        return "";
    }
}

int32_t CurrencySaveController::SaturatingAdd(int32_t a, int32_t b) {
    // Two 32-bit values cannot overflow a 64-bit sum, which is then cut to the range: 2147483647 +
    // 5 stays 2147483647.
    int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t CurrencySaveController::GetCurrentAmount(CurrencyType currencyType, int32_t startValue) {
    std::string_view key = GetKey(currencyType);
    if (key.empty()) return 0;
    return Engine::PreferenceStore::Current().GetInt(key, startValue);
}

void CurrencySaveController::SetCurrencyAmount(CurrencyType currencyType, int32_t amount) {
    std::string_view key = GetKey(currencyType);
    // A currency without a key is never read back, so writing it would only leave a stray
    // entry under the empty name in the player's store.
    if (key.empty()) return;
    Engine::PreferenceStore::Current().SetInt(key, amount);
}

bool CurrencySaveController::HasCurrencyAmount(CurrencyType currencyType, int32_t amount) {
    // In 32 bits, 0 minus the lowest int32_t would overflow; widened, it is 2147483648 and the
    // answer is true.
    return static_cast<int64_t>(GetCurrentAmount(currencyType, 0)) - amount >= 0;
}

void CurrencySaveController::SpendCurrencyAmount(CurrencyType currencyType, int32_t amount) {
    // The lowest int32_t cannot be negated in 32 bits, so the highest one is used in its place.
    int32_t negated =
        amount == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : -amount;
    SetCurrencyAmount(currencyType, SaturatingAdd(GetCurrentAmount(currencyType, 0), negated));
}

void CurrencySaveController::AddCurrencyAmount(CurrencyType currencyType, int32_t amount) {
    SetCurrencyAmount(currencyType, SaturatingAdd(GetCurrentAmount(currencyType, 0), amount));
}

} // namespace Game
