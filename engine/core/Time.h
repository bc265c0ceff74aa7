#pragma once
#include <cstdint>

namespace eng {

// The frame clock every wait, timer and tween runs on. The main loop advances it once per frame:
// in real-time mode by the measured frame time, in fixed-step mode by exactly `fixedStepMs`.
struct FrameTime {
    double time = 0;               // scaled game time, seconds
    double unscaledTime = 0;       // seconds
    float deltaTime = 0;           // scaled, seconds
    float unscaledDeltaTime = 0;   // seconds
    float timeScale = 1;
    uint64_t frameCount = 0;
    double fixedStepMs = 0;        // 0 = real-time clock

    bool FixedStep() const { return fixedStepMs > 0; }
    double TimeMs() const { return time * 1000.0; }
    double UnscaledTimeMs() const { return unscaledTime * 1000.0; }
    // Advances by `unscaledSeconds`; the scaled clock moves by that times timeScale.
    void Advance(double unscaledSeconds) {
        unscaledDeltaTime = float(unscaledSeconds);
        deltaTime = float(unscaledSeconds * timeScale);
        unscaledTime += unscaledSeconds;
        time += unscaledSeconds * timeScale;
        ++frameCount;
    }
};

FrameTime& Time();

}  // namespace eng
