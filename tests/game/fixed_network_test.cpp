// With --fixed-dt a run repeats even when servers take part: two runs of the same seeded script,
// side by side, each against a reference center and an analytics sink of its own on loopback, are
// compared frame by frame, and so are the requests their sinks received. The same holds for a
// center that never answers: its time-out counts game time.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/RunLinkfall.h"
#include "zav/ZavServers.h"

namespace {

constexpr const char* kSecret = "repeat-secret";
constexpr int kFrames = 420;

// Records every request; a silent one holds each request until the server goes.
class Sink {
public:
    explicit Sink(bool silent) {
        _server.Post(".*", [this, silent](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(_mutex);
                _bodies.push_back(req.path + " " + req.body);
            }
            if (silent) {
                std::unique_lock lock(_mutex);
                _gone.wait(lock, [this] { return _stopping; });
            }
            res.set_content("{}", "application/json");
        });
        _server.Get(".*", [this, silent](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(_mutex);
                _bodies.push_back(req.path);
            }
            if (silent) {
                std::unique_lock lock(_mutex);
                _gone.wait(lock, [this] { return _stopping; });
            }
            res.status = 404;
        });
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Sink() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _gone.notify_all();
        _server.stop();
        _thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port); }
    // What was received so far, with the wall-clock stamps (seconds since 1970) and the session's
    // own salt masked: they name when the run happened, not what it did.
    std::vector<std::string> TakeBodies() {
        std::lock_guard lock(_mutex);
        std::vector<std::string> out;
        static const std::regex stamp(R"(1[0-9]{9})"), salt(R"(("sessionId":"[^"]*_)[0-9]+")");
        for (const auto& body : _bodies) out.push_back(std::regex_replace(std::regex_replace(body, stamp, "T"), salt, "$1S\""));
        _bodies.clear();
        return out;
    }

private:
    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
    std::mutex _mutex;
    std::condition_variable _gone;
    bool _stopping = false;
    std::vector<std::string> _bodies;
};

struct Outcome {
    std::vector<std::string> frames;  // the dump of every frame
    std::vector<std::string> analytics;
    int status = -1;
    std::string err;
};

// One run of the script, started at once and collected by Finish(): the two runs of a comparison
// go side by side, so that one's waits for the network overlap the other's work.
class Play {
public:
    Play(const std::string& centerUrl, Sink& analytics) : _analytics(analytics) {
        std::filesystem::create_directories(_dir / "data");
        std::filesystem::create_directories(_dir / "d");
        // The same device in both runs: a fresh folder would make a new id.
        std::ofstream(_dir / "data" / "device_id") << "0b7f7c0e-1111-4222-8333-944445555666\n";
        std::ofstream(_dir / "settings.json") << R"({"analytics": {"url": ")" << analytics.Url() << R"(/track"}})";
        {
            std::ofstream script(_dir / "script.txt");
            for (int i = 0; i < kFrames; ++i) {
                script << "dump " << (_dir / "d" / ("f" + std::to_string(i) + ".json")).string() << "\nframes 1\n";
                if (i == 150) script << "chain 0 0 1 0\n";
            }
        }
        // The child takes its environment when it starts; the next run may set its own.
        ::setenv("LINKFALL_CENTER_URL", centerUrl.c_str(), 1);
        ::setenv("LINKFALL_CENTER_SECRET", kSecret, 1);
        _pid = linkfall_test::SpawnLinkfall(
            {"--headless", "--no-render", "--fixed-dt", "16", "--seed", "7", "--data-dir", (_dir / "data").string(),
             "--assets", LINKFALL_TEST_ASSETS, "--settings", (_dir / "settings.json").string(), "--script",
             (_dir / "script.txt").string()},
            _dir.Path());
        ::unsetenv("LINKFALL_CENTER_URL");
        ::unsetenv("LINKFALL_CENTER_SECRET");
    }
    Play(const Play&) = delete;
    Play& operator=(const Play&) = delete;
    ~Play() {
        if (_pid > 0) Finish();
    }

    // Waits for the run to end.
    Outcome Finish() {
        auto result = linkfall_test::ReapLinkfall(_pid, _dir.Path());
        _pid = -1;
        Outcome run;
        run.status = result.status;
        run.err = result.err;
        for (int i = 0; i < kFrames; ++i)
            run.frames.push_back(linkfall_test::ReadAll(_dir / "d" / ("f" + std::to_string(i) + ".json")));
        run.analytics = _analytics.TakeBodies();
        return run;
    }

private:
    Sink& _analytics;
    linkfall_test::TempDir _dir;
    pid_t _pid = -1;
};

void ExpectSameRuns(const Outcome& a, const Outcome& b) {
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_FALSE(a.frames[size_t(i)].empty()) << "frame " << i;
        ASSERT_EQ(a.frames[size_t(i)], b.frames[size_t(i)]) << "the runs part at frame " << i;
    }
    EXPECT_EQ(a.analytics, b.analytics);
    EXPECT_FALSE(a.analytics.empty());
}

}  // namespace

TEST(FixedStepNetwork, TwoRunsAgainstTheReferenceCenterAgreeAtEveryFrame) {
#if !defined(LINKFALL_CENTER_BINARY) || !defined(LINKFALL_CENTER_RULES)
    GTEST_SKIP() << "the reference server linkfall-center is not part of this build";
#else
    if (!std::filesystem::exists(LINKFALL_CENTER_BINARY)) GTEST_SKIP() << LINKFALL_CENTER_BINARY << " is missing";
    Sink firstAnalytics(false), secondAnalytics(false);
    zavtest::ReferenceServer firstCenter(LINKFALL_CENTER_BINARY, LINKFALL_CENTER_RULES, kSecret);
    zavtest::ReferenceServer secondCenter(LINKFALL_CENTER_BINARY, LINKFALL_CENTER_RULES, kSecret);
    Play firstPlay(firstCenter.Url(), firstAnalytics), secondPlay(secondCenter.Url(), secondAnalytics);
    Outcome first = firstPlay.Finish(), second = secondPlay.Finish();
    ExpectSameRuns(first, second);
    // The center opened, so the comparison covered its answers.
    EXPECT_NE(first.frames.back().find("\"PPCollectUI\": true"), std::string::npos);
#endif
}

TEST(FixedStepNetwork, TwoRunsAgainstACenterThatNeverAnswersAgreeAtEveryFrame) {
    Sink firstAnalytics(false), secondAnalytics(false);
    Sink firstCenter(true), secondCenter(true);
    Play firstPlay(firstCenter.Url(), firstAnalytics), secondPlay(secondCenter.Url(), secondAnalytics);
    Outcome first = firstPlay.Finish(), second = secondPlay.Finish();
    ExpectSameRuns(first, second);
    // The run lasts under 7 s of game time: only a time-out counted in game time ends the center's
    // first request within it.
    EXPECT_NE(first.err.find("Timeout was reached (game time)"), std::string::npos) << first.err;
}
