#pragma once
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/ScratchDir.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Time.h"
#include "engine/net/HttpClient.h"
#include "engine/runner/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PreferenceStore.h"
#include "engine/task/Scheduler.h"
#include "zav/ZavBase.h"
#include "zav/ZavStore.h"

namespace zavtest {

// One scratch data folder for the whole test binary: the main preference store and the cached rule
// file live there, and nothing touches the user's own game data. Every fixture calls this first.
inline void UseScratchData() {
    static ScratchDir dir;
    static const bool done = [] {
        eng::Platform::SetDataDir(dir.Path());
        eng::log::SetStderr(false);
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        return true;
    }();
    (void)done;
}

// Seconds of game time per frame: the 10-second retry wait is 100 frames, not 10 real seconds.
constexpr double kStep = 0.1;

// Transfer time-outs in real time. A server that answers must never lose the race against its
// time-out, however loaded the machine (a 300 KB body under a sanitizer can take a while); only a
// server that never answers gets the short one, so that those cases end quickly.
constexpr int kAnsweredTimeoutMs = 15000;
constexpr int kSilentTimeoutMs = 300;

// One frame of the main loop in fixed-step time. Real network traffic still needs real time, so
// a frame with transfers in flight yields a millisecond to the loopback servers, and, as the
// engine does on its fixed step, each new transfer is waited for once (50 ms at most), so that a
// loopback answer is heard at the next frame however busy the machine is.
// The rest of the frame is the engine's own, without its window.
inline void Frame() {
    eng::Time().Advance(kStep);
    eng::HttpClient::Main().Settle(std::chrono::milliseconds(50));
    eng::Engine::StepWithoutWindow();
    if (eng::HttpClient::Main().ActiveCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Runs frames until `done` holds; false if it still does not after `maxFrames`.
inline bool RunUntil(const std::function<bool()>& done, int maxFrames = 20000) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Frame();
    }
    return done();
}

inline void RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) Frame();
}

inline std::string DataFile(const std::string& name) { return (eng::Platform::DataDir() / name).string(); }

// Removes every value the center wrote to the main preference store (and the index itself).
inline void ClearZavPrefs() {
    eng::PreferenceStore& prefs = eng::PreferenceStore::Main();
    std::string index = prefs.GetString(ZavNS::ZavStore::kAllKeys, "");
    size_t start = 0;
    while (start < index.size()) {
        size_t comma = index.find(',', start);
        std::string piece = index.substr(start, comma - start);
        size_t dash = piece.rfind('-');
        if (dash != std::string::npos) prefs.DeleteKey(piece.substr(0, dash));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    prefs.DeleteKey(ZavNS::ZavStore::kAllKeys);
}

// Log lines with the game time at which they were written.
class TimedCapture {
public:
    struct Line {
        double time;
        std::string text;
    };
    TimedCapture() {
        _id = eng::log::AddSink([this](eng::log::Level, std::string_view line) {
            _lines.push_back({eng::Time().time, std::string(line)});
        });
    }
    ~TimedCapture() { eng::log::RemoveSink(_id); }
    TimedCapture(const TimedCapture&) = delete;
    TimedCapture& operator=(const TimedCapture&) = delete;

    std::vector<double> TimesOf(std::string_view prefix) const {
        std::vector<double> times;
        for (const Line& line : _lines)
            if (line.text.starts_with(prefix)) times.push_back(line.time);
        return times;
    }
    bool Contains(std::string_view text) const {
        for (const Line& line : _lines)
            if (line.text.find(text) != std::string::npos) return true;
        return false;
    }

private:
    int _id;
    std::vector<Line> _lines;
};

}  // namespace zavtest
