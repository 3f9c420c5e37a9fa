// Local wall-clock times read through the time-zone rules: elapsed real seconds across the
// daylight-saving changes of a fixed zone.
#include "platform/core/DeviceClock.h"
#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

using Engine::DateTime;
using Engine::DeviceClock;

namespace {

struct Span {
    const char* what;
    DateTime from;
    DateTime to;
    double seconds;
};

TEST(DeviceClock, ElapsedSecondsFollowTheTimeZoneAcrossDaylightSavingChanges) {
    Testing::ScopedTimeZone zone(Testing::ScopedTimeZone::CentralEurope);
    const Span spans[] = {
        {"a winter day", DateTime::FromCivil(2027, 1, 10, 8), DateTime::FromCivil(2027, 1, 11, 8), 86400},
        // 2027-03-28: 02:00 becomes 03:00, the wall clock runs an hour ahead of real time.
        {"over the spring change", DateTime::FromCivil(2027, 3, 28, 0, 30),
         DateTime::FromCivil(2027, 3, 28, 20, 30), 19 * 3600},
        {"just around it", DateTime::FromCivil(2027, 3, 28, 1, 59, 59), DateTime::FromCivil(2027, 3, 28, 3),
         1},
        // 2027-10-31: 03:00 becomes 02:00 again; the repeated hour is read as its first pass.
        {"over the autumn change", DateTime::FromCivil(2027, 10, 31, 0, 0),
         DateTime::FromCivil(2027, 10, 31, 20), 21 * 3600},
        {"into the repeated hour", DateTime::FromCivil(2027, 10, 31, 1, 30),
         DateTime::FromCivil(2027, 10, 31, 2, 30), 3600},
        {"out of the repeated hour", DateTime::FromCivil(2027, 10, 31, 2, 30),
         DateTime::FromCivil(2027, 10, 31, 3, 0), 5400},
        {"backwards", DateTime::FromCivil(2027, 3, 28, 20, 30), DateTime::FromCivil(2027, 3, 28, 0, 30),
         -19 * 3600},
    };
    for (const Span& s : spans)
        EXPECT_DOUBLE_EQ(DeviceClock::SecondsBetween(s.from, s.to), s.seconds) << s.what;
}

TEST(DeviceClock, ASkippedSpringTimeIsReadWithTheWinterOffset) {
    Testing::ScopedTimeZone zone(Testing::ScopedTimeZone::CentralEurope);
    // 02:30 does not exist on 2027-03-28; read at +1 it is 01:30 universal, the same instant as 03:30.
    EXPECT_EQ(DeviceClock::ToUniversalSeconds(DateTime::FromCivil(2027, 3, 28, 2, 30)),
              DateTime::FromCivil(2027, 3, 28, 1, 30).secondsSinceEpoch);
    EXPECT_EQ(DeviceClock::ToUniversalSeconds(DateTime::FromCivil(2027, 3, 28, 3, 30)),
              DateTime::FromCivil(2027, 3, 28, 1, 30).secondsSinceEpoch);
}

TEST(DeviceClock, WithoutDaylightSavingElapsedTimeIsTheWallClockDifference) {
    Testing::ScopedTimeZone zone("UTC0");
    DateTime a = DateTime::FromCivil(2027, 3, 28, 0, 30), b = DateTime::FromCivil(2027, 10, 31, 20);
    EXPECT_DOUBLE_EQ(DeviceClock::SecondsBetween(a, b), b.SecondsSince(a));
}

} // namespace
