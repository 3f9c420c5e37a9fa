// DeviceClock: the device's local date and time. Timers of the game compare it with stored
// local date-times; there is no universal time. Tests (and headless runs) set it and move it.
#pragma once

#include <cstdint>
#include <string>

namespace Engine {

// A local calendar date-time to the second (no time zone), with arithmetic in seconds.
struct DateTime {
    int64_t secondsSinceEpoch = 0; // seconds since 1970-01-01 00:00:00 local

    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    // 0 = Sunday.
    int DayOfWeek() const;
    DateTime Date() const; // midnight of the same day
    DateTime AddSeconds(double seconds) const;
    DateTime AddDays(int days) const { return AddSeconds(days * 86400.0); }
    // Seconds from `other` to this.
    double SecondsSince(const DateTime& other) const {
        return static_cast<double>(secondsSinceEpoch - other.secondsSinceEpoch);
    }
    std::string ToIso() const; // 2026-12-23 05:37:00, for logs
    auto operator<=>(const DateTime&) const = default;
};

class DeviceClock {
public:
    // The local date-time now: the system clock, or the manual time when one is set.
    static DateTime Now();
    // Switches to a manual clock at `now` (tests, headless runs).
    static void SetNow(DateTime now);
    static void Advance(double seconds);
    // Back to the system clock.
    static void UseSystemClock();
    static bool IsManual();

    // Local wall-clock times are not evenly spaced: a daylight-saving change skips or repeats an
    // hour. These read a local time through the device's time-zone rules (the TZ setting on
    // desktop, the browser's zone on the web). A repeated autumn time is its first occurrence;
    // a skipped spring time is read with the offset in force before the change.
    static int64_t ToUniversalSeconds(DateTime local);
    // Real seconds from one local time to another (negative when `to` is earlier).
    static double SecondsBetween(DateTime from, DateTime to);
};

} // namespace Engine
