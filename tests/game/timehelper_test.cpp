/*
 * Checks the countdown text and the time stamps made from calendar values and from the clock. The
 * flag passed to the stamp functions picks seconds when true and milliseconds when false. Tests on
 * fixed values do not depend on the zone, while the parameterized ones run once for each TZ
 * setting and compare the local stamps with what the C library reports.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "plugins/persist/TimeHelper.h"

using game::DateTime;
using game::TimeHelper;
using namespace std::chrono;

// The text shows one second less than it is given: 61 reads as 60 seconds, "1m 0s". A larger unit
// starts only once the reduced value is past its limit, so 3601 is still "60m 0s" and 3602 is
// "1h"; in the same way day + 1 gives "24h" and day + 2 gives "1d".
TEST(TimeHelper, FormatSecExamples) {
    constexpr int64_t day = 86400;
    struct Case { int64_t sec; const char* text; };
    for (Case c : {Case{61, "1m 0s"}, {60, "0m 59s"}, {1, "0m 0s"}, {0, "0m -1s"}, {-59, "-1m 0s"}, {3600, "59m 59s"},
                   {3601, "60m 0s"}, {3602, "1h"}, {3660, "1h"}, {3661, "1h 1m 0s"}, {3662, "1h 1m 1s"}, {day + 1, "24h"}, {day + 2, "1d"},
                   {day + 3600 + 1, "1d 1h 0m"}, {day + 61, "1d 0h 1m"}, {2 * day + 1, "2d"}})
        EXPECT_EQ(TimeHelper::FormatSec(c.sec), c.text) << c.sec;
}

TEST(TimeHelper, StampsOfPlainCalendarValues) {
    DateTime epoch{};
    EXPECT_EQ(TimeHelper::DateToTimeStamp(epoch, true), 0);
    DateTime t = DateTime(local_days(year(2024) / 3 / 1).time_since_epoch()) + hours(12) + milliseconds(250);
    EXPECT_EQ(TimeHelper::DateToTimeStamp(t, true), 1709294400);
    EXPECT_EQ(TimeHelper::DateToTimeStamp(t, false), 1709294400250);
    // Halves go to the even neighbour.
    EXPECT_EQ(TimeHelper::DateToTimeStamp(epoch + milliseconds(500), true), 0);
    // Together with the 500 ms above this pins the rule: cutting off would give 1 here, and
    // rounding halves up would have given 1 there.
    EXPECT_EQ(TimeHelper::DateToTimeStamp(epoch + milliseconds(1500), true), 2);
    EXPECT_EQ(TimeHelper::DateToTimeStamp(epoch + milliseconds(1501), true), 2);
    EXPECT_EQ(TimeHelper::DateToTimeStamp(epoch + microseconds(2500), false), 2);
    EXPECT_EQ(TimeHelper::DateToTimeStamp(epoch - milliseconds(1500), true), -2);
}

// The local stamps count the wall clock of the zone, so they move with TZ while UTC stamps do not.
class TimeZoneTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const char* old = std::getenv("TZ");
        // Copied at once, since the setenv below may make the returned pointer invalid. _had tells
        // an unset TZ from an empty one, so that TearDown can put back either.
        _old = old ? old : "";
        _had = old != nullptr;
        setenv("TZ", GetParam(), 1);
        // localtime_r need not read TZ again by itself, so tzset has to follow each change.
        tzset();
    }
    void TearDown() override {
        if (_had) setenv("TZ", _old.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    std::string _old;
    bool _had = false;
};

// Local stamps count wall-clock time as if it were UTC. Midnight is therefore a multiple of 86400
// in any zone, and the next one lies exactly 86400 later even on a day when the clocks change.
TEST_P(TimeZoneTest, DayBoundariesAreOneCalendarDayApart) {
    int64_t zero = TimeHelper::GetLocalDayZero(true);
    int64_t next = TimeHelper::GetLocalNextDayZero(true);
    int64_t now = TimeHelper::GetLocalTimeStamp(true);
    // Reading the day's start a second time shows whether midnight fell between the calls above,
    // in which case they do not belong together.
    if (TimeHelper::GetLocalDayZero(true) != zero) GTEST_SKIP() << "midnight passed during the test";
    EXPECT_EQ(next - zero, 86400);
    EXPECT_EQ(zero % 86400, 0);
    EXPECT_LE(zero, now);
    EXPECT_LT(now, next);
    EXPECT_EQ(TimeHelper::GetUtcNextDayZero(true) - TimeHelper::GetUtcDayZero(true), 86400);
    EXPECT_EQ(TimeHelper::GetTimeStamp(true), TimeHelper::GetLocalTimeStamp(true));
    int64_t ms = TimeHelper::GetLocalTimeStamp(false);
    EXPECT_NEAR(static_cast<double>(ms) / 1000.0, static_cast<double>(TimeHelper::GetLocalTimeStamp(true)), 2.0);
}

TEST_P(TimeZoneTest, LocalStampsDifferFromUtcByTheZoneOffset) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Seconds east of UTC, so 32400 for JST-9. The clock is read at separate moments, hence the
    // tolerance of 2 seconds.
    int64_t offset = local.tm_gmtoff;
    int64_t diff = TimeHelper::GetLocalTimeStamp(true) - TimeHelper::GetUtcTimeStamp(true);
    EXPECT_NEAR(static_cast<double>(diff), static_cast<double>(offset), 2.0);
    // The local calendar value of the UTC epoch is the epoch shifted by the offset of that time.
    std::time_t epoch = 0;
    std::tm atEpoch{};
    localtime_r(&epoch, &atEpoch);
    EXPECT_EQ(TimeHelper::DateToTimeStamp(TimeHelper::GetStartTimeStamp(true), true), atEpoch.tm_gmtoff);
}

// In this notation the sign is reversed: JST-9 is nine hours ahead of UTC. The last two zones have
// summer time on opposite sides of the year, so the offset at the epoch may differ from the one in
// force today.
INSTANTIATE_TEST_SUITE_P(Zones, TimeZoneTest, ::testing::Values("UTC0", "JST-9", "EST5EDT,M3.2.0,M11.1.0", "NZST-12NZDT,M9.5.0,M4.1.0/3"));
