/*
 * Reads the local or UTC wall clock as a zoneless date-time in microseconds and turns it into
 * second or millisecond stamps. The stamp getters take LocalNow or UtcNow, cut it to midnight
 * where a day boundary is wanted, and pass it to DateToTimeStamp for rounding. Both clocks yield
 * the same type, so the compiler cannot catch a mix of the two.
 */
#include "plugins/persist/TimeHelper.h"

#include <ctime>

namespace game {

namespace {

using std::chrono::days;
using std::chrono::microseconds;

DateTime FromBrokenDown(const std::tm& tm, microseconds fraction) {
    // tm counts years from 1900 and months from 0.
    std::chrono::year_month_day date{std::chrono::year(tm.tm_year + 1900),
                                     std::chrono::month(static_cast<unsigned>(tm.tm_mon + 1)),
                                     std::chrono::day(static_cast<unsigned>(tm.tm_mday))};
    return DateTime(std::chrono::local_days(date).time_since_epoch()) + std::chrono::hours(tm.tm_hour) +
           std::chrono::minutes(tm.tm_min) + std::chrono::seconds(tm.tm_sec) + fraction;
}

// Floor division with the remainder rounded half to even.
int64_t RoundHalfEven(int64_t value, int64_t unit) {
    int64_t q = value / unit, r = value % unit;
    // Division truncates toward zero, so a negative remainder is moved up into 0..unit-1. With
    // unit 1000, -1500 gives q -1, r -500, then q -2, r 500: a tie, and -2 is even, so it stays.
    // 2500 gives 2 and 3500 gives 4.
    if (r < 0) { --q; r += unit; }
    if (2 * r > unit || (2 * r == unit && (q & 1))) ++q;
    return q;
}

DateTime StartOfDay(DateTime t) { return std::chrono::floor<days>(t); }

}  // namespace

DateTime TimeHelper::LocalNow() {
    auto now = std::chrono::system_clock::now();
    auto micros = std::chrono::floor<microseconds>(now.time_since_epoch());
    auto secs = std::chrono::floor<std::chrono::seconds>(micros);
    std::time_t t = static_cast<std::time_t>(secs.count());
    std::tm tm{};
    localtime_r(&t, &tm);
    return FromBrokenDown(tm, micros - secs);
}

DateTime TimeHelper::UtcNow() {
    auto now = std::chrono::system_clock::now();
    return DateTime(std::chrono::floor<microseconds>(now.time_since_epoch()));
}

int64_t TimeHelper::DateToTimeStamp(DateTime dateTime, bool tenBits) {
    // The count is in microseconds. Rounding can reach the next unit: 23:59:59.7 in seconds equals
    // the next day's zero stamp.
    return RoundHalfEven(dateTime.time_since_epoch().count(), tenBits ? 1000000 : 1000);
}

int64_t TimeHelper::GetTimeStamp(bool tenBits) { return GetLocalTimeStamp(tenBits); }
int64_t TimeHelper::GetLocalTimeStamp(bool tenBits) { return DateToTimeStamp(LocalNow(), tenBits); }
int64_t TimeHelper::GetLocalDayZero(bool tenBits) { return DateToTimeStamp(StartOfDay(LocalNow()), tenBits); }
int64_t TimeHelper::GetLocalNextDayZero(bool tenBits) {
    // The day is added on the zoneless clock, so this is the next calendar midnight even when a
    // clock change makes the day longer or shorter.
    return DateToTimeStamp(StartOfDay(LocalNow()) + days(1), tenBits);
}
int64_t TimeHelper::GetUtcTimeStamp(bool tenBits) { return DateToTimeStamp(UtcNow(), tenBits); }
int64_t TimeHelper::GetUtcDayZero(bool tenBits) { return DateToTimeStamp(StartOfDay(UtcNow()), tenBits); }
int64_t TimeHelper::GetUtcNextDayZero(bool tenBits) {
    return DateToTimeStamp(StartOfDay(UtcNow()) + days(1), tenBits);
}

DateTime TimeHelper::GetStartTimeStamp(bool) {
    std::time_t epoch = 0;
    std::tm tm{};
    // In a zone eight hours ahead of UTC this gives 08:00 on 1970-01-01.
    localtime_r(&epoch, &tm);
    return FromBrokenDown(tm, microseconds(0));
}

std::string TimeHelper::FormatSec(int64_t sec) {
    // The text shows one second less than was passed: 3662 becomes 3661 and reads "1h 1m 1s",
    // 90002 becomes 90001 and reads "1d 1h 0m".
    int64_t s = sec - 1;
    auto str = [](int64_t v) { return std::to_string(v); };
    if (s > SEC_DAY) {
        int64_t d = s / SEC_DAY, hours = (s % SEC_DAY) / SEC_H, minutes = (s % SEC_H) / SEC_M;
        if (hours == 0 && minutes == 0) return str(d) + "d";
        return str(d) + "d " + str(hours) + "h " + str(minutes) + "m";
    }
    if (s > SEC_H) {
        int64_t h = s / SEC_H, r = s % SEC_H;
        if (r < SEC_M) return str(h) + "h";
        return str(h) + "h " + str(r / SEC_M) + "m " + str(r % SEC_M) + "s";
    }
    int64_t m = s / SEC_M;
    return str(m) + "m " + str(s - m * SEC_M) + "s";
}

}  // namespace game
