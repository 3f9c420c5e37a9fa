/*
 * Formats and parses dates and floats by the conventions of a named culture. A locale name is
 * brought to one spelling and looked up in a table that gives a date pattern and a decimal
 * separator; unknown names fall back to the invariant formats. FormatDateTime and ParseDateTime
 * both walk the same token list made from the pattern, so a new field letter needs handling in
 * Tokenize and in both of them. The current culture is one process-wide value that starts as the
 * invariant one.
 */
#include "platform/services/Culture.h"

#include "platform/core/FloatText.h"
#include "platform/core/Statics.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <vector>

namespace Engine {

namespace {
struct KnownCulture {
    const char* name;
    const char* pattern;
    char decimalSeparator;
};

// General date-time formats of common cultures. The first entry of a language also serves that
// language's other regions.
const KnownCulture kCultures[] = {
    {"en-US", "M/d/yyyy h:mm:ss tt", '.'},    {"en-GB", "dd/MM/yyyy HH:mm:ss", '.'},
    {"en-AU", "d/MM/yyyy h:mm:ss tt", '.'},   {"en-CA", "yyyy-MM-dd h:mm:ss tt", '.'},
    {"de-DE", "dd.MM.yyyy HH:mm:ss", ','},    {"de-AT", "dd.MM.yyyy HH:mm:ss", ','},
    {"de-CH", "dd.MM.yyyy HH:mm:ss", '.'},    {"fr-FR", "dd/MM/yyyy HH:mm:ss", ','},
    {"fr-CA", "yyyy-MM-dd HH:mm:ss", ','},    {"es-ES", "dd/MM/yyyy H:mm:ss", ','},
    {"es-MX", "dd/MM/yyyy hh:mm:ss tt", '.'}, {"it-IT", "dd/MM/yyyy HH:mm:ss", ','},
    {"pt-BR", "dd/MM/yyyy HH:mm:ss", ','},    {"pt-PT", "dd/MM/yyyy HH:mm:ss", ','},
    {"nl-NL", "d-M-yyyy HH:mm:ss", ','},      {"tr-TR", "d.MM.yyyy HH:mm:ss", ','},
    {"ru-RU", "dd.MM.yyyy H:mm:ss", ','},     {"pl-PL", "dd.MM.yyyy HH:mm:ss", ','},
    {"sv-SE", "yyyy-MM-dd HH:mm:ss", ','},    {"da-DK", "dd-MM-yyyy HH:mm:ss", ','},
    {"nb-NO", "dd.MM.yyyy HH:mm:ss", ','},    {"fi-FI", "d.M.yyyy H:mm:ss", ','},
    {"cs-CZ", "dd.MM.yyyy H:mm:ss", ','},     {"ja-JP", "yyyy/MM/dd H:mm:ss", '.'},
    {"zh-CN", "yyyy/M/d H:mm:ss", '.'},       {"id-ID", "dd/MM/yyyy HH:mm:ss", ','},
};

// Cuts the encoding and modifier, turns underscores into dashes, then lowers everything up to the
// first dash and uppers everything after it. "C.UTF-8" becomes "c", which FromName relies on, and
// "zh_hans_cn" becomes "zh-HANS-CN".
std::string CanonicalName(std::string_view raw) {
    // "de_DE.UTF-8@euro" -> "de-DE"
    std::string_view name = raw.substr(0, raw.find_first_of(".@"));
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i] == '_' ? '-' : name[i];
        size_t dash = out.find('-');
        if (dash == std::string::npos)
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A pattern split into fields and literal text.
struct Token {
    char field = 0; // 0 for literal text
    int count = 0;
    std::string literal;
};

// A run of one field letter becomes one token with its length; other characters gather into
// literals. "d/MM/yyyy" gives d with count 1, "/", M with count 2, "/", y with count 4. There is
// no quoting, so a pattern cannot hold any of the eight field letters as plain text.
std::vector<Token> Tokenize(std::string_view pattern) {
    std::vector<Token> tokens;
    for (size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (c == 'y' || c == 'M' || c == 'd' || c == 'H' || c == 'h' || c == 'm' || c == 's' || c == 't') {
            size_t j = i;
            while (j < pattern.size() && pattern[j] == c)
                ++j;
            tokens.push_back({c, static_cast<int>(j - i), {}});
            i = j;
        } else {
            // Starts a literal only after a field or at the beginning, so neighbouring literal
            // characters share one token.
            if (tokens.empty() || tokens.back().field != 0) tokens.push_back({});
            tokens.back().literal += c;
            ++i;
        }
    }
    return tokens;
}

// `month` indexes the table, so it must be 1 to 12; ParseDateTime checks that first. February has
// 29 days in 2000 and 2024, but 28 in 1900.
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Pads with zeros up to `width` and never cuts: 7 at width 2 gives "07", 2026 at width 2 stays
// "2026".
void AppendNumber(std::string& out, int value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
    out += digits;
}

std::optional<Culture>& CurrentCulture() {
    static std::optional<Culture> culture;
    return culture;
}
} // namespace

TR_STATIC_RESET([] { CurrentCulture().reset(); })

Culture::Culture(std::string name, std::string dateTimePattern, char decimalSeparator,
                 std::string amDesignator, std::string pmDesignator)
    : _name(std::move(name)), _language(_name.substr(0, _name.find('-'))),
      _pattern(std::move(dateTimePattern)), _decimalSeparator(decimalSeparator), _am(std::move(amDesignator)),
      _pm(std::move(pmDesignator)) {}

Culture Culture::Invariant() {
    return Culture("", "MM/dd/yyyy HH:mm:ss", '.');
}

// Tries the exact name, then the language, then the invariant formats. "de_LU" has no entry of its
// own, so it takes the pattern and comma of de-DE, the first German entry, but keeps the name
// "de-LU".
Culture Culture::FromName(std::string_view raw) {
    std::string name = CanonicalName(raw);
    if (name.empty() || name == "c" || name == "posix") return Invariant();
    for (const auto& known : kCultures)
        if (EqualNoCase(known.name, name)) return Culture(known.name, known.pattern, known.decimalSeparator);
    std::string language = name.substr(0, name.find('-'));
    for (const auto& known : kCultures) {
        std::string_view knownName = known.name;
        // Plain comparison is enough: CanonicalName lowers the language part, and the table spells
        // its languages in lower case.
        if (knownName.substr(0, knownName.find('-')) == language)
            return Culture(name, known.pattern, known.decimalSeparator);
    }
    Culture culture = Invariant();
    // Only the formats are invariant here: "ko_KR" still reports the name "ko-KR" and the language
    // "ko".
    culture._name = name;
    culture._language = language;
    return culture;
}

Culture Culture::FromEnvironment() {
    auto first = [](std::initializer_list<const char*> variables) -> std::string {
        for (const char* variable : variables) {
            const char* value = std::getenv(variable);
            // A variable set to an empty string counts as unset, and the next one is tried.
            if (value && value[0]) return value;
        }
        return "";
    };
    // LC_ALL overrides the category variable, and LANG is the last resort. Formats follow LC_TIME
    // and the language follows LC_MESSAGES, so LC_TIME=de_DE with LANG=en_US gives German dates
    // and the language "en".
    Culture culture = FromName(first({"LC_ALL", "LC_TIME", "LANG"}));
    culture._language = FromName(first({"LC_ALL", "LC_MESSAGES", "LANG"}))._language;
    return culture;
}

// The reference points into the shared slot: a caller that keeps it sees the culture change on a
// later SetCurrent, and must not use it after a reset.
const Culture& Culture::Current() {
    auto& culture = CurrentCulture();
    if (!culture) culture = Invariant();
    return *culture;
}

void Culture::SetCurrent(Culture culture) {
    CurrentCulture() = std::move(culture);
}

// With "M/d/yyyy h:mm:ss tt", 14:07:09 on 5 March 2026 becomes "3/5/2026 2:07:09 " followed by the
// PM designator.
std::string Culture::FormatDateTime(const DateTime& value) const {
    std::string out;
    int hour = value.Hour();
    for (const Token& t : Tokenize(_pattern)) {
        switch (t.field) {
        case 0:
            out += t.literal;
            break;
        case 'y':
            // A count of 2 writes the last two digits of the year; any other count writes at least
            // four.
            t.count == 2 ? AppendNumber(out, value.Year() % 100, 2) : AppendNumber(out, value.Year(), 4);
            break;
        case 'M':
            AppendNumber(out, value.Month(), t.count >= 2 ? 2 : 1);
            break;
        case 'd':
            AppendNumber(out, value.Day(), t.count >= 2 ? 2 : 1);
            break;
        case 'H':
            AppendNumber(out, hour, t.count >= 2 ? 2 : 1);
            break;
        case 'h':
            // The 12-hour clock has no zero: hour 0 and hour 12 both show 12, and 13 shows 1.
            AppendNumber(out, hour % 12 == 0 ? 12 : hour % 12, t.count >= 2 ? 2 : 1);
            break;
        case 'm':
            AppendNumber(out, value.Minute(), t.count >= 2 ? 2 : 1);
            break;
        case 's':
            AppendNumber(out, value.Second(), t.count >= 2 ? 2 : 1);
            break;
        case 't':
            out += hour < 12 ? _am : _pm;
            break;
        }
    }
    return out;
}

// Reads the text token by token against the pattern, with `pos` marking how far it has got. Any
// mismatch, leftover text or impossible date gives nullopt. Outer whitespace is ignored, and
// number fields other than the year take one or two digits whatever the pattern's count, so
// "5.3.2026 14:07:09" fits "dd.MM.yyyy HH:mm:ss".
std::optional<DateTime> Culture::ParseDateTime(std::string_view text) const {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);

    // -1 marks a field the pattern did not supply. A missing year, month or day is refused at the
    // end, while missing minutes and seconds count as zero.
    int year = -1, month = -1, day = -1, hour24 = -1, hour12 = -1, minute = 0, second = 0;
    int half = -1; // 0 AM, 1 PM
    size_t pos = 0;
    // Reads digits at `pos` and moves past them; `out` is set only on success. With a maximum of
    // 2, "123" stops after "12", sees another digit and fails.
    auto readNumber = [&](int minDigits, int maxDigits, int& out) {
        size_t start = pos;
        while (pos < text.size() && pos - start < static_cast<size_t>(maxDigits) &&
               std::isdigit(static_cast<unsigned char>(text[pos])))
            ++pos;
        int digits = static_cast<int>(pos - start);
        // More digits than the field takes means the text does not fit the pattern.
        if (digits < minDigits || (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))))
            return false;
        out = 0;
        for (size_t i = start; i < pos; ++i)
            out = out * 10 + (text[i] - '0');
        return true;
    };

    for (const Token& t : Tokenize(_pattern)) {
        bool ok = true;
        switch (t.field) {
        case 0:
            for (char c : t.literal) {
                if (c == ' ') {
                    // One space in the pattern takes any run of spaces.
                    if (pos >= text.size() || text[pos] != ' ') return std::nullopt;
                    while (pos < text.size() && text[pos] == ' ')
                        ++pos;
                } else {
                    if (pos >= text.size() || text[pos] != c) return std::nullopt;
                    ++pos;
                }
            }
            break;
        case 'y':
            if (t.count == 2) {
                ok = readNumber(2, 2, year);
                // Two-digit years are read as 2000 to 2099: "26" gives 2026.
                year += 2000;
            } else {
                ok = readNumber(4, 4, year);
            }
            break;
        case 'M':
            ok = readNumber(1, 2, month);
            break;
        case 'd':
            ok = readNumber(1, 2, day);
            break;
        case 'H':
            ok = readNumber(1, 2, hour24);
            break;
        case 'h':
            ok = readNumber(1, 2, hour12);
            break;
        case 'm':
            ok = readNumber(1, 2, minute);
            break;
        case 's':
            ok = readNumber(1, 2, second);
            break;
        case 't': {
            std::string_view rest = text.substr(pos);
            // The longer designator first, in case one is a prefix of the other.
            const std::string& first = _am.size() >= _pm.size() ? _am : _pm;
            const std::string& other = _am.size() >= _pm.size() ? _pm : _am;
            // An empty designator is skipped, as it would match anywhere. If both are empty, a
            // pattern with `t` cannot be parsed.
            if (!first.empty() && rest.size() >= first.size() &&
                EqualNoCase(rest.substr(0, first.size()), first)) {
                // Compares addresses, not text, to learn which of the two designators `first`
                // refers to.
                half = &first == &_am ? 0 : 1;
                pos += first.size();
            } else if (!other.empty() && rest.size() >= other.size() &&
                       EqualNoCase(rest.substr(0, other.size()), other)) {
                half = &other == &_am ? 0 : 1;
                pos += other.size();
            } else {
                ok = false;
            }
            break;
        }
        }
        if (!ok) return std::nullopt;
    }
    // The whole text must be used up; anything after the last field is refused.
    if (pos != text.size()) return std::nullopt;

    int hour;
    if (hour12 >= 0) {
        // A 12-hour value without AM or PM is ambiguous, so it is refused.
        if (hour12 < 1 || hour12 > 12 || half < 0) return std::nullopt;
        // 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15, because 12 is reduced to 0 before the
        // half day is added.
        hour = hour12 % 12 + (half == 1 ? 12 : 0);
    } else if (hour24 >= 0) {
        if (hour24 > 23) return std::nullopt;
        hour = hour24;
    } else {
        hour = 0;
    }
    // The month range is tested before DaysInMonth uses it as an index, so keep this order. 29
    // February 2023 is refused here.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    // Needs no lower bound: readNumber yields no negative numbers.
    if (minute > 59 || second > 59) return std::nullopt;
    return DateTime::FromCivil(year, month, day, hour, minute, second);
}

// NaN and the infinities get the fixed words that ParseFloat accepts. Other values are written
// with a point, which is then swapped for the culture's separator: 1.5 becomes "1,5" in de-DE.
std::string Culture::FormatFloat(float value) const {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto result = FloatToChars(buf, buf + sizeof buf, value);
    std::string out(buf, result.ptr);
    for (char& c : out)
        if (c == '.') c = _decimalSeparator;
    return out;
}

// Checks the text by hand while copying it into `plain` with a point as separator, then converts
// that copy. With a comma culture "-1,5e+3" becomes "-1.5e+3" and gives -1500. Group separators
// are not accepted: in "1.234,5" the point stops the scan and the text is refused.
std::optional<float> Culture::ParseFloat(std::string_view text) const {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (text == "Infinity") return std::numeric_limits<float>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<float>::infinity();

    // Sign, digits, at most one separator, digits, an optional exponent; nothing else.
    std::string plain;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        // A leading plus is accepted but not copied.
        if (text[i] == '-') plain += '-';
        ++i;
    }
    int mantissaDigits = 0;
    bool separator = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            plain += c;
            ++mantissaDigits;
        } else if (c == _decimalSeparator && !separator) {
            plain += '.';
            separator = true;
        } else {
            break;
        }
    }
    // Digits on either side of the separator count, so ",5" gets past this check in a comma
    // culture, while "-" and "," alone do not.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) plain += text[i++];
        int exponentDigits = 0;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++exponentDigits)
            plain += text[i];
        // An exponent mark needs digits after it: "1e" and "1e+" are refused.
        if (exponentDigits == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;

    float value = 0;
    auto result = FloatFromChars(plain.data(), plain.data() + plain.size(), value);
    // The conversion must use all of `plain` and give a finite number, so "1e99", too large for a
    // float, yields nullopt instead of infinity.
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace Engine
