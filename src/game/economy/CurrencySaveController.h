// CurrencySaveController: where each currency's amount is kept between runs. Gold, gems and
// leaderboard points are 32-bit amounts in the preference store under keys of their own; the
// in-level money has no key and always reads as 0. Nothing here clamps an amount at 0.
#pragma once

#include "platform/core/Reflection.h"

#include <cstdint>
#include <string_view>

namespace Game {

class CurrencySaveController {
public:
    enum class CurrencyType { Gold = 0, Gem = 1, LeaderboardPoint = 2, InGameCurrency = 3 };
    TR_NESTED_ENUM(CurrencyType, {"Gold", 0}, {"Gem", 1}, {"LeaderboardPoint", 2}, {"InGameCurrency", 3})

    CurrencySaveController() = delete;

    // The stored amount, or `startValue` when nothing is stored; 0 for a currency without a key
    // (the store is then not read).
    static int32_t GetCurrentAmount(CurrencyType currencyType, int32_t startValue);
    static void SetCurrencyAmount(CurrencyType currencyType, int32_t amount);
    // An equal amount is enough.
    static bool HasCurrencyAmount(CurrencyType currencyType, int32_t amount);
    // Does not check the balance: the stored amount may go below 0.
    static void SpendCurrencyAmount(CurrencyType currencyType, int32_t amount);
    static void AddCurrencyAmount(CurrencyType currencyType, int32_t amount);

    // a + b held within the 32-bit range (a stored amount never wraps round).
    static int32_t SaturatingAdd(int32_t a, int32_t b);

    // The preference key; "" for a currency that is not stored.
    static std::string_view GetKey(CurrencyType currencyType);

private:
    static constexpr const char* Gold = "GoldCurrency";
    static constexpr const char* Diamond = "DiamondCurrency";
    static constexpr const char* LeaderboardPoint = "LeaderboardPoint";
};

using CurrencyType = CurrencySaveController::CurrencyType;

} // namespace Game
