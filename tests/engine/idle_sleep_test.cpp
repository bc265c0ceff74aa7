// The real-clock loop while nothing moves: it sleeps until the next timer, wait or tween start
// instead of stepping a frame every 60th of a second, and the game clock still keeps to the wall
// clock, so what is due fires on time. Frames are counted, not CPU time: a loop that forgot to
// sleep steps dozens of frames where one that sleeps steps a handful, however loaded the machine.
// The upper bounds on time are generous time-outs, far from both a working and a broken loop.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "ScratchDir.h"
#include "SoundFiles.h"
#include "engine/app/EventBus.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/app/FrameUpdates.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Log.h"
#include "engine/core/Subscription.h"
#include "engine/core/Time.h"
#include "engine/net/HttpClient.h"
#include "engine/runner/Engine.h"
#include "engine/runner/LoopWake.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/task/Scheduler.h"
#include "engine/tween/Tween.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A headless engine on the real clock, with no scene: only what a test schedules runs.
class IdleLoop : public ::testing::Test {
protected:
    void SetUp() override {
        eng::log::SetStderr(false);
        eng::Options o;
        o.headless = true;
        o.noRender = true;
        _engine = std::make_unique<eng::Engine>(o);
        auto error = _engine->Init();
        ASSERT_FALSE(error) << *error;
        // However a test goes wrong, the loop ends.
        _fallback = eng::Timer::After(20000, [this] { _engine->Quit(3); }, false);
    }
    void TearDown() override {
        _fallback.Dispose();
        _engine->Shutdown();
        eng::EventBus::Main().Clear();
    }
    // Runs the loop until something quits it; the frames it stepped.
    uint64_t Run() {
        _started = Clock::now();
        EXPECT_EQ(_engine->Run(), 0) << "the fallback time-out ended the loop";
        return eng::Time().frameCount;
    }

    std::unique_ptr<eng::Engine> _engine;
    eng::Subscription _fallback;
    Clock::time_point _started;
};

struct Fired {
    double gameSeconds = -1;  // unscaled game time of the frame it fired in
    double wallSeconds = -1;
};

struct DueCase {
    const char* name;
    // Schedules something due in 700 ms that calls `fire` when it comes.
    std::function<void(std::function<void()> fire, eng::Lifetime& owner, std::vector<eng::Subscription>& keep)> schedule;
};

eng::Task<> WaitThenFire(int ms, bool realtime, std::function<void()> fire) {
    if (realtime)
        co_await eng::DelayRealtime(ms);
    else
        co_await eng::Delay(ms);
    fire();
}

TEST_F(IdleLoop, SleepsUntilWhatIsDueAndFiresItOnTime) {
    const DueCase cases[] = {
        {"unscaled timer", [](auto fire, eng::Lifetime&, auto& keep) { keep.push_back(eng::Timer::After(700, fire, false)); }},
        {"game-time timer", [](auto fire, eng::Lifetime&, auto& keep) { keep.push_back(eng::Timer::After(700, fire)); }},
        {"task delay", [](auto fire, eng::Lifetime&, auto&) { WaitThenFire(700, false, fire).Forget(); }},
        {"real-time task delay", [](auto fire, eng::Lifetime&, auto&) { WaitThenFire(700, true, fire).Forget(); }},
        {"tween start", [](auto fire, eng::Lifetime& owner, auto&) {
             auto value = std::make_shared<float>(0.f);
             eng::Tweens::To(owner.GetGuard(), [value] { return *value; }, [value](float v) { *value = v; }, 1, 0.2f)
                 .SetDelay(0.7f)
                 .OnUpdate([fire, value, once = false]() mutable {
                     if (!std::exchange(once, true)) fire();
                 });
         }},
    };
    for (const DueCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        eng::Lifetime owner;
        std::vector<eng::Subscription> keep;
        Fired fired;
        c.schedule(
            [&] {
                fired = {eng::Time().unscaledTime, Since(_started)};
                _engine->Quit(0);
            },
            owner, keep);
        const uint64_t frames = Run();
        ASSERT_GE(fired.gameSeconds, 0) << "never fired";
        EXPECT_GE(fired.gameSeconds, 0.7 - 1e-6) << "fired early";
        EXPECT_GE(fired.wallSeconds, 0.7 - 0.02) << "the game clock ran ahead of the wall clock";
        EXPECT_LT(fired.wallSeconds, 0.7 + 1.5) << "fired long after it was due";
        EXPECT_LE(frames, 6u) << "the loop stepped frames while nothing was due";
    }
}

TEST_F(IdleLoop, ALongIdleWakesAHandfulOfTimesAndKeepsTheGameClockOnTheWallClock) {
    Fired fired;
    eng::Subscription quit = eng::Timer::After(2000, [&] {
        fired = {eng::Time().unscaledTime, Since(_started)};
        _engine->Quit(0);
    }, false);
    const uint64_t frames = Run();
    // A wake at most every MaxIdleSleepSeconds: three or four frames, against 120 at 60 a second.
    EXPECT_LE(frames, 2.0 / eng::Engine::MaxIdleSleepSeconds + 3);
    ASSERT_GE(fired.gameSeconds, 2.0 - 1e-6);
    // Game time that fell behind while sleeping (a sleep cut to a stall's cap) would push the
    // timer seconds late.
    EXPECT_LT(fired.wallSeconds, 2.0 + 1.5);
}

TEST_F(IdleLoop, OnlyFrameUpdatesThatMoveSomethingKeepTheDisplayPace) {
    struct Case {
        eng::FrameUpdates::Cadence cadence;
        bool awake;
    };
    for (const Case c : {Case{eng::FrameUpdates::Cadence::EveryFrame, true}, Case{eng::FrameUpdates::Cadence::WhenAwake, false}}) {
        SCOPED_TRACE(c.awake ? "every frame" : "when awake");
        TearDown();
        SetUp();
        uint64_t updates = 0;
        eng::Subscription update = eng::FrameUpdates::Main().Subscribe([&] { ++updates; }, 0, c.cadence);
        eng::Subscription quit = eng::Timer::After(1500, [&] { _engine->Quit(0); }, false);
        Run();
        // 90 frames at the display's pace; a machine would have to be ten times too slow to give
        // fewer than 10, and a sleeping loop gives 3 or 4.
        if (c.awake)
            EXPECT_GE(updates, 10u);
        else
            EXPECT_LE(updates, 6u);
    }
}

struct PolledCase {
    const char* name;
    double dueSeconds;  // unscaled game time at which the poll first sees its condition
    // Sets up the thing a per-frame poll watches; returns the poll's condition.
    std::function<std::function<bool()>(const std::filesystem::path& dir)> make;
};

TEST_F(IdleLoop, WaitsPolledByFrameTimeEndOnTheFrameTheyAreDue) {
    // A poll in a per-frame callback sees its time come only in a frame that runs; the loop,
    // told when that is, runs one then. Each is due at a time a loop sleeping through it would
    // only notice at a wake-up 0.6 s or more later, while a wake on time is late by the
    // machine's wake-up latency: 0.35 s is far from both.
    const PolledCase cases[] = {
        {"a poll that says when it is due", 1.3,
         [](const std::filesystem::path&) -> std::function<bool()> {
             return [] {
                 const double left = 1.3 - eng::Time().unscaledTime;
                 if (left > 0) eng::LoopWake::DueIn(left);
                 return left <= 1e-9;
             };
         }},
        {"a silent sound's end", 1.3,
         [](const std::filesystem::path& dir) -> std::function<bool()> {
             sound_files::WriteWav(dir / "long.wav", 22050, int(22050 * 1.3));
             auto clip = eng::AudioClip::Load(dir / "long.wav", "long");
             auto& source = eng::GameObject::Create("Speaker").AddComponent<eng::AudioSource>();
             source.SetClip(std::move(clip));
             source.Play();
             return [&source] { return !source.IsPlaying(); };
         }},
    };
    for (const PolledCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ScratchDir dir;
        const std::function<bool()> due = c.make(dir.Path());
        double seenAt = -1;
        eng::Subscription poll = eng::FrameUpdates::Main().Subscribe(
            [&] {
                if (seenAt < 0 && due()) {
                    seenAt = eng::Time().unscaledTime;
                    _engine->Quit(0);
                }
            },
            100, eng::FrameUpdates::Cadence::WhenAwake);
        const uint64_t frames = Run();
        eng::SceneManager::Reset();
        ASSERT_GE(seenAt, 0) << "never seen";
        EXPECT_GE(seenAt, c.dueSeconds - 1e-6) << "seen before it was due";
        EXPECT_LT(seenAt, c.dueSeconds + 0.35) << "the loop slept through it";
        EXPECT_LE(frames, 10u) << "the loop stepped frames while nothing was due";
    }
}

TEST_F(IdleLoop, ATransferWaitingOnTheNetworkLetsTheLoopSleepAndIsHandledWhenItArrives) {
    // A loopback server that takes 1.3 s to answer. At the display's pace the loop would step
    // about 80 frames meanwhile; asleep it steps a handful, and the end of the transfer wakes it,
    // where a loop that slept on would see the answer only at its next wake-up, at 2 s.
    httplib::Server server;
    server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        res.set_content("late", "text/plain");
    });
    server.set_keep_alive_max_count(1);  // no idle connection for the stop to wait out
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    eng::HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/slow";
    request.timeoutMs = 15000;
    eng::HttpResponse answer;
    double handledAt = -1;
    eng::HttpClient::Main().Send(std::move(request), [&](const eng::HttpResponse& r) {
        answer = r;
        handledAt = eng::Time().unscaledTime;
        _engine->Quit(0);
    });
    const uint64_t frames = Run();
    server.stop();
    serving.join();
    ASSERT_GE(handledAt, 0) << "never handled";
    EXPECT_EQ(answer.status, 200) << answer.error;
    EXPECT_EQ(answer.body, "late");
    EXPECT_GE(handledAt, 1.3 - 1e-6);
    EXPECT_LT(handledAt, 1.3 + 0.35) << "the answer waited for a wake-up";
    EXPECT_LE(frames, 10u) << "the loop kept the display's pace while the transfer waited";
}

TEST_F(IdleLoop, AFrameRequestBringsTheNextFrameAtTheDisplayPace) {
    // Five frames in a row, each asked for by the one before: a twelfth of a second at 60 frames
    // a second, against four seconds of wake-ups if the requests were not heard.
    int runs = 0;
    double fifthAt = -1;
    eng::Subscription update = eng::FrameUpdates::Main().Subscribe(
        [&] {
            if (++runs < 5) {
                eng::LoopWake::RequestFrame();
            } else if (runs == 5) {
                fifthAt = eng::Time().unscaledTime;
                _engine->Quit(0);
            }
        },
        0, eng::FrameUpdates::Cadence::WhenAwake);
    eng::Subscription quit = eng::Timer::After(10000, [&] { _engine->Quit(0); }, false);
    Run();
    ASSERT_GE(fifthAt, 0);
    EXPECT_LT(fifthAt, 2 * eng::Engine::MaxIdleSleepSeconds) << "requested frames waited for a wake-up";
}

TEST_F(IdleLoop, AWakeFromAnotherThreadEndsTheSleep) {
    // Without the wake the next frame would come at the idle wake-up, a second after the last.
    std::atomic<bool> handed{false};
    double seenAt = -1;
    eng::Subscription update = eng::FrameUpdates::Main().Subscribe(
        [&] {
            if (handed && seenAt < 0) {
                seenAt = eng::Time().unscaledTime;
                _engine->Quit(0);
            }
        },
        0, eng::FrameUpdates::Cadence::WhenAwake);
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        handed = true;
        eng::LoopWake::Wake();
    });
    eng::Subscription quit = eng::Timer::After(5000, [&] { _engine->Quit(0); }, false);
    Run();
    other.join();
    ASSERT_GE(seenAt, 0) << "the frame after the wake never came";
    EXPECT_LT(seenAt, eng::Engine::MaxIdleSleepSeconds - 0.1) << "the wake did not end the sleep";
}

}  // namespace
