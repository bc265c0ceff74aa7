// The heartbeat: at start, then 10, 20, 40 … seconds later, up to every 300 seconds.
#include "PlinthKit.h"
#include "engine/HeapCount.h"
#include "engine/core/Concat.h"

namespace plinth_test {
namespace {

class HeartbeatTest : public KitTest {};

TEST_F(HeartbeatTest, BeatsAtZeroTenThirtySeventyAndThenEveryThreeHundredSeconds) {
    TrackSink sink;
    eng::Lifetime owner;
    PlinthHeartbeat heartbeat;
    heartbeat.StartToSend(owner.GetGuard());
    RunFor(1300, 0.25);

    PlinthAnalytics& analytics = PlinthAnalytics::Main();
    analytics.SetEndpoints(sink.Url(), "");
    while (analytics.Queued() > 0) {
        analytics.sendCoolDown = -1;
        analytics.UpdateSend(owner.GetGuard());
        SettleHttp();
    }
    std::vector<int> beats;
    for (auto& batch : sink.Batches())
        for (auto& record : batch) {
            ASSERT_EQ(record.value("ev", ""), "heartbeat");
            auto value = eng::ParseJson(record.value("value", ""));
            ASSERT_TRUE(value);
            beats.push_back(std::stoi((*value)["passTime"].get<std::string>()));
        }
    EXPECT_EQ(beats, (std::vector<int>{0, 10, 30, 70, 150, 310, 630, 930, 1230}));
}

TEST_F(HeartbeatTest, StopsWithItsOwner) {
    PlinthHeartbeat heartbeat;
    {
        eng::Lifetime owner;
        heartbeat.StartToSend(owner.GetGuard());
        RunFor(11, 0.25);
    }
    RunFor(100, 0.25);
    EXPECT_EQ(PlinthAnalytics::Main().Queued(), 2u);
}

// An idle game logs its heartbeat for hours while nothing is sent: each beat is queued without a
// heap allocation once the queue's buffer exists, and is still the record it always was.
TEST_F(HeartbeatTest, BeatsQueueWithoutAllocatingAndKeepTheirRecord) {
    if (!HeapCount::kWorks) GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
    eng::Lifetime owner;
    PlinthHeartbeat heartbeat;
    heartbeat.StartToSend(owner.GetGuard());
    RunFor(11, 0.25);  // the first beats, and the frames' own first-time work
    const uint64_t allocations = HeapCount::Of([&] { RunFor(60, 0.25); });
    EXPECT_EQ(allocations, 0u);

    PlinthAnalytics& analytics = PlinthAnalytics::Main();
    ASSERT_EQ(analytics.Queued(), 4u);  // at 0, 10, 30 and 70 s
    TrackSink sink;
    analytics.SetEndpoints(sink.Url(), "");
    analytics.sendCoolDown = -1;
    analytics.UpdateSend(owner.GetGuard());
    SettleHttp();
    ASSERT_EQ(sink.Requests().size(), 1u);
    // The bytes sent, field by field in their order; only the clock's seconds are not known here.
    const std::string body = sink.Requests()[0].body;
    const int passTimes[] = {0, 10, 30, 70};
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const std::string opening =
            eng::Concat(R"({"value":"{\"passTime\":\")", std::to_string(passTimes[i]), R"(\"}","ev":"heartbeat","clientTs":")");
        at = body.find(opening, at);
        ASSERT_NE(at, std::string::npos) << body;
        const size_t close = body.find('}', at + opening.size());
        ASSERT_NE(close, std::string::npos);
        const std::string rest = body.substr(at + opening.size(), close + 1 - at - opening.size());
        EXPECT_EQ(rest.substr(10), eng::Concat(R"(","logIndex":")", std::to_string(i), R"("})")) << rest;
    }
}

}  // namespace
}  // namespace plinth_test
