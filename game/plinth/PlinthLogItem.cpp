#include "plinth/PlinthLogItem.h"

#include <mutex>

#include "engine/format/Json.h"
#include "engine/scene/Immortal.h"
#include "plinth/PlinthBase.h"
#include "plinth/StaticInfo.h"

namespace PlinthNS {

namespace {

struct Sequence {
    std::mutex lockObj;
    int32_t logIndex = 0;
};

// SDK threads may still log while the program ends.
Sequence& Seq() { return eng::Immortal<Sequence>(); }

std::string ValueText(const PlinthParams* params) {
    if (!params) return "{}";
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
    for (const auto& [key, text] : *params)
        if (text) value[key] = *text;
    // Texts come from the game and its players; a stray invalid byte must not lose the event.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

PlinthLogItem::PlinthLogItem(std::string_view eventName) {
    Add("value", ValueText(nullptr));
    Add("ev", std::string(eventName));
    Add("clientTs", std::to_string(PlinthBase::GetTimestamp()));
    Add("logIndex", std::to_string(TakeIndex()));
}

PlinthLogItem::PlinthLogItem(std::string_view eventName, const PlinthParams& params) {
    Add("value", ValueText(&params));
    Add("ev", std::string(eventName));
    Add("clientTs", std::to_string(PlinthBase::GetTimestamp()));
    Add("logIndex", std::to_string(TakeIndex()));
}

PlinthLogItem::PlinthLogItem(std::string_view eventName, const std::map<std::string, std::string>& params)
    : PlinthLogItem(eventName, PlinthParams(params.begin(), params.end())) {}

void PlinthLogItem::AddStaticInfo(const StaticInfo& info) {
    Add("gameName", info.gameName);
    Add("deviceId", info.deviceid);
    Add("package", info.pn);
    Add("platform", info.platform);
    Add("idfa", info.idfa);
    Add("uid", info.uid);
    Add("idfv", info.idfv);
    Add("androidId", info.android_id);
    Add("attrid", info.attrid);
    Add("sessionId", info.sessionId);
}

const std::string* PlinthLogItem::Find(std::string_view key) const {
    for (const auto& [k, v] : data)
        if (k == key) return &v;
    return nullptr;
}

void PlinthLogItem::Add(std::string key, const std::string& value) {
    if (value.empty()) return;
    data.emplace_back(std::move(key), value);
}

int32_t PlinthLogItem::TakeIndex() {
    Sequence& s = Seq();
    std::lock_guard lock(s.lockObj);
    int32_t index = s.logIndex;
    // Wraps instead of overflowing after two thousand million events.
    s.logIndex = int32_t(uint32_t(index) + 1u);
    return index;
}

int32_t PlinthLogItem::NextIndex() {
    Sequence& s = Seq();
    std::lock_guard lock(s.lockObj);
    return s.logIndex;
}

void PlinthLogItem::RestartSequence() {
    Sequence& s = Seq();
    std::lock_guard lock(s.lockObj);
    s.logIndex = 0;
}

}  // namespace PlinthNS
