#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/format/Json.h"
#include "plinth/LogQueue.h"
#include "plinth/PlinthLogItem.h"
#include "plinth/StaticInfo.h"

namespace PlinthNS {

// Ships analytics records in batches to the log service's track endpoint. AddLog may be called
// from any thread; everything else runs on the main thread.
class PlinthAnalytics {
public:
    static constexpr size_t maxBatchSize = 100;
    static constexpr size_t maxQueueSize = 1000;
    static constexpr float COOL_DOWN = 5.0f;
    static constexpr float START_COOL_DOWN = 3.0f;
    static constexpr int RETRY_TIMES = 3;
    static constexpr double RETRY_INTERVAL = 5.0;

    PlinthAnalytics(std::string postUrl = {}, std::string chnPostUrl = {});

    // The run's one instance, which the kit's Log calls feed.
    static PlinthAnalytics& Main();

    // False, and the item is dropped, when the queue is full.
    bool AddLog(const PlinthLogItem& item);
    // The same for a record given as its fields, which are copied.
    bool AddLog(std::span<const LogField> fields);

    // Once per frame: counts the cool-down down, then lets one batch leave.
    void UpdateSend(eng::Guard owner);
    bool CanSend() const;
    void SendOneBatch(eng::Guard owner);
    void SendHttp(std::vector<PlinthLogItem> batch, eng::Guard owner);
    std::string BuildJson(std::vector<PlinthLogItem>& batch) const;
    bool SendSuccess(const std::string& result);
    void SendFail(int64_t code, const std::string& message);
    void LastRun(bool ok);
    void SetChn();

    // Endpoints come from the settings when the kit starts; an empty one sends nothing.
    void SetEndpoints(std::string postUrl, std::string chnPostUrl);
    const std::string& PostUrl() const { return postUrl; }
    void SetStaticInfo(StaticInfo info) { _staticInfo = std::move(info); }
    // Forgets the queue, the counters and the endpoints (a new run).
    void Reset();

    size_t Queued() const { return queues.Count(); }
    int SentBatches() const { return _sentBatches; }
    int64_t Dropped() const { return _dropped.load(); }
    // The dump's "analytics" section.
    eng::Json Describe() const;

    float sendCoolDown = START_COOL_DOWN;

private:
    void WakeForNextSend() const;

    LogQueue queues{maxQueueSize};
    std::string postUrl;
    std::string chnPostUrl;
    StaticInfo _staticInfo;
    int _sentBatches = 0;
    std::atomic<int64_t> _dropped{0};
};

}  // namespace PlinthNS
