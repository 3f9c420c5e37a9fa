// Device culture: general date-time format and decimal separator, strict parsing.
#include "platform/services/Culture.h"
#include "support/TestScene.h"

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace Engine;

namespace {
// Checks that a culture's date-time and float text can be written and read back without loss, and
// that text in another culture's form is refused. A Culture comes from a name, from the locale
// environment variables, or from the process-wide current one, which is invariant until set.
// Formatting and parsing are tested as inverses, with parsing returning an optional that is empty
// on bad input. The four constants supply the awkward dates and hours for the format table, and
// kMorning also anchors the round trips.
const DateTime kMorning = DateTime::FromCivil(2026, 12, 23, 5, 37, 0);
// A leap day with single-digit month, minute and second, in the afternoon: it shows which patterns
// pad with zeros and that hour 17 becomes 5 PM.
const DateTime kEvening = DateTime::FromCivil(2024, 2, 29, 17, 4, 9);
// Hour 0 must print as 12 AM on a 12-hour clock, not as 0.
const DateTime kMidnight = DateTime::FromCivil(2027, 1, 1, 0, 0, 0);
// Hour 12 must stay 12 and take PM; subtracting 12 from it would print 0.
const DateTime kNoon = DateTime::FromCivil(2027, 7, 4, 12, 30, 59);
} // namespace

TEST(Culture, FormatsInTheGeneralFormatOfEachCulture) {
    struct Case {
        const char* culture;
        DateTime value;
        const char* text;
    };
    // Each row is used in both directions: the value must give the text, and the text must give
    // the value back.
    const Case cases[] = {
        {"en-US", kMorning, "12/23/2026 5:37:00 AM"}, {"en-US", kEvening, "2/29/2024 5:04:09 PM"},
        {"en-US", kMidnight, "1/1/2027 12:00:00 AM"}, {"en-US", kNoon, "7/4/2027 12:30:59 PM"},
        {"", kMorning, "12/23/2026 05:37:00"},        {"", kEvening, "02/29/2024 17:04:09"},
        {"de-DE", kMorning, "23.12.2026 05:37:00"},   {"de-DE", kEvening, "29.02.2024 17:04:09"},
        {"en-GB", kEvening, "29/02/2024 17:04:09"},   {"tr-TR", kMidnight, "1.01.2027 00:00:00"},
        {"ja-JP", kEvening, "2024/02/29 17:04:09"},
    };
    for (const Case& c : cases) {
        Culture culture = Culture::FromName(c.culture);
        EXPECT_EQ(culture.FormatDateTime(c.value), c.text) << c.culture;
        EXPECT_EQ(culture.ParseDateTime(c.text), c.value) << c.culture << " " << c.text;
    }
}

TEST(Culture, ParsingRoundTripsEveryCultureAcrossTheDay) {
    for (const char* name : {"", "en-US", "de-DE", "fr-FR", "es-ES", "nl-NL", "ru-RU", "zh-CN", "en-CA"}) {
        Culture culture = Culture::FromName(name);
        // The step is 59 minutes and 1 second, so minutes and seconds both keep changing. The 74
        // values run over three days from kMorning, crossing noon and midnight, where 12-hour text
        // is easiest to get wrong.
        for (int64_t s = 0; s < 86400 * 3; s += 3541) {
            DateTime value{kMorning.secondsSinceEpoch + s};
            std::string text = culture.FormatDateTime(value);
            ASSERT_EQ(culture.ParseDateTime(text), value) << name << ": " << text;
        }
    }
}

TEST(Culture, RejectsAnythingThatDoesNotParse) {
    Culture us = Culture::FromName("en-US");
    // Covers missing parts, impossible dates, hours outside 1 to 12, wrong digit counts and
    // foreign separators. February 29 is refused for 2025, while the format table accepts it for
    // the leap year 2024.
    for (const char* junk :
         {"", "   ", "garbage", "12/23/2026", "12/23/2026 5:37:00", "13/23/2026 5:37:00 AM",
          "2/30/2026 5:37:00 AM", "2/29/2025 5:37:00 AM", "12/23/2026 13:37:00 PM", "12/23/2026 0:37:00 AM",
          "12/23/2026 5:60:00 AM", "12/23/2026 5:37:00 XM", "12/23/2026 5:37:00 AMX", "12/23/26 5:37:00 AM",
          "12/23/20266 5:37:00 AM", "123/23/2026 5:37:00 AM", "-1/23/2026 5:37:00 AM",
          "12-23-2026 5:37:00 AM", "23.12.2026 05:37:00"}) {
        EXPECT_FALSE(us.ParseDateTime(junk).has_value()) << junk;
    }
    Culture de = Culture::FromName("de-DE");
    for (const char* junk :
         {"12/23/2026 5:37:00 AM", "32.12.2026 05:37:00", "23.12.2026 24:00:00", "23.12.2026"})
        EXPECT_FALSE(de.ParseDateTime(junk).has_value()) << junk;
    // Lenient only about spaces: around the text and between its parts.
    EXPECT_EQ(us.ParseDateTime("  12/23/2026  5:37:00 am "), kMorning);
}

TEST(Culture, NamesFromLocaleVariablesAndTheEnvironment) {
    // The underscore becomes a hyphen and the encoding suffix is dropped, so POSIX locale names
    // and culture names meet in one form.
    EXPECT_EQ(Culture::FromName("de_DE.UTF-8").Name(), "de-DE");
    EXPECT_EQ(Culture::FromName("de_DE.UTF-8").DecimalSeparator(), ',');
    // A modifier after @ is dropped along with the encoding.
    EXPECT_EQ(Culture::FromName("en_US.UTF-8@x").DateTimePattern(), "M/d/yyyy h:mm:ss tt");
    // An unknown region of a known language takes that language's formats.
    EXPECT_EQ(Culture::FromName("de_LU").DateTimePattern(), "dd.MM.yyyy HH:mm:ss");
    EXPECT_EQ(Culture::FromName("de_LU").LanguageCode(), "de");
    // Unknown languages and the POSIX locale use the invariant formats.
    EXPECT_EQ(Culture::FromName("xx_YY").DateTimePattern(), "MM/dd/yyyy HH:mm:ss");
    // The language code follows the name that was asked for even when the formats fall back to
    // invariant, so the language stays known.
    EXPECT_EQ(Culture::FromName("xx_YY").LanguageCode(), "xx");
    EXPECT_EQ(Culture::FromName("C").Name(), "");
    EXPECT_EQ(Culture::FromName("POSIX").LanguageCode(), "");

    ::unsetenv("LC_ALL");
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    ::setenv("LC_TIME", "de_DE.UTF-8", 1);
    ::setenv("LC_MESSAGES", "tr_TR.UTF-8", 1);
    // Three variables name three cultures, so the results show the source of each: formats come
    // from LC_TIME and the language from LC_MESSAGES, both ahead of LANG. LC_ALL had to be unset
    // first because it overrides them.
    Culture env = Culture::FromEnvironment();
    EXPECT_EQ(env.Name(), "de-DE");
    EXPECT_EQ(env.LanguageCode(), "tr");
    ::setenv("LC_ALL", "en_GB.UTF-8", 1);
    EXPECT_EQ(Culture::FromEnvironment().Name(), "en-GB");
    EXPECT_EQ(Culture::FromEnvironment().LanguageCode(), "en");
    // The environment belongs to the whole process, so values left here would reach later tests.
    // With none of the four set, the culture is invariant.
    for (const char* v : {"LC_ALL", "LC_TIME", "LC_MESSAGES", "LANG"})
        ::unsetenv(v);
    EXPECT_EQ(Culture::FromEnvironment().Name(), "");
}

TEST(Culture, CurrentIsInvariantUntilSetAndResetBetweenTests) {
    EXPECT_EQ(Culture::Current().FormatDateTime(kMorning), "12/23/2026 05:37:00");
    Culture::SetCurrent(Culture::FromName("en-US"));
    EXPECT_EQ(Culture::Current().FormatDateTime(kMorning), "12/23/2026 5:37:00 AM");
    // Resetting the statics drops the culture set above, so one test's choice does not change the
    // formats seen by the next.
    Statics::ResetAll();
    EXPECT_EQ(Culture::Current().Name(), "");
}

TEST(Culture, FloatsUseTheDecimalSeparator) {
    Culture de = Culture::FromName("de-DE");
    Culture us = Culture::FromName("en-US");
    EXPECT_EQ(de.FormatFloat(0.5f), "0,5");
    EXPECT_EQ(us.FormatFloat(0.5f), "0.5");
    EXPECT_EQ(us.FormatFloat(-3.0f), "-3");
    EXPECT_EQ(de.ParseFloat("0,5"), 0.5f);
    EXPECT_EQ(de.ParseFloat(" -12,25 "), -12.25f);
    EXPECT_EQ(us.ParseFloat("+1.5e3"), 1500.0f);
    EXPECT_EQ(us.ParseFloat("7"), 7.0f);
    // Values such as 0.1f and one third have no exact decimal form, so FormatFloat must print
    // enough digits for parsing to find the same float. The others reach towards both ends of the
    // range and need exponents or many digits.
    for (float v : {0.1f, 1.0f / 3.0f, 123456.79f, 1e-7f, 3.4e38f, -0.0f}) {
        EXPECT_EQ(de.ParseFloat(de.FormatFloat(v)), v) << de.FormatFloat(v);
        EXPECT_EQ(us.ParseFloat(us.FormatFloat(v)), v) << us.FormatFloat(v);
    }
    // NaN is unequal to itself, so a comparison with EXPECT_EQ could not succeed here.
    EXPECT_TRUE(std::isnan(*us.ParseFloat(us.FormatFloat(std::numeric_limits<float>::quiet_NaN()))));
    EXPECT_EQ(de.ParseFloat(de.FormatFloat(-std::numeric_limits<float>::infinity())),
              -std::numeric_limits<float>::infinity());

    // The other separator, stray characters and values out of float range are refused.
    for (const char* junk : {"", "-", "1.5", "1,5,0", "1,5x", "abc", "1e", "e5", ",", "1 5", "1e39", "0x10"})
        EXPECT_FALSE(de.ParseFloat(junk).has_value()) << junk;
    // The comma is refused rather than skipped as a digit group separator, which would have read
    // 15.
    EXPECT_FALSE(us.ParseFloat("1,5").has_value());
}
