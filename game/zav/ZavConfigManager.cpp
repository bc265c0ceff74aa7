/*
 * Gets the center's rules from the server, falls back on the answer stored on disk, and reports
 * the outcome at most once through loadConfigFinish. An answer that parses is saved and delivered.
 * A failed request or an unreadable answer leads to LoadFromFile, and if the file does not help
 * either, LoadFailAndTryAgain waits and starts over with LoadConfig until the tries run out. Done
 * ends the work with a configuration or null; once the owner has gone, answers are dropped.
 */
#include "zav/ZavConfigManager.h"

#include <utility>

#include "engine/core/Platform.h"
#include "engine/task/Scheduler.h"
#include "zav/ZavBase.h"
#include "zav/ZavSdk.h"

namespace ZavNS {

namespace {

// A reason may quote a little of what it refers to; a line in the log is no place for more.
std::string Shortened(std::string text) {
    constexpr size_t kMax = 160;
    // A text of 160 bytes stays whole; a longer one keeps its first 160 and gains three dots. Line
    // breaks then become spaces, so a reason stays on one log line.
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

ZavConfigManager::ZavConfigManager(eng::Guard ownerGuard, Finish finish, InitInfo info)
    : owner(std::move(ownerGuard)), initInfo(std::move(info)), loadConfigFinish(std::move(finish)) {}

nlohmann::ordered_json ZavConfigManager::RequestBody() const {
    // An ordered_json keeps its members in the order they are added, so the order of these lines
    // is the order in the text that is sent.
    nlohmann::ordered_json body;
    body["device_id"] = initInfo.deviceId;
    body["idfa"] = initInfo.idfa;
    body["isVPN"] = "false";
    body["timezone"] = ZavBase::GetTimeZone();
    body["channel"] = initInfo.channel;
    nlohmann::ordered_json device;
    device["country"] = ZavBase::SystemRegion();
    device["language"] = ZavBase::SystemLanguageName();
    device["brand"] = "";
    device["model"] = eng::Platform::DeviceModel();
    device["system"] = "android";
    device["system_ver"] = eng::Platform::SystemInfo();
    body["device_info"] = std::move(device);
    nlohmann::ordered_json package;
    package["pn"] = std::string(eng::Platform::AppId());
    package["game_version"] = initInfo.gameVersion;
    package["game_id"] = initInfo.gameId;
    body["package_info"] = std::move(package);
    body["sdk_version"] = ZavSdk::ZAV_SDK_VERSION;
    body["timestamp"] = std::to_string(ZavBase::ToTimestamp(ZavBase::Clock::now()) * 1000);
    return body;
}

void ZavConfigManager::LoadConfig() {
    // Retries come through here as well, so a wait that ends after the owner has gone sends
    // nothing.
    if (finished || !owner.Alive()) return;
    const std::string url = ZavSdk::RUlE_URL();
    const std::string body = ZavBase::JsonText(RequestBody());
    ZavBase::Log("read to send " + url + " " + body);
    // Two lifetimes matter: _life covers this manager, which the delegates capture as a bare
    // `this`, and the owner is tested when the answer arrives, since it may go first.
    ZavBase::HttpPostJson(
        _life.GetGuard(), url, body, ZavSdk::SECRET(),
        [this](const std::string& result) {
            if (owner.Alive()) LoadHttpSuccess(result);
        },
        [this](int64_t code, const std::string& error) {
            if (owner.Alive()) LoadHttpFail(code, error);
        });
}

void ZavConfigManager::LoadHttpSuccess(const std::string& result) {
    std::string why;
    std::shared_ptr<const ZavConfig> config = ZavConfig::Parse(result, &why);
    if (!config) {
        failure = "invalid answer: " + Shortened(why);
        LoadFromFile();
        return;
    }
    ZavBase::Log("save config to file " + fileName);
    // Saved only after parsing, so an unreadable answer never replaces a usable file. The raw text
    // is stored, and LoadFromFile puts it through the same checks again.
    ZavBase::SaveFile(fileName, result);
    Done(std::move(config));
}

void ZavConfigManager::LoadHttpFail(int64_t code, const std::string& errorMsg) {
    ZavBase::Log("load http config error" + std::to_string(code) + " " + errorMsg);
    // The time-out is recognised by the start of its message, before the code is looked at.
    // Otherwise a code such as 503 becomes "HTTP 503", and one below 300 is described by its
    // message.
    if (errorMsg.starts_with("Timeout was reached"))
        failure = "time-out";
    else if (code >= 300)
        failure = "HTTP " + std::to_string(code);
    else
        failure = Shortened(errorMsg);
    LoadFromFile();
}

void ZavConfigManager::LoadFromFile() {
    ZavBase::Log("load config from file " + fileName);
    std::optional<std::string> text = ZavBase::LoadFile(fileName);
    if (!text) {
        ZavBase::Log("load from file error");
        LoadFailAndTryAgain();
        return;
    }
    // No reason is asked for here, so `failure` goes on telling why the request itself failed.
    std::shared_ptr<const ZavConfig> config = ZavConfig::Parse(*text);
    if (!config) {
        ZavBase::Log("parse file error");
        LoadFailAndTryAgain();
        return;
    }
    ZavBase::Log("load from file success");
    Done(std::move(config));
}

void ZavConfigManager::LoadFailAndTryAgain() {
    // The failure just met is counted before the test. Starting from 3, the first two failures
    // leave 2 and 1 and wait, and the third leaves 0 and gives up.
    tryTimes -= 1;
    ZavBase::Log("wait " + std::to_string(waitSeconds) + " seconds and try again. try times " + std::to_string(tryTimes));
    if (tryTimes >= 1) {
        WaitAndRun().Forget();
        return;
    }
    ZavBase::Log("load config fail with try all times");
    Done(nullptr);
}

eng::Task<> ZavConfigManager::WaitAndRun() {
    // The delay is given in milliseconds. It gets this manager's guard because the code after the
    // wait uses its members.
    co_await eng::Delay(waitSeconds * 1000, _life.GetGuard());
    LoadConfig();
}

void ZavConfigManager::Done(std::shared_ptr<const ZavConfig> config) {
    if (finished) return;
    // Set before the callback runs, so a callback that calls LoadConfig again returns at once and
    // cannot cause a second report.
    finished = true;
    if (loadConfigFinish) loadConfigFinish(std::move(config));
}

}  // namespace ZavNS
