/*
 * Collects analytics records from any thread and posts them from the main thread as JSON batches.
 * AddLog fills the queue; UpdateSend, run each frame, waits out a cool-down and then lets one
 * batch through SendOneBatch and SendHttp, which adds the static info, serialises the records and
 * sends them with retries. The callbacks of that exchange update the counters and cut the
 * cool-down short. Records refused by a full queue and records of a failed batch both count as
 * dropped.
 */
#include "plinth/PlinthAnalytics.h"

#include <utility>

#include "engine/core/Time.h"
#include "engine/runner/LoopWake.h"
#include "engine/scene/Immortal.h"
#include "plinth/PlinthBase.h"

namespace PlinthNS {

namespace {

// The log service counts the body in UTF-16 units, as the makers' client measures its strings.
size_t Utf16Length(const std::string& text) {
    size_t units = 0;
    for (unsigned char c : text) {
        // Continuation bytes (10xxxxxx) are skipped, so each character counts once, at its lead
        // byte. A lead byte from 0xF0 up starts a character beyond U+FFFF, which takes two UTF-16
        // units: "é" (2 bytes) plus an emoji (4 bytes) gives 1 + 2 = 3.
        if ((c & 0xC0) == 0x80) continue;
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

}  // namespace

PlinthAnalytics::PlinthAnalytics(std::string post, std::string chn)
    : postUrl(std::move(post)), chnPostUrl(std::move(chn)) {}

PlinthAnalytics& PlinthAnalytics::Main() {
    // SDK threads may still log while the program ends.
    return eng::Immortal<PlinthAnalytics>();
}

bool PlinthAnalytics::AddLog(const PlinthLogItem& item) {
    if (queues.TryEnqueue(item)) return true;
    // The counter is atomic because this may run on several threads at once.
    ++_dropped;
    return false;
}

bool PlinthAnalytics::AddLog(std::span<const LogField> fields) {
    if (queues.TryEnqueue(fields)) return true;
    ++_dropped;
    return false;
}

void PlinthAnalytics::UpdateSend(eng::Guard owner) {
    // Zero still counts as cooling, and the frame that goes below zero does not send. From 3.0
    // with frames of 0.5 s, the sixth frame reaches 0, the seventh -0.5, and the eighth sends.
    if (sendCoolDown >= 0) {
        sendCoolDown -= eng::Time().deltaTime;
        WakeForNextSend();
        return;
    }
    if (CanSend()) SendOneBatch(std::move(owner));
    // Set whether or not a batch left, so with an empty queue or no network the next try comes
    // after the full cool-down, not on the next frame.
    sendCoolDown = COOL_DOWN;
    WakeForNextSend();
}

void PlinthAnalytics::WakeForNextSend() const {
    // The cool-down counts frame times; a loop sleeping while nothing else moves must still run
    // the frame that ends it, and the one after, which sends.
    const float scale = eng::Time().timeScale;
    // Dividing by the scale turns game time into real time: 5 s left at scale 0.5 are 10 real
    // seconds. At scale 0 no wake is asked for, as the cool-down stands still.
    if (sendCoolDown < 0)
        eng::LoopWake::DueIn(0);
    else if (scale > 0)
        eng::LoopWake::DueIn(double(sendCoolDown) / scale);
}

bool PlinthAnalytics::CanSend() const {
    return !postUrl.empty() && queues.Count() > 0 && PlinthBase::IsNetworkOk();
}

void PlinthAnalytics::SendOneBatch(eng::Guard owner) {
    std::vector<PlinthLogItem> batch;
    batch.reserve(maxBatchSize);
    queues.DequeueUpTo(maxBatchSize, batch);
    if (batch.empty()) return;
    SendHttp(std::move(batch), std::move(owner));
}

void PlinthAnalytics::SendHttp(std::vector<PlinthLogItem> batch, eng::Guard owner) {
    std::string body = BuildJson(batch);
    // Measured before the body is moved into the request, and on the final text, so the header
    // matches what is sent.
    std::string size = std::to_string(Utf16Length(body));
    PlinthBase::Log(postUrl + " " + body + " " + size);
    HttpBean bean;
    bean.method = HttpMethod::POSTJSON;
    bean.url = postUrl;
    bean.rawbody = std::move(body);
    bean.headers = std::vector<std::pair<std::string, std::string>>{{"x-log-apiversion", "0.6.0"},
                                                                    {"x-log-bodyrawsize", size}};
    // Taken now because the batch itself is gone when the outcome arrives. The callbacks hold a
    // bare `this`, so this object must outlive the exchange.
    int64_t count = int64_t(batch.size());
    PlinthBase::HttpSendWithRetry(
        std::move(owner), std::move(bean), RETRY_TIMES, RETRY_INTERVAL,
        [this](const std::string& result) { return SendSuccess(result); },
        [this](int64_t code, const std::string& message) { SendFail(code, message); },
        [this, count](bool ok) {
            // The batch is not queued again; its events are lost.
            if (ok)
                ++_sentBatches;
            else
                _dropped += count;
            LastRun(ok);
        });
}

std::string PlinthAnalytics::BuildJson(std::vector<PlinthLogItem>& batch) const {
    nlohmann::ordered_json logs = nlohmann::ordered_json::array();
    for (PlinthLogItem& item : batch) {
        // Changes the item itself, which is why the batch is not const. The static info is added
        // at sending time, so records logged before SetStaticInfo get it too.
        item.AddStaticInfo(_staticInfo);
        nlohmann::ordered_json record = nlohmann::ordered_json::object();
        for (const auto& [key, value] : item.data) record[key] = value;
        logs.push_back(std::move(record));
    }
    nlohmann::ordered_json body{{"__logs__", std::move(logs)}};
    // Invalid UTF-8 in a value becomes the replacement character; with the default handler dump
    // would throw, and one bad record would cost the whole batch.
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool PlinthAnalytics::SendSuccess(const std::string&) {
    PlinthBase::Log("send log success");
    // Any body that comes with a successful response is accepted; its content is not looked at.
    return true;
}

void PlinthAnalytics::SendFail(int64_t, const std::string&) { PlinthBase::Log("send log fail"); }

// Ends the cool-down after success and failure alike, so a backlog drains faster: 250 queued
// records leave as 100, 100 and 50, each batch free to go soon after the one before has finished.
void PlinthAnalytics::LastRun(bool) { sendCoolDown = -1; }

// Must come after SetEndpoints, which would overwrite the switch. If the second endpoint is empty,
// CanSend stays false and records wait in the queue.
void PlinthAnalytics::SetChn() { postUrl = chnPostUrl; }

void PlinthAnalytics::SetEndpoints(std::string post, std::string chn) {
    postUrl = std::move(post);
    chnPostUrl = std::move(chn);
}

void PlinthAnalytics::Reset() {
    queues.Clear();
    postUrl.clear();
    chnPostUrl.clear();
    _staticInfo = StaticInfo{};
    _sentBatches = 0;
    _dropped = 0;
    sendCoolDown = START_COOL_DOWN;
}

eng::Json PlinthAnalytics::Describe() const {
    return eng::Json{{"queued", Queued()},
                     {"sent_batches", _sentBatches},
                     {"dropped", Dropped()},
                     {"next_index", PlinthLogItem::NextIndex()}};
}

}  // namespace PlinthNS
