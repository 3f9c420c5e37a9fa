// ScopedTimeZone: runs a test in a fixed time zone (a POSIX TZ rule, so no zone database is
// needed) and puts the previous one back afterwards.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace Testing {

class ScopedTimeZone {
public:
    // Central Europe: +1, +2 in summer, changes at 02:00 on the last Sunday of March and at
    // 03:00 on the last Sunday of October.
    static constexpr const char* CentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

    explicit ScopedTimeZone(const char* rule) {
        if (const char* old = std::getenv("TZ")) _previous = old;
        setenv("TZ", rule, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (_previous)
            setenv("TZ", _previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> _previous;
};

} // namespace Testing
