/*
 * Represents local date-times as a count of seconds and supplies the current one, from the system
 * clock or from a manual time held in one shared state. Calendar fields are computed on demand by
 * converting between day numbers and civil dates, with floor division so that times before 1970
 * work too. Plain DateTime arithmetic ignores daylight saving; real elapsed time goes through
 * ToUniversalSeconds, which consults the system's zone rules.
 */
#include "platform/core/DeviceClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace Engine {

namespace {
// Days from 1970-01-01 of a civil date (proleptic Gregorian), after H. Hinnant.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count with the previous year, which puts the leap day at the year's
    // end.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Counts from 1 March of year 0 and shifts to 1970: for 1970-01-01, 4 * 146097 + 135080 -
    // 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far, so that dividing by 365 gives the year within the
    // 400-year era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

int64_t FloorDiv(int64_t a, int64_t b) {
    // Plain division rounds toward zero; this makes second -1 fall on day -1, not day 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The offset of local time from universal time at universal second `universal`.
int64_t UtcOffsetAt(int64_t universal) {
    std::time_t t = static_cast<std::time_t>(universal);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return local.tm_gmtoff;
}

struct ClockState {
    bool manual = false;
    DateTime manualNow;
    double fraction = 0; // sub-second part of manual advances
};
ClockState& State() {
    static ClockState s;
    return s;
}
} // namespace

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second) {
    // Hours, minutes and seconds are simply added, so hour 25 becomes 01:00 of the next day.
    return DateTime{DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                    hour * 3600 + minute * 60 + second};
}

int DateTime::Year() const {
    int y, m, d;
    CivilFromDays(FloorDiv(secondsSinceEpoch, 86400), y, m, d);
    return y;
}
int DateTime::Month() const {
    int y, m, d;
    CivilFromDays(FloorDiv(secondsSinceEpoch, 86400), y, m, d);
    return m;
}
int DateTime::Day() const {
    int y, m, d;
    CivilFromDays(FloorDiv(secondsSinceEpoch, 86400), y, m, d);
    return d;
}
int DateTime::Hour() const {
    return static_cast<int>((secondsSinceEpoch - FloorDiv(secondsSinceEpoch, 86400) * 86400) / 3600);
}
int DateTime::Minute() const {
    return static_cast<int>(((secondsSinceEpoch - FloorDiv(secondsSinceEpoch, 86400) * 86400) / 60) % 60);
}
int DateTime::Second() const {
    return static_cast<int>((secondsSinceEpoch - FloorDiv(secondsSinceEpoch, 60) * 60));
}
int DateTime::DayOfWeek() const {
    int64_t days = FloorDiv(secondsSinceEpoch, 86400);
    // Adding 11 keeps the value positive for days before 1970: day 0 gives 4 and day -1 gives 3.
    return static_cast<int>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
}
DateTime DateTime::Date() const {
    return DateTime{FloorDiv(secondsSinceEpoch, 86400) * 86400};
}
DateTime DateTime::AddSeconds(double seconds) const {
    // Fractions round down: 1.9 adds 1 second, -0.5 takes one away.
    return DateTime{secondsSinceEpoch + static_cast<int64_t>(std::floor(seconds))};
}

std::string DateTime::ToIso() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", Year(), Month(), Day(), Hour(), Minute(),
                  Second());
    return buf;
}

DateTime DeviceClock::Now() {
    ClockState& s = State();
    if (s.manual) return s.manualNow;
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                               local.tm_min, local.tm_sec);
}

void DeviceClock::SetNow(DateTime now) {
    ClockState& s = State();
    s.manual = true;
    s.manualNow = now;
    s.fraction = 0;
}

void DeviceClock::Advance(double seconds) {
    ClockState& s = State();
    // Freezes the system time as the starting point, so advancing also switches to the manual
    // clock.
    if (!s.manual) SetNow(Now());
    s.fraction += seconds;
    // Floor keeps the remainder in 0..1 when moving back: 0.25 - 0.5 gives a whole step of -1 and
    // a fraction of 0.75.
    double whole = std::floor(s.fraction);
    s.manualNow.secondsSinceEpoch += static_cast<int64_t>(whole);
    s.fraction -= whole;
}

void DeviceClock::UseSystemClock() {
    State().manual = false;
}
bool DeviceClock::IsManual() {
    return State().manual;
}

int64_t DeviceClock::ToUniversalSeconds(DateTime local) {
    const int64_t wall = local.secondsSinceEpoch;
    // The offsets a day either side: zones change their offset at most once in such a span.
    const int64_t before = UtcOffsetAt(wall - 86400);
    const int64_t after = UtcOffsetAt(wall + 86400);
    // A candidate holds only if its own offset is the one used to compute it. When clocks go from
    // +1 h to +2 h at 02:00, neither fits 02:30, and the last line returns 01:30 universal.
    if (UtcOffsetAt(wall - before) == before) return wall - before; // also the first of a repeated hour
    if (UtcOffsetAt(wall - after) == after) return wall - after;
    return wall - before; // a skipped hour
}

double DeviceClock::SecondsBetween(DateTime from, DateTime to) {
    // Across a night that skips an hour, midnight to midnight gives 82800, not 86400.
    return static_cast<double>(ToUniversalSeconds(to) - ToUniversalSeconds(from));
}

} // namespace Engine
