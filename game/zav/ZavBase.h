#pragma once
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Lifetime.h"
#include "engine/core/Math.h"
#include "engine/format/Json.h"

namespace eng {
class GameObject;
}

namespace ZavNS {

// The center's shared helpers: money formatting, checks, its debug log, HTTP, files, digests and
// times. Everything runs on the main thread.
class ZavBase {
public:
    using HttpSuccess = std::function<void(const std::string& body)>;
    using HttpFail = std::function<void(int64_t code, const std::string& error)>;
    using Clock = std::chrono::system_clock;

    // Dollars with two decimals; the sign is kept even when the whole part is 0 (-5 gives "-0.05").
    static std::string CentToString(int cent);
    static bool JudgeOp(int ori, std::string_view op, int value);
    // RE2 matches in time linear in the input, so a pasted megabyte cannot stall the frame.
    static bool CheckEmail(std::string_view email);
    // Places a UI rectangle: anchored position and size, in canvas units. An object without a
    // RectTransform is left alone (logged as an error).
    static void SetRect(eng::GameObject& obj, eng::Vec2 pos, eng::Vec2 widthHeight);

    static void SetDebug(bool d);
    // "zav:" + s to the engine log, only while debug is on.
    static void Log(std::string_view s);
    static void LogException(std::string_view s, const std::exception& e);

    // The request ends in exactly one of the two delegates, unless `owner` dies first. Answers are
    // capped at 256 KiB; a longer one is a failure.
    static void HttpGET(eng::Guard owner, const std::string& url, HttpSuccess success, HttpFail fail);
    // With a secret (an empty one included) the "sign" header carries MD5(body + secret).
    static void HttpPostJson(eng::Guard owner, const std::string& url, const std::string& jsonBody,
                             const std::optional<std::string>& secret, HttpSuccess success, HttpFail fail);
    static std::string Sign(std::string_view body, std::string_view secret);
    // 5 s for GET and 15 s for POST; a host on a slow link (or a test) may change them.
    static void SetTimeouts(int getMs, int postMs);

    // Files in the persistent-data folder. SaveFile replaces the content atomically (a temporary
    // file, then a rename), so a crash leaves either the old file or the new one.
    static bool SaveFile(const std::string& filename, std::string_view data);
    // None when the file is missing or cannot be read (a broken cache is the same as none).
    static std::optional<std::string> LoadFile(const std::string& filename);

    static std::string MD5(std::string_view text);

    // The local UTC offset in whole hours with its sign: "+8", "-5", "+0".
    static std::string GetTimeZone();
    // Seconds since 1970-01-01 00:00 UTC, truncated.
    static int64_t ToTimestamp(Clock::time_point time);
    static Clock::time_point FromTimestamp(int64_t seconds);
    // "yyyy-MM-dd" of a server time in milliseconds, in local time; none when out of range.
    static std::optional<std::string> LocalDateOfMillis(int64_t millis);

    // Region code ("US") and language name ("English") of the system's locale, for the rule request.
    static std::string SystemRegion();
    static std::string SystemLanguageName();

    // Compact JSON text; invalid UTF-8 in stored texts is replaced rather than thrown on.
    static std::string JsonText(const eng::Json& value);
    static std::string JsonText(const nlohmann::ordered_json& value);
};

}  // namespace ZavNS
