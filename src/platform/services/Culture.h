// Culture: how the device writes dates and numbers. Stored dates are written and read back in
// the culture's general date-time format (short date then long time, whole seconds), and
// numbers shown to the player use its decimal separator.
//
// Patterns use: yyyy (4-digit year), yy, M/MM (month), d/dd (day), H/HH (0-23), h/hh (1-12),
// m/mm, s/ss, tt (AM/PM designator); any other character stands for itself. Parsing is strict:
// the whole text must match, every number must be in range, and anything else gives nullopt.
#pragma once

#include "platform/core/DeviceClock.h"

#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class Culture {
public:
    Culture(std::string name, std::string dateTimePattern, char decimalSeparator,
            std::string amDesignator = "AM", std::string pmDesignator = "PM");

    // "MM/dd/yyyy HH:mm:ss" and '.'; the name is "".
    static Culture Invariant();
    // A culture by name: "en-US", "de_DE.UTF-8", "de". Known cultures get their formats; an
    // unknown one with a known language gets that language's formats; otherwise the invariant
    // formats under the given name. "C" and "POSIX" are the invariant culture.
    static Culture FromName(std::string_view name);
    // From the POSIX locale variables: formats from LC_ALL, then LC_TIME, then LANG; the
    // language from LC_ALL, then LC_MESSAGES, then LANG.
    static Culture FromEnvironment();

    // The device's culture; invariant until the app (or a test) sets another.
    static const Culture& Current();
    static void SetCurrent(Culture culture);

    const std::string& Name() const { return _name; }
    // The language the player reads: "en" for "en-US"; "" for the invariant culture.
    const std::string& LanguageCode() const { return _language; }
    void SetLanguageCode(std::string code) { _language = std::move(code); }
    const std::string& DateTimePattern() const { return _pattern; }
    char DecimalSeparator() const { return _decimalSeparator; }

    std::string FormatDateTime(const DateTime& value) const;
    std::optional<DateTime> ParseDateTime(std::string_view text) const;
    // The shortest text that reads back as the same float, with the culture's separator;
    // "NaN", "Infinity" and "-Infinity" for values that are not finite.
    std::string FormatFloat(float value) const;
    std::optional<float> ParseFloat(std::string_view text) const;

private:
    std::string _name;
    std::string _language;
    std::string _pattern;
    char _decimalSeparator;
    std::string _am;
    std::string _pm;
};

} // namespace Engine
