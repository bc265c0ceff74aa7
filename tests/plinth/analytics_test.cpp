// The analytics queue and its batches, against a loopback log-service sink.
#include <atomic>
#include <set>
#include <thread>

#include "PlinthKit.h"
#include "engine/core/Log.h"
#include "engine/core/Concat.h"
#include "engine/HeapCount.h"

namespace plinth_test {
namespace {

// Checks log records from creation to delivery: items are numbered and stamped, queued up to a
// limit, then sent in batches over HTTP to the sink, whose captured requests the tests read back.
// The fixture plays the kit's sender by hand, since an analytics object made in a test moves on
// when SendFrame is called. Time is game time, so cool-downs and retries are reached by running
// frames, not by waiting. Several tests compare logIndex with a list from 0 and so rely on the
// numbering starting afresh for each test.
class AnalyticsTest : public KitTest {
protected:
    // One frame of the kit's sender, with every transfer in flight allowed to end.
    void SendFrame(PlinthAnalytics& analytics, double seconds = Step) {
        // The clock moves first, so UpdateSend sees the new time. Settling afterwards ends the
        // transfer it began, which lets a test read the sink at once and lets the next frame send
        // another batch.
        Frame(seconds);
        analytics.UpdateSend(_owner.GetGuard());
        SettleHttp();
    }
    void SendFor(PlinthAnalytics& analytics, double seconds, double step = Step) {
        // The 1e-9 absorbs rounding in the summed steps. Ten additions of 0.1 give slightly less
        // than 1.0, so without it a one-second run at that step would take an eleventh frame.
        for (double t = 0; t < seconds - 1e-9; t += step) SendFrame(analytics, step);
    }
    // Flattens the batches in arrival order, so comparing the result with 0, 1, 2... checks loss,
    // repeats and order together. The index travels as text and is parsed here; a record without
    // one becomes -1, which no expected list contains.
    static std::vector<int> Indexes(const std::vector<std::vector<eng::Json>>& batches) {
        std::vector<int> out;
        for (auto& batch : batches)
            for (auto& record : batch) out.push_back(std::stoi(record.value("logIndex", "-1")));
        return out;
    }

    // Supplies the guard handed to each send. As a fixture member it outlives the analytics
    // objects that tests keep as locals.
    eng::Lifetime _owner;
    TrackSink sink;
};

TEST_F(AnalyticsTest, ItemsNumberFromZeroAndCarryTheirEventAndTime) {
    // Declarators in one declaration are initialised from left to right, which is what makes the
    // numbers 0, 1 and 2 certain.
    PlinthLogItem a("one"), b("two"), c("three", PlinthParams{{"k", "v"}});
    EXPECT_EQ(*a.Find("logIndex"), "0");
    EXPECT_EQ(*b.Find("logIndex"), "1");
    EXPECT_EQ(*c.Find("logIndex"), "2");
    EXPECT_EQ(*a.Find("ev"), "one");
    EXPECT_EQ(*a.Find("value"), "{}");
    EXPECT_GT(std::stoll(*a.Find("clientTs")), 1700000000);
    // Reads by position because Find would not notice a changed field order.
    EXPECT_EQ(a.data[0].first, "value");
    EXPECT_EQ(a.data[3].first, "logIndex");
}

TEST_F(AnalyticsTest, AParameterWithNoValueIsLeftOutOfTheValueText) {
    // A missing value and an empty one differ: "none" disappears with its key, while "empty" stays
    // as "". The missing one sits in the middle, so a stray comma would show.
    PlinthLogItem item("ev", PlinthParams{{"kept", "1"}, {"none", std::nullopt}, {"empty", ""}, {"last", "x"}});
    EXPECT_EQ(*item.Find("value"), R"({"kept":"1","empty":"","last":"x"})");
}

// The value text is written directly for plain parameters and by the JSON library otherwise; either
// way its bytes are the library's.
TEST_F(AnalyticsTest, TheValueTextIsTheJsonLibrarysObjectOfTheParameters) {
    // The awkward cases are escapes, control characters, invalid UTF-8 and repeated keys. A
    // repeated key keeps its first place and takes its last value, giving
    // {"twice":"second","other":"x"}. The "broken" text is joined from two pieces because a b
    // directly after \xc3 would be read as another hex digit.
    const PlinthParams cases[] = {
        {},
        {{"passTime", "310"}},
        {{"a", "1"}, {"b", "two words"}, {"c", ""}},
        {{"", "empty key"}, {"k", "{}[],:"}},
        {{"quote", "say \"hi\""}},
        {{"back\\slash", "C:\\dir"}},
        {{"lines", "a\nb\tc\r\x01\x1f"}},
        {{"del", "\x7f"}},
        {{"name", "Zoë 🎲"}},
        {{"broken", std::string("a\xff\xc3") + "b"}},
        {{"twice", "first"}, {"other", "x"}, {"twice", "second"}},
        {{"twice", std::nullopt}, {"twice", "only"}},
        {{"gone", std::nullopt}},
    };
    for (const PlinthParams& params : cases) {
        // The ordered type keeps insertion order where plain json would sort the keys. Starting
        // from object() matters for the cases with nothing to write, which would otherwise dump as
        // null instead of {}.
        nlohmann::ordered_json expected = nlohmann::ordered_json::object();
        for (const auto& [key, text] : params)
            if (text) expected[key] = *text;
        const std::string bytes = expected.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        EXPECT_EQ(*PlinthLogItem("ev", params).Find("value"), bytes);

        // Missing values are filtered exactly as for the expected object, but repeated keys are
        // passed on, so AppendValueText has to resolve those itself.
        std::vector<LogField> fields;
        for (const auto& [key, text] : params)
            if (text) fields.push_back({key, *text});
        std::string direct;
        AppendValueText(direct, fields);
        EXPECT_EQ(direct, bytes);
    }
}

// Records go through the queue's packed buffer, which compacts and grows as sends and bursts
// come: each comes out whole, in order, however often that happens.
TEST_F(AnalyticsTest, QueuedRecordsComeOutWholeAcrossCompactingAndGrowing) {
    // The 40 bursts make 486 records in all, below the 1000 given here, so no enqueue has an
    // excuse to fail.
    LogQueue queue(1000);
    std::vector<PlinthLogItem> out;
    int made = 0, taken = 0;
    const std::string big(5000, 'x');
    for (int round = 0; round < 40; ++round) {
        // Uneven bursts, some far larger than the first buffer, some with long texts.
        for (int i = 0; i < (round * 7) % 23 + 1; ++i, ++made) {
            const std::string n = std::to_string(made);
            // Every fifth record carries 5000 characters, the others five. The explicit
            // string_view makes both arms of the conditional a view; a plain std::string there
            // would turn the result into a temporary string.
            const LogField fields[] = {{"n", n}, {"long", made % 5 == 0 ? std::string_view(big) : "short"}};
            ASSERT_TRUE(queue.TryEnqueue(fields));
        }
        out.clear();
        // Asks for 3, 6, 9 and 12 records in turn. Round 0 has queued just one, so asking for more
        // than there is gets covered too; later the bursts outrun the takes and a backlog builds
        // up.
        queue.DequeueUpTo(size_t(round % 4 + 1) * 3, out);
        for (const PlinthLogItem& item : out) {
            ASSERT_EQ(item.data.size(), 2u);
            // The counter taken runs on across rounds, so each record must be the oldest one not
            // yet seen.
            EXPECT_EQ(item.data[0], (std::pair<std::string, std::string>{"n", std::to_string(taken)}));
            EXPECT_EQ(item.data[1].second.size(), taken % 5 == 0 ? big.size() : 5u);
            ++taken;
        }
    }
    out.clear();
    // Of the 486 records, the rounds take 298: 300 asked for, less the two that round 0 could not
    // supply. The remaining 188 must come out here, ending with number 485.
    EXPECT_EQ(queue.DequeueUpTo(1000, out), size_t(made - taken));
    EXPECT_EQ(std::stoi(out.back().data[0].second), made - 1);
    EXPECT_EQ(queue.Count(), 0u);
}

// An event logged from its fields makes the record an item of the same event and parameters makes,
// and queues it without a heap allocation once the buffers exist.
TEST_F(AnalyticsTest, AnEventLoggedFromItsFieldsIsTheSameRecordWithoutAllocating) {
    const LogField fields[] = {{"passTime", "70"}, {"mode", "idle"}};
    // Unmeasured on purpose: this first event lets the buffers come into being, so the count below
    // covers a steady-state call.
    Plinth::Log("warm", fields);
    const uint64_t allocations = HeapCount::Of([&] { Plinth::Log("beat", fields); });
    // Where heap counting does not work the number means nothing, so the check is skipped and the
    // rest of the test still runs.
    if (HeapCount::kWorks) {
        EXPECT_EQ(allocations, 0u);
    }
    Plinth::Log(PlinthLogItem("beat", PlinthParams{{"passTime", "70"}, {"mode", "idle"}}));

    PlinthAnalytics& analytics = PlinthAnalytics::Main();
    ASSERT_EQ(analytics.Queued(), 3u);
    analytics.SetEndpoints(sink.Url(), "");
    // Sends directly instead of through UpdateSend, so no frames have to be run to get past the
    // start cool-down.
    analytics.SendOneBatch(_owner.GetGuard());
    SettleHttp();
    ASSERT_EQ(sink.Batches().size(), 1u);
    const auto batch = sink.Batches()[0];
    ASSERT_EQ(batch.size(), 3u);
    // Record 0 is the warm-up event; 1 came from the fields and 2 from the item.
    eng::Json direct = batch[1], item = batch[2];
    EXPECT_EQ(direct["logIndex"], "1");
    EXPECT_EQ(item["logIndex"], "2");
    // The index and the time stamp may rightly differ between two records, so both are removed
    // before the comparison.
    for (auto* record : {&direct, &item}) {
        record->erase("logIndex");
        record->erase("clientTs");
    }
    EXPECT_EQ(direct, item);
    EXPECT_EQ(direct["value"], R"({"passTime":"70","mode":"idle"})");
}

TEST_F(AnalyticsTest, ARecordLeavesOutEmptyStaticInformation) {
    PlinthLogItem item("ev");
    StaticInfo info;
    info.gameName = "Linkfall";
    // The member deviceid leaves under the key deviceId, so a record's key cannot be assumed to
    // equal the member's name.
    info.deviceid = "dev";
    item.AddStaticInfo(info);
    EXPECT_EQ(*item.Find("gameName"), "Linkfall");
    EXPECT_EQ(*item.Find("deviceId"), "dev");
    EXPECT_EQ(item.Find("idfa"), nullptr);
    EXPECT_EQ(item.Find("uid"), nullptr);
}

TEST_F(AnalyticsTest, ItemsMadeOnManyThreadsNeverShareANumber) {
    constexpr int Threads = 8, Each = 500;
    // Sized before the threads start, and each thread appends to its own inner list, so the
    // collecting needs no lock.
    std::vector<std::vector<int>> taken(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < Each; ++i) taken[t].push_back(std::stoi(*PlinthLogItem("ev").Find("logIndex")));
        });
    for (auto& th : threads) th.join();
    std::set<int> all;
    for (auto& list : taken) all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), size_t(Threads * Each));
    // 4000 distinct numbers with 3999 as the highest mean that 0 to 3999 were given out without a
    // gap.
    EXPECT_EQ(*all.rbegin(), Threads * Each - 1);
}

TEST_F(AnalyticsTest, TwoHundredFiftyEventsLeaveAsOneHundredOneHundredAndFifty) {
    PlinthAnalytics analytics(sink.Url(), "");
    StaticInfo info;
    info.gameName = "Linkfall";
    info.pn = "com.linkfall.game";
    analytics.SetStaticInfo(info);
    for (int i = 0; i < 250; ++i) ASSERT_TRUE(analytics.AddLog(PlinthLogItem(eng::Concat("e", std::to_string(i)))));
    SendFor(analytics, 2.9);
    EXPECT_TRUE(sink.Requests().empty()) << "the first batch waits for the start cool-down";
    // The start cool-down ends within this half second, and the frames left over are enough for
    // the two further batches.
    SendFor(analytics, 0.5);
    ASSERT_EQ(sink.Requests().size(), 3u) << "each ended batch lets the next one leave on the next frame";
    auto batches = sink.Batches();
    EXPECT_EQ(batches[0].size(), 100u);
    EXPECT_EQ(batches[1].size(), 100u);
    EXPECT_EQ(batches[2].size(), 50u);
    std::vector<int> expected(250);
    for (int i = 0; i < 250; ++i) expected[i] = i;
    EXPECT_EQ(Indexes(batches), expected);
    EXPECT_EQ(batches[0][0].value("gameName", ""), "Linkfall");
    // The member pn is sent under the key package.
    EXPECT_EQ(batches[0][0].value("package", ""), "com.linkfall.game");
    for (const auto& r : sink.Requests()) {
        EXPECT_EQ(r.apiVersion, "0.6.0");
        // Equality with the byte count holds because this text is all ASCII; the next test shows
        // where the two part.
        EXPECT_EQ(r.rawSize, std::to_string(r.body.size()));
        EXPECT_EQ(r.contentType, "application/json;charset=utf-8");
    }
    EXPECT_EQ(analytics.Queued(), 0u);
    EXPECT_EQ(analytics.SentBatches(), 3);
}

TEST_F(AnalyticsTest, TheBodySizeCountsCharactersNotBytes) {
    PlinthAnalytics analytics(sink.Url(), "");
    analytics.AddLog(PlinthLogItem("ev", PlinthParams{{"name", "Zoë 🎲"}}));
    // A negative cool-down removes the start wait, so the very next frame sends.
    analytics.sendCoolDown = -1;
    SendFrame(analytics);
    auto requests = sink.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    // "ë" is two bytes and one character; the die is four bytes and two UTF-16 units.
    EXPECT_EQ(std::stoul(r.rawSize), r.body.size() - 1 - 2);
}

TEST_F(AnalyticsTest, TheQueueDropsThe1001stEventEvenWhenThreadsRace) {
    // With no endpoint and no frames run, nothing leaves the queue while the threads fill it, so
    // the limit alone decides what is accepted.
    PlinthAnalytics analytics;
    constexpr int Threads = 4, Each = 300;
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&] {
            // AddLog's bool adds 1 or 0. Of 4 x 300 = 1200 attempts, 1000 must be accepted and 200
            // counted as dropped, whichever thread made them.
            for (int i = 0; i < Each; ++i) accepted += analytics.AddLog(PlinthLogItem("ev"));
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(accepted, 1000);
    EXPECT_EQ(analytics.Queued(), 1000u);
    EXPECT_EQ(analytics.Dropped(), Threads * Each - 1000);
    EXPECT_FALSE(analytics.AddLog(PlinthLogItem("one more")));
}

TEST_F(AnalyticsTest, AFailingSinkIsTriedThreeTimesFiveSecondsApartAndTheBatchIsDropped) {
    PlinthBase::SetDebug(true);
    eng::log::Capture log;
    sink.SetStatus(500);
    PlinthAnalytics analytics(sink.Url(), "");
    analytics.AddLog(PlinthLogItem("lost"));
    analytics.sendCoolDown = -1;
    // Steps of 1/8 s, so the game clock lands exactly on the retry times.
    constexpr double step = 0.125;
    SendFrame(analytics, step);
    EXPECT_EQ(sink.Requests().size(), 1u);
    // Counted from the first attempt, this run ends at 4.875 s. The next two frames fall on 5.0
    // and 5.125, where the second attempt must appear; the following run stops at 9.875, and the
    // third attempt comes by 10.125.
    SendFor(analytics, 4.875, step);
    EXPECT_EQ(sink.Requests().size(), 1u);
    SendFor(analytics, 0.25, step);
    EXPECT_EQ(sink.Requests().size(), 2u);
    SendFor(analytics, 4.75, step);
    EXPECT_EQ(sink.Requests().size(), 2u);
    SendFor(analytics, 0.25, step);
    EXPECT_EQ(sink.Requests().size(), 3u);
    // Far longer than another retry interval, so a fourth attempt would be seen.
    SendFor(analytics, 30, step);
    EXPECT_EQ(sink.Requests().size(), 3u);
    EXPECT_EQ(analytics.Queued(), 0u) << "a failed batch is not queued again";
    // The record had already been accepted by the queue, yet giving up on its batch still counts
    // it as dropped.
    EXPECT_EQ(analytics.Dropped(), 1);
    EXPECT_EQ(analytics.SentBatches(), 0);
    // Under the kit's own prefix: the center's "zav:" would send a reader to the wrong part.
    EXPECT_TRUE(log.Contains("[plinth]http request failed"));
    EXPECT_FALSE(log.Contains("zav:"));
    EXPECT_TRUE(log.Contains("send log fail"));
    EXPECT_FALSE(log.Contains("send log success"));
}

TEST_F(AnalyticsTest, EventsWaitOutANetworkOutageAndThenLeaveOldestFirst) {
    PlinthAnalytics analytics(sink.Url(), "");
    eng::Platform::SetNetworkReachable(false);
    for (int minute = 0; minute < 60; ++minute) {
        for (int i = 0; i < 5; ++i) analytics.AddLog(PlinthLogItem("offline"));
        // Each pass runs one second of game time, so the start cool-down is long over before the
        // network returns. The 60 passes queue 300 events, well under the limit.
        SendFor(analytics, 1.0, 0.25);
    }
    EXPECT_TRUE(sink.Requests().empty());
    EXPECT_EQ(analytics.Queued(), 300u);
    eng::Platform::SetNetworkReachable(true);
    SendFor(analytics, 6);
    std::vector<int> expected(300);
    for (int i = 0; i < 300; ++i) expected[i] = i;
    EXPECT_EQ(Indexes(sink.Batches()), expected);
}

TEST_F(AnalyticsTest, WithoutAnEndpointNothingLeavesAndEventsStayQueued) {
    PlinthAnalytics analytics;
    for (int i = 0; i < 20; ++i) analytics.AddLog(PlinthLogItem("kept"));
    // Twenty seconds is well past the start cool-down, so it is the missing endpoint that holds
    // the events back.
    SendFor(analytics, 20, 0.25);
    EXPECT_EQ(analytics.Queued(), 20u);
    EXPECT_EQ(eng::HttpClient::Main().ActiveCount(), 0u);
}

TEST_F(AnalyticsTest, ChnSendsEveryLaterBatchToTheChinaEndpoint) {
    TrackSink china;
    PlinthAnalytics analytics(sink.Url(), china.Url());
    // Called before any frame, so the first batch is already affected. The 120 events make batches
    // of 100 and 20, both expected at the second constructor address.
    analytics.SetChn();
    for (int i = 0; i < 120; ++i) analytics.AddLog(PlinthLogItem("ev"));
    SendFor(analytics, 4);
    EXPECT_TRUE(sink.Requests().empty());
    EXPECT_EQ(china.Requests().size(), 2u);
}

TEST_F(AnalyticsTest, LoggingFromThreadsWhileTheMainThreadSendsLosesNothing) {
    PlinthAnalytics analytics(sink.Url(), "");
    // 800 events fit in the queue even if none were sent meanwhile, so any drop would be an error.
    constexpr int Threads = 4, Each = 200;
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < Each; ++i) {
                analytics.AddLog(PlinthLogItem("busy"));
                std::this_thread::yield();
            }
        });
    // Joining on a separate thread keeps the main thread free to go on sending while the others
    // log. The flag is set after the last join, so no event can be added once the loop ends.
    std::thread watcher([&] {
        for (auto& th : threads) th.join();
        done = true;
    });
    while (!done) SendFrame(analytics, 0.5);
    watcher.join();
    // Sends what was still queued when the loop stopped.
    SendFor(analytics, 30, 0.5);
    auto indexes = Indexes(sink.Batches());
    std::set<int> unique(indexes.begin(), indexes.end());
    // The total and the distinct count must both be 800: a lost record lowers both, while a record
    // sent twice raises the total alone.
    EXPECT_EQ(indexes.size(), size_t(Threads * Each));
    EXPECT_EQ(unique.size(), size_t(Threads * Each));
    EXPECT_EQ(analytics.Dropped(), 0);
}

TEST_F(AnalyticsTest, AnEndpointThatKeepsFailingIsOneWarningUntilItAnswersAgain) {
    eng::log::Capture log;
    auto send = [&](int times) {
        // Starts all the requests before settling any, so the failures arrive as a burst. The
        // callbacks are empty, which leaves the log as the thing to observe.
        for (int i = 0; i < times; ++i) PlinthBase::HttpSend(_owner.GetGuard(), HttpBean{HttpMethod::POST, sink.Url(), "{}", {}}, {}, {});
        SettleHttp();
    };
    auto warnings = [&] {
        int n = 0;
        // Lines and Levels are read as parallel lists, and a line counts when its level is not
        // Info. The capture spans the whole test, so the expected counts 1, 2, 3 and 4 are running
        // totals.
        for (size_t i = 0; i < log.Lines().size(); ++i) n += log.Levels()[i] != eng::log::Level::Info;
        return n;
    };
    sink.SetStatus(503);
    send(20);
    EXPECT_EQ(warnings(), 1);
    // Together with the count above, this means one warning and 19 lines at Info level.
    EXPECT_EQ(log.Lines().size(), 20u) << "the log file still gets every failure";
    sink.SetStatus(500);
    send(3);
    EXPECT_EQ(warnings(), 2) << "a different error is news";
    sink.SetStatus(200);
    send(5);
    EXPECT_EQ(warnings(), 3) << "answering again is said once";
    EXPECT_TRUE(log.Contains("answers again", eng::log::Level::Warning));
    sink.SetStatus(500);
    send(2);
    EXPECT_EQ(warnings(), 4) << "failing after a success is news again";
}

}  // namespace
}  // namespace plinth_test
