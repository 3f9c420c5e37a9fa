// BigNumberConverter: the short form of amounts shown to the player: below 1000 a whole number
// (999), above with at most two decimals and a magnitude suffix (1.5K, 1.23M, 1000K for 999999).
// The decimal separator is the device culture's.
#pragma once

#include "platform/core/Reflection.h"

#include <string>
#include <string_view>

namespace Game {

class BigNumberConverter {
public:
    // Each value is the prefix's power of ten.
    enum class BigNumberPrefix {
        N = 0,
        K = 3,
        M = 6,
        B = 9,
        T = 12,
        Qa = 15,
        Qi = 18,
        Sex = 21,
        Sep = 24,
        Oct = 27,
        Non = 30
    };
    TR_NESTED_ENUM(BigNumberPrefix, {"N", 0}, {"K", 3}, {"M", 6}, {"B", 9}, {"T", 12}, {"Qa", 15}, {"Qi", 18},
                   {"Sex", 21}, {"Sep", 24}, {"Oct", 27}, {"Non", 30})

    BigNumberConverter() = delete;

    // `prefix` is put in front. Numbers of 10^33 and more (and values that are not finite) give
    // the empty text. Amounts of -1000 and less take the short form of their size after a
    // minus sign (-1.5K).
    static std::string ConvertBigNumber(float number, std::string_view prefix);

    // `value` rounded half away from zero to at most `decimals` decimals, read at single
    // precision (seven significant digits); trailing zeros and a trailing separator dropped
    // unless `keepZeros`.
    static std::string FormatRounded(double value, int decimals, bool keepZeros, char separator);
};

} // namespace Game
