// The kit's waits counted by frame time, under a loop that sleeps while nothing moves: the game
// clock jumps from frame to frame straight to whatever the loop was told is due next, as the
// real-clock loop's sleep does, so a wait that did not say when it ends is seen only at the
// loop's next wake-up, up to a second late. Fixed steps, no wall clock.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "PlinthKit.h"
#include "engine/runner/LoopWake.h"
#include "engine/task/Scheduler.h"
#include "engine/ui/Text.h"
#include "engine/tween/Tween.h"

namespace plinth_test {
namespace {

using testsdk::TestMediationSdk;

// How long the real-clock loop would sleep after the frame just run: until the soonest of what
// it was told, a timer or wait, a tween start, capped at its idle wake-up; a display frame when
// a frame was asked for. The sleep's whole-millisecond rounding is kept.
double SleepAfterFrame() {
    if (eng::LoopWake::TakeFrameRequest()) {
        eng::LoopWake::TakeDue();
        return Step;
    }
    double due = eng::Engine::MaxIdleSleepSeconds;
    for (std::optional<double> d : {eng::LoopWake::TakeDue(), eng::Scheduler::Main().NextDueIn(), eng::Tweens::NextStartIn()})
        if (d) due = std::min(due, *d);
    return std::max(due, Step) + 1e-4;
}

struct Seen {
    double at = -1;   // game time of the frame that first saw it
    int frames = 0;   // frames run until then
};

// Runs sleeping frames (the first at the display's pace: whatever set the case up woke the
// loop) until `happened`, for at most `limit` seconds of game time.
Seen RunSleeping(const std::function<void(double)>& frame, const std::function<bool()>& happened, double limit) {
    Seen seen;
    double step = Step;
    const double end = eng::Time().unscaledTime + limit;
    while (eng::Time().unscaledTime < end) {
        frame(step);
        ++seen.frames;
        if (happened()) {
            seen.at = eng::Time().unscaledTime;
            return seen;
        }
        step = SleepAfterFrame();
    }
    return seen;
}

class SleepingLoopTest : public KitTest {};

std::string CountdownText() {
    eng::GameObject* o = eng::GameObject::Find("TestAd/Countdown");
    auto* t = o ? o->GetComponent<eng::Text>() : nullptr;
    return t ? t->GetText() : "<none>";
}

// Shows a rewarded advert; the condition is its countdown showing `text`, `seconds` after it
// came up.
std::pair<std::function<bool()>, double> ShowReward(AdHarness& ads, std::string text, double seconds) {
    ads.Start();
    ads.RunFor(0.5);
    EXPECT_TRUE(PlinthAd::HasReward());
    PlinthAd::ShowReward("ShuffleProp");
    // The overlay comes up on the SDK's next step.
    const double due = eng::Time().unscaledTime + Step + seconds;
    return {[text] { return CountdownText() == text; }, due};
}

struct DueCase {
    const char* name;
    TestMediationSdk::Options options;
    // Starts what is timed on `ads`; returns its condition and the game time it is due at.
    std::function<std::pair<std::function<bool()>, double>(AdHarness& ads)> start;
};

TEST_F(SleepingLoopTest, AdvertWaitsEndOnTheFrameTheyAreDue) {
    const DueCase cases[] = {
        {"a test load of 1.3 s", {1300, 1.0, 3},
         [](AdHarness& ads) -> std::pair<std::function<bool()>, double> {
             ads.Start();
             PlinthAd::Update();  // the kit's first round of loads
             // The SDK reads the clock for a load on its next step, one frame on.
             const double due = eng::Time().unscaledTime + Step + 1.3;
             return {[&ads] { return ads.Sdk().HasRewardedVideoReady("rv_0001"); }, due};
         }},
        {"a rewarded advert's countdown, one second on", {100, 1.0, 3},
         [](AdHarness& ads) { return ShowReward(ads, "Reward in 2 s", 1); }},
        {"a rewarded advert's reward, three seconds on", {100, 1.0, 3},
         [](AdHarness& ads) { return ShowReward(ads, "Reward earned: close the advert", 3); }},
        {"the thirty-second reload after a failed load", {100, 0.0, 3},
         [](AdHarness& ads) -> std::pair<std::function<bool()>, double> {
             ads.Start();
             ads.Frame();  // the first round of loads, in the whole second 0
             return {[&ads] { return ads.Sdk().LoadRequests("rv_0001") >= 2; }, 31.0};
         }},
    };
    for (const DueCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        AdHarness ads(c.options);
        auto [happened, due] = c.start(ads);
        // Something else wakes the loop half a second on (a heartbeat), so that its idle
        // wake-ups do not fall on the due time by chance.
        eng::Scheduler::Main().AddTimer([] {}, eng::Time().unscaledTime + 0.5, false);
        const Seen seen = RunSleeping([&ads](double s) { ads.Frame(s); }, happened, due + 5);
        ASSERT_GE(seen.at, 0) << "never happened";
        EXPECT_GE(seen.at, due - 1e-6) << "before it was due";
        EXPECT_LE(seen.at, due + 2 * Step + 1e-3) << "the loop slept through it";
    }
}

TEST_F(SleepingLoopTest, TheAnalyticsCoolDownEndsOnTheFrameItIsDue) {
    // The first batch waits out the start cool-down.
    TrackSink sink;
    eng::Lifetime owner;
    PlinthAnalytics analytics(sink.Url(), "");
    ASSERT_TRUE(analytics.AddLog(PlinthLogItem("first")));
    const auto frame = [&](double s) {
        Frame(s);
        analytics.UpdateSend(owner.GetGuard());
    };
    const auto sending = [] { return eng::HttpClient::Main().ActiveCount() > 0; };
    const double firstDue = eng::Time().unscaledTime + Step + PlinthAnalytics::START_COOL_DOWN;
    Seen first = RunSleeping(frame, sending, 10);
    ASSERT_GE(first.at, 0) << "the first batch never left";
    EXPECT_GE(first.at, firstDue - 1e-6);
    EXPECT_LE(first.at, firstDue + 2 * Step + 1e-3) << "the loop slept through the start cool-down";
    EXPECT_LE(first.frames, 8) << "frames at the display's pace while nothing was due";
    SettleHttp();
    EXPECT_EQ(analytics.SentBatches(), 1);
}

}  // namespace
}  // namespace plinth_test
