/*
 * Writes floats as text and reads them back with the signatures and result types of <charconv>.
 * The portable pair does its own syntax checks and leaves the conversion itself to snprintf and
 * strtof, while FloatToChars and FloatFromChars pick the standard library or the portable pair at
 * compile time by the library's feature macro. Writing tries growing precisions until the text
 * reads back as the same float.
 */
#include "platform/core/FloatText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Engine {

namespace {

// Writes the whole text or nothing. No terminating zero is added; the returned pointer marks the
// end.
std::to_chars_result Put(char* first, char* last, const std::string& text) {
    if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only the input is folded to lower case, so `word` must be lower case letters. Input that ends
// early is no match.
bool StartsWithNoCase(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p)
        if (p == last || (*p | 0x20) != *word) return false;
    return true;
}

} // namespace

std::to_chars_result PortableFloatToChars(char* first, char* last, float value) {
    // signbit also sees the sign of zero and NaN, which a comparison with 0 would miss: -0.0f
    // becomes "-0".
    std::string sign = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) return Put(first, last, sign + "nan");
    if (std::isinf(value)) return Put(first, last, sign + "inf");
    if (value == 0) return Put(first, last, sign + "0");

    // Each notation with the fewest digits that read back as the same float; printf rounds
    // correctly, so that is also the closest text of its length.
    char buf[96];
    double magnitude = std::fabs(static_cast<double>(value));
    float target = std::fabs(value);
    std::string scientific;
    // Precision counts digits after the point, so 8 means nine significant digits, enough to tell
    // any two floats apart. The last round is therefore accepted without a match.
    for (int precision = 0; precision <= 8; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision, magnitude);
        if (std::strtof(buf, nullptr) == target || precision == 8) {
            scientific = buf;
            break;
        }
    }
    std::string fixed;
    // 0.1f matches here at precision 1 as "0.1", shorter than "1e-01"; 100000 gives six characters
    // against the five of "1e+05", so the exponent form wins.
    for (int precision = 0; precision <= 50; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*f", precision, magnitude);
        if (std::strtof(buf, nullptr) == target) {
            fixed = buf;
            break;
        }
    }
    if (fixed.empty()) return Put(first, last, sign + scientific);
    // Shorter wins; plain notation on a tie.
    return Put(first, last, sign + (fixed.size() <= scientific.size() ? fixed : scientific));
}

std::from_chars_result PortableFloatFromChars(const char* first, const char* last, float& value) {
    const char* p = first;
    bool negative = p != last && *p == '-';
    if (negative) ++p;
    if (StartsWithNoCase(p, last, "inf")) {
        // Takes the longer word only when it is complete: "infin" consumes three characters.
        p += StartsWithNoCase(p, last, "infinity") ? 8 : 3;
        value = negative ? -INFINITY : INFINITY;
        return {p, std::errc()};
    }
    if (StartsWithNoCase(p, last, "nan")) {
        p += 3;
        value = negative ? -NAN : NAN;
        return {p, std::errc()};
    }
    // [-] digits [. digits] [e [+-] digits], with at least one digit before the exponent.
    int mantissa = 0;
    // Digits on both sides of the point count together, so "5." and ".5" pass, while "." fails.
    for (; p != last && IsDigit(*p); ++p)
        ++mantissa;
    if (p != last && *p == '.') {
        ++p;
        for (; p != last && IsDigit(*p); ++p)
            ++mantissa;
    }
    if (mantissa == 0) return {first, std::errc::invalid_argument};
    if (p != last && (*p == 'e' || *p == 'E')) {
        // The exponent is consumed only if a digit follows; for "2e+x" the result points at the
        // 'e'.
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && IsDigit(*q)) {
            while (q != last && IsDigit(*q))
                ++q;
            p = q;
        }
    }
    // strtof needs a terminated string, and the copy keeps it from reading past the span accepted
    // above.
    std::string text(first, p);
    // strtof sets errno on a range error but does not clear it on success, so an old ERANGE would
    // be taken for a new one.
    errno = 0;
    float parsed = std::strtof(text.c_str(), nullptr);
    // Out of range is an overflow, or an underflow all the way to zero; values that end up
    // subnormal read as they are.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0)) return {p, std::errc::result_out_of_range};
    // Assigned only after the range check: "1e50" leaves the caller's value as it was.
    value = parsed;
    return {p, std::errc()};
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
std::to_chars_result FloatToChars(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
#else
std::to_chars_result FloatToChars(char* first, char* last, float value) {
    return PortableFloatToChars(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return PortableFloatFromChars(first, last, value);
}
#endif

} // namespace Engine
