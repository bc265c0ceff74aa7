/*
 * Collects stateless helpers for money texts, comparisons, files, dates and locale names, plus the
 * HTTP calls used to talk to servers. Both kinds of request are built here, handed to the main
 * HttpClient and end in Finish, which logs the outcome and picks the success or the fail delegate.
 * The debug switch and the two timeouts are the settings shared by all callers, and they are plain
 * globals without a lock.
 */
#include "zav/ZavBase.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <utility>

#include <re2/re2.h>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/ReportOnce.h"
#include "engine/format/Md5.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Concat.h"

namespace ZavNS {

namespace {

bool g_debug = false;
// Read when a request is built, so a change through SetTimeouts does not touch requests already
// sent.
int g_getTimeoutMs = 5000;
int g_postTimeoutMs = 15000;
// Server answers are capped at this size, and the cache holds one answer.
constexpr size_t kMaxAnswerBytes = 256 * 1024;
constexpr size_t kMaxFileBytes = kMaxAnswerBytes;
constexpr int kConnectTimeoutMs = 5000;

const RE2& EmailPattern() {
    static const RE2 pattern(
        R"(^([a-zA-Z0-9_\-\.]+)@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.)|(([a-zA-Z0-9\-]+\.)+))([a-zA-Z]{2,4}|[0-9]{1,3})(\]?)$)");
    return pattern;
}

// The time endpoint is asked at every start and by every retry; a server that stays away is one
// error on the terminal, not one per try.
eng::log::ReportOnce& Reports() {
    static eng::log::ReportOnce reports(eng::log::Level::Error);
    return reports;
}

// GET passes toEngineLog as true and gets failures tracked per url by Reports; POST passes false,
// so its failures reach the log only while debug is on. Either delegate may be empty.
void Finish(const std::string& url, const eng::HttpResponse& response, bool toEngineLog,
            const ZavBase::HttpSuccess& success, const ZavBase::HttpFail& fail) {
    if (response.Ok()) {
        if (toEngineLog && Reports().Success(url)) eng::log::Warning("zav: " + url + " answers again");
        if (success) success(response.body);
        return;
    }
    if (toEngineLog) {
        eng::log::Write(Reports().Failure(url, response.ErrorKind()),
                        "zav: http request failed: " + response.error + " (" + url + ")");
    } else {
        ZavBase::Log("zav: http request failed");
        ZavBase::Log("zav:" + response.error);
    }
    if (fail) fail(int64_t(response.status), response.error);
}

std::string LocaleName() {
    // The order matters: LC_ALL overrides LC_MESSAGES, which overrides LANG. A variable set to an
    // empty text counts as unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return "C";
}

}  // namespace

std::string ZavBase::CentToString(int cent) {
    // Widened because the lowest int could not be negated as an int.
    int64_t c = cent;
    int64_t whole = c / 100;
    // Division and remainder both truncate toward zero, so each part is made positive on its own
    // and the sign is written once: -1234 gives -12 and -34, then "-12.34".
    int64_t fraction = c < 0 ? -(c % 100) : c % 100;
    std::string text = c < 0 ? "-" : "";
    text += std::to_string(whole < 0 ? -whole : whole);
    text += '.';
    // Keeps two decimals: 1205 cents become "12.05", not "12.5".
    if (fraction < 10) text += '0';
    text += std::to_string(fraction);
    return text;
}

bool ZavBase::JudgeOp(int ori, std::string_view op, int value) {
    // "lessThan" and "moreThan" include equality while "less" and "more" do not: with 5 against 5,
    // "lessThan" is true and "less" is false. An unknown operator is false.
    if (op == "lessThan") return ori <= value;
    if (op == "moreThan") return ori >= value;
    if (op == "less") return ori < value;
    if (op == "more") return ori > value;
    if (op == "equal") return ori == value;
    return false;
}

bool ZavBase::CheckEmail(std::string_view email) {
    return RE2::FullMatch(re2::StringPiece(email.data(), email.size()), EmailPattern());
}

void ZavBase::SetRect(eng::GameObject& obj, eng::Vec2 pos, eng::Vec2 widthHeight) {
    auto* rect = obj.GetComponent<eng::RectTransform>();
    if (!rect) {
        eng::log::Error("zav: SetRect on \"" + obj.Name() + "\", which has no RectTransform");
        return;
    }
    rect->SetAnchoredPosition(pos);
    rect->SetSizeDelta(widthHeight);
}

void ZavBase::SetDebug(bool d) { g_debug = d; }

void ZavBase::Log(std::string_view s) {
    if (!g_debug) return;
    std::string line = "zav:";
    line += s;
    eng::log::Info(line);
}

void ZavBase::LogException(std::string_view s, const std::exception& e) {
    if (!g_debug) return;
    Log(s);
    Log(e.what());
}

void ZavBase::HttpGET(eng::Guard owner, const std::string& url, HttpSuccess success, HttpFail fail) {
    eng::HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.timeoutMs = g_getTimeoutMs;
    request.maxBytes = kMaxAnswerBytes;
    // Connecting may not take longer than the whole request: with a GET timeout of 2000 ms the
    // connect limit drops from 5000 to 2000 as well.
    request.connectTimeoutMs = std::min(kConnectTimeoutMs, g_getTimeoutMs);
    eng::HttpClient::Main().Send(
        std::move(request),
        [url, success = std::move(success), fail = std::move(fail)](const eng::HttpResponse& response) {
            Finish(url, response, true, success, fail);
        },
        owner);
}

void ZavBase::HttpPostJson(eng::Guard owner, const std::string& url, const std::string& jsonBody,
                           const std::optional<std::string>& secret, HttpSuccess success, HttpFail fail) {
    eng::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = jsonBody;
    request.timeoutMs = g_postTimeoutMs;
    request.maxBytes = kMaxAnswerBytes;
    request.connectTimeoutMs = std::min(kConnectTimeoutMs, g_postTimeoutMs);
    request.headers.emplace_back("Content-Type", "application/json;charset=utf-8");
    if (secret) {
        // The signature covers exactly the bytes placed in the request body, so the text must not
        // be changed or serialized again after this point.
        std::string sign = Sign(jsonBody, *secret);
        eng::log::Info("sign is " + sign);
        request.headers.emplace_back("sign", std::move(sign));
    }
    eng::HttpClient::Main().Send(
        std::move(request),
        [url, success = std::move(success), fail = std::move(fail)](const eng::HttpResponse& response) {
            Finish(url, response, false, success, fail);
        },
        owner);
}

std::string ZavBase::Sign(std::string_view body, std::string_view secret) {
    std::string text;
    text.reserve(body.size() + secret.size());
    // The body comes first and nothing separates it from the secret; another order or a separator
    // would give a different digest.
    text.append(body).append(secret);
    return MD5(text);
}

void ZavBase::SetTimeouts(int getMs, int postMs) {
    // Zero or a negative number keeps the current value, so SetTimeouts(0, 20000) changes the POST
    // timeout alone.
    if (getMs > 0) g_getTimeoutMs = getMs;
    if (postMs > 0) g_postTimeoutMs = postMs;
}

bool ZavBase::SaveFile(const std::string& filename, std::string_view data) {
    const std::filesystem::path path = eng::Platform::DataDir() / filename;
    if (auto failed = eng::WriteFileSafely(path, data)) {
        eng::log::Error("zav:save file to " + filename + "catch exception: " + failed->message);
        return false;
    }
    return true;
}

std::optional<std::string> ZavBase::LoadFile(const std::string& filename) {
    const std::filesystem::path path = eng::Platform::DataDir() / filename;
    // A FIFO, a device or a folder in the file's place is refused at once instead of hanging the
    // start or reading forever.
    std::string text;
    if (auto failed = eng::ReadRegularFile(path, kMaxFileBytes, text)) {
        // A missing file is an ordinary case and stays silent; other failures are logged. The
        // caller gets none either way.
        if (failed->code != ENOENT)
            eng::log::Error("zav:read file with " + filename + "catch exception: " + failed->message);
        return std::nullopt;
    }
    return text;
}

std::string ZavBase::MD5(std::string_view text) { return eng::Md5Hex(text); }

std::string ZavBase::GetTimeZone() {
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    // Part hours are cut toward zero: an offset of 19800 seconds (5:30) gives "+5". The sign below
    // comes from the offset itself, since the hours may already be 0.
    long hours = local.tm_gmtoff / 3600;
    return eng::Concat(local.tm_gmtoff < 0 ? "-" : "+", std::to_string(hours < 0 ? -hours : hours));
}

int64_t ZavBase::ToTimestamp(Clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

ZavBase::Clock::time_point ZavBase::FromTimestamp(int64_t seconds) {
    // Whole seconds only, so a time sent through ToTimestamp and back loses its fraction.
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(seconds)));
}

std::optional<std::string> ZavBase::LocalDateOfMillis(int64_t millis) {
    // Up to the last day of year 9999, so the year always has four digits.
    constexpr int64_t kMaxMillis = 253402300799999;
    if (millis < 0 || millis > kMaxMillis) return std::nullopt;
    std::time_t seconds = std::time_t(millis / 1000);
    std::tm local {};
    if (!localtime_r(&seconds, &local)) return std::nullopt;
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0, so 5 March 2024 arrives as 124, 2, 5 and prints
    // as "2024-03-05".
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return std::string(text);
}

std::string ZavBase::SystemRegion() {
    // "en_US.UTF-8" or "zh_CN@euro": the territory sits between "_" and "." or "@".
    std::string locale = LocaleName();
    // For "en_US.UTF-8" start is 2 and end is 5, so two characters from position 3 give "US". A
    // locale without "_", such as "C", has no region.
    size_t start = locale.find('_');
    if (start == std::string::npos) return "";
    size_t end = locale.find_first_of(".@", start);
    return locale.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

std::string ZavBase::SystemLanguageName() {
    std::string locale = LocaleName();
    // With no separator the whole name is the code, so "C" stays "C"; "pt_BR.UTF-8" is cut to "pt"
    // and found as "Portuguese".
    std::string code = locale.substr(0, locale.find_first_of("_.@"));
    static const std::pair<const char*, const char*> kNames[] = {
        {"C", "English"},      {"POSIX", "English"},  {"en", "English"},    {"zh", "Chinese"},
        {"es", "Spanish"},     {"fr", "French"},      {"de", "German"},     {"it", "Italian"},
        {"pt", "Portuguese"},  {"ru", "Russian"},     {"ja", "Japanese"},   {"ko", "Korean"},
        {"ar", "Arabic"},      {"nl", "Dutch"},       {"sv", "Swedish"},    {"pl", "Polish"},
        {"tr", "Turkish"},     {"th", "Thai"},        {"vi", "Vietnamese"}, {"id", "Indonesian"},
        {"uk", "Ukrainian"},   {"cs", "Czech"},       {"da", "Danish"},     {"fi", "Finnish"},
        {"el", "Greek"},       {"he", "Hebrew"},      {"hu", "Hungarian"},  {"nb", "Norwegian"},
        {"no", "Norwegian"},   {"ro", "Romanian"},    {"sk", "Slovak"},     {"bg", "Bulgarian"},
    };
    // The comparison is exact and case-sensitive, and a code outside the table ends as "Unknown".
    for (const auto& [c, name] : kNames)
        if (code == c) return name;
    return "Unknown";
}

std::string ZavBase::JsonText(const eng::Json& value) {
    return value.dump(-1, ' ', false, eng::Json::error_handler_t::replace);
}

std::string ZavBase::JsonText(const nlohmann::ordered_json& value) {
    // This overload keeps the keys in the order they were inserted, so a request body is sent in
    // the order it was built.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace ZavNS
