#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace game {

// A plain calendar date-time with no time zone attached; what it means (local or UTC wall clock)
// depends on where it came from.
using DateTime = std::chrono::local_time<std::chrono::microseconds>;

// Time stamps counted from 1970-01-01 00:00 of the same wall clock the date-time was read from: a
// local stamp differs from the usual UTC one by the zone's offset, so only stamps of one family are
// compared with each other. `tenBits` picks seconds (ten digits) over milliseconds (thirteen).
class TimeHelper {
public:
    static constexpr int64_t SEC_DAY = 86400;
    static constexpr int64_t SEC_H = 3600;
    static constexpr int64_t SEC_M = 60;

    static int64_t GetTimeStamp(bool tenBits);
    static int64_t GetLocalTimeStamp(bool tenBits);
    static int64_t GetLocalDayZero(bool tenBits);
    static int64_t GetLocalNextDayZero(bool tenBits);
    static int64_t GetUtcTimeStamp(bool tenBits);
    static int64_t GetUtcDayZero(bool tenBits);
    static int64_t GetUtcNextDayZero(bool tenBits);
    // The span from 1970-01-01 00:00 to `dateTime`, rounded to the nearest unit (halves to even).
    static int64_t DateToTimeStamp(DateTime dateTime, bool tenBits);
    // 1970-01-01 00:00 UTC as the local clock showed it; `tenBits` has no effect.
    static DateTime GetStartTimeStamp(bool tenBits);
    // A short text for a duration: "1m 0s", "1h", "1h 1m 1s", "1d", "1d 1h 0m".
    static std::string FormatSec(int64_t sec);

    static DateTime LocalNow();
    static DateTime UtcNow();
};

}  // namespace game
