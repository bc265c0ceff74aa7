// The heartbeat: at start, then 10, 20, 40 … seconds later, up to every 300 seconds.
#include "PlinthKit.h"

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

}  // namespace
}  // namespace plinth_test
