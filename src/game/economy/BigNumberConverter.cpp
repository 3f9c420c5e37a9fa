/*
 * Turns a float into short display text: values strictly between -1000 and 1000 as whole numbers,
 * larger ones scaled down and followed by the name of the matching BigNumberPrefix entry.
 * ConvertBigNumber picks the scale from the count of digits; FormatRounded rounds on decimal text
 * and drops trailing zeros unless told to keep them.
 */
#include "game/economy/BigNumberConverter.h"

#include "platform/core/Reflection.h"
#include "platform/services/Culture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Game {

std::string BigNumberConverter::FormatRounded(double value, int decimals, bool keepZeros, char separator) {
    // The float's seven significant digits, as a digit string and a decimal exponent; rounding
    // works on those decimal digits, so 1.005 (stored as 1.00499...) still rounds up to 1.01.
    bool negative = std::signbit(value);
    char buffer[32];
    // One digit before the point and six after: 1234.5 prints as 1.234500e+03, giving the digits
    // 1234500 and the exponent 3.
    std::snprintf(buffer, sizeof buffer, "%.6e", std::fabs(value));
    std::string digits;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    int exponent = *p == 'e' ? std::atoi(p + 1) : 0;

    // Place the digits: `intDigits` of them before the separator (padding with zeros).
    int intDigits = exponent + 1;
    if (intDigits <= 0) {
        // Values below 1 get leading zeros: 0.05 has exponent -2, so two zeros go in front, making
        // 005000000 with one digit before the separator.
        digits.insert(0, static_cast<size_t>(1 - intDigits), '0');
        intDigits = 1;
    }
    size_t keep = static_cast<size_t>(intDigits + decimals);
    if (digits.size() < keep) digits.append(keep - digits.size(), '0');
    bool roundUp = digits.size() > keep && digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
        int i = static_cast<int>(keep) - 1;
        // Carries through nines: 9.996 at two decimals keeps 999, which turns to 000; the 1
        // inserted below makes 1000 with two whole digits, shown as 10 or 10.00.
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++intDigits;
        }
    }
    std::string whole = digits.substr(0, static_cast<size_t>(intDigits));
    std::string fraction = digits.substr(static_cast<size_t>(intDigits));
    size_t firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
    if (!keepZeros)
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
    // Keeps -0.4 at zero decimals from showing as -0.
    bool isZero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
    std::string out = negative && !isZero ? "-" : "";
    out += whole;
    if (!fraction.empty()) out += separator + fraction;
    return out;
}

std::string BigNumberConverter::ConvertBigNumber(float number, std::string_view prefix) {
    char separator = Engine::Culture::Current().DecimalSeparator();
    std::string out(prefix);
    if (number > -1000.0f && number < 1000.0f) return out + FormatRounded(number, 0, false, separator);
    if (!std::isfinite(number)) return {};

    double magnitude = std::fabs(static_cast<double>(number));
    // The count of digits before the point, minus one (exact, unlike a rounded log10).
    int e = 0;
    double power = 10.0;
    while (e < 40 && magnitude >= power) {
        ++e;
        power *= 10.0;
    }
    for (const Engine::EnumEntry& entry : Engine::EnumNames<BigNumberPrefix>()) {
        int v = entry.value;
        // An entry covers three powers of ten. One valued 3 would take 12345 (e = 4), which scales
        // to 12.345 and shows as 12.35 plus the entry's name.
        if (v <= e && e < v + 3) {
            float scaled = static_cast<float>(magnitude / std::pow(10.0, v));
            if (number < 0) out += '-';
            out += FormatRounded(scaled, 2, false, separator);
            if (v != 0) out += entry.name;
            return out;
        }
    }
    // No entry covers this size: the result is empty, without even the caller's prefix.
    return {};
}

} // namespace Game
