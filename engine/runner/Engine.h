#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/runner/FrameClock.h"
#include "engine/runner/Options.h"
#include "engine/runner/Script.h"

union SDL_Event;

namespace eng {

class ScriptRunner;
class EngineScriptHost;
struct WindowRect;

// Engine events raised on EventBus::Main() in the group "default", without payload:
//   "AppPause"   the application is about to go to the background (a phone's home button); save
//                what must survive, the process may be killed while away. Sounds hold until
//                "AppResume".
//   "AppResume"  it is back in the foreground; the frame after lasts zero.
// No frame runs while the application is in the background.
//   "ScreenResized" the game's screen has a new size (the window was resized, or moved to a display
//                of another pixel density); Platform::ScreenSize has it. Anything worked out for
//                the old size (a camera's zoom, rasters of a pixel size, a drawn frame kept for
//                reuse) is redone.
inline constexpr const char* AppPauseEvent = "AppPause";
inline constexpr const char* AppResumeEvent = "AppResume";
inline constexpr const char* ScreenResizedEvent = "ScreenResized";

// The main loop. One frame, always in this order:
//    1. clock        Time().Advance: the fixed step (--fixed-dt) or the measured frame time
//    2. events       SDL events: quit, background, pointer and text events into Input
//    3. UI input     EventSystem: hit-test of a press, click on a release over the same element
//    4. network      HttpClient::Main().Poll(): completions of ended transfers; on the fixed-step
//                    clock first a bounded wait for the transfers in flight (HttpClient::Settle)
//    5. updates      FrameUpdates::Main().Run(), in their order
//    6. tasks        Scheduler::Main().Tick(): waiting tasks whose time has come, timers
//    7. tweens       Tweens::Tick()
//    8. UI layout    canvases and their rectangles
//    9. render       Renderer::RenderFrame() and present (skipped with --no-render); a frame in
//                    which nothing on screen changed is neither drawn nor presented
//   10. end          objects destroyed this frame are freed; the script steps (its pointer lines
//                    queue their events for the next frame); the frame limit is checked
// In real time the loop never runs faster than the display (60 frames a second where its rate is
// unknown or the renderer cannot wait for it), sleeping out the rest of each frame; with a fixed
// step it never sleeps. While nothing moves (no tween playing, no frame update of the EveryFrame
// cadence, no answer of a transfer waiting to be handed over, no pointer held, no frame requested
// through LoopWake) and the last frame neither had an event nor fired a timer nor presented a
// picture, it sleeps until the next wait, timer, tween start or LoopWake::DueIn is due, at most
// MaxIdleSleepSeconds, or until an input event, a LoopWake::Wake() or the end of a transfer
// comes; the game clock still advances by the real time slept.
class Engine {
public:
    static constexpr double MaxIdleSleepSeconds = 1.0;

    explicit Engine(Options options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine that is running (null before Init and after Shutdown).
    static Engine* Current();

    // SDL, the window or the offscreen surface, the audio device, the input. Returns the error text.
    std::optional<std::string> Init();
    // The script starts right after the frame in which "GameStart" is first raised.
    void SetScript(std::vector<ScriptCommand> commands, std::function<bool()> onScriptEnd = {});
    // Loads build index 0 when a scene is registered under it.
    void Start();
    // Runs frames until Quit (or the window closes, the frame limit is reached, the script ends).
    int Run();
    // `draw` false skips the render stage of this frame only (a frame nobody will see).
    void RunFrame(bool draw = true);
    // The game-time stages of a frame (updates, tasks, tweens), as RunFrame runs them after the
    // clock has advanced; a fault in one is logged and the others still run. Returns how many
    // waits woke and timers fired. Until `budgetEnd`, tasks resumed by the scheduler may go on
    // past their NextFrameIfOutOfTime.
    static size_t StepGameTime(std::optional<std::chrono::steady_clock::time_point> budgetEnd = std::nullopt);
    // RunFrame's stages that need no window or input, in its order: the network's answers, the
    // game time, the UI layout and the end of the frame. Suites and benches without a window
    // step their frames through it after moving the clock.
    static void StepWithoutWindow() { StepStages(nullptr); }
    // Asks the loop to stop after the current frame with `status`. The first request wins.
    void Quit(int status = 0);
    bool QuitRequested() const { return _quit; }
    // The status Quit was given (0 until then).
    int ExitStatus() const { return _status; }
    // The end-of-program work: --screenshot and --dump. Returns `status`, or 2 when one fails.
    int Finish(int status);
    // Tasks are destroyed before scenes (so a task frame never outlives what it points at), then
    // the scenes, then whatever their destruction started; last the devices and SDL.
    void Shutdown();

    // The browser's loop runs the frames itself and reads the run's options here.
    const Options& GetOptions() const { return _options; }
    bool InBackground() const { return _background; }
    // Logs "`what` on screen: frame N, M ms after the program started" for the next frame that
    // is presented (or, with --no-render, ends): how long a player waits for it.
    void LogWhenShown(std::string what) { _shownLabel = std::move(what); }
    // Told `what` right after that line is logged (the browser's page times its start by it).
    void OnShown(std::function<void(const std::string&)> observer) { _shownObserver = std::move(observer); }
    // Frames drawn and presented since Init (a frame in which nothing changed is not).
    uint64_t PresentedFrames() const { return _presented; }
    // Draws the current state (also with --no-render) and writes it as a PNG; returns the error text.
    std::optional<std::string> SaveScreenshot(const std::filesystem::path& file);
    // The engine's own share of an SDL event (quit, background); pointer and text events go to Input.
    void HandleEvent(const SDL_Event& event);

private:
    template <class Fn>
    static void Stage(const char* name, Fn&& fn);
    void SettleNetwork();
    // From the network on; `drawing` draws between the layout and the end of the frame. Returns
    // how many waits woke and timers fired.
    static size_t StepStages(Engine* drawing,
                             std::optional<std::chrono::steady_clock::time_point> budgetEnd = std::nullopt);
    void Draw();
    void OnGameStart();
    void CheckSettings();
    void StepScript();
    double DisplayFramePeriod() const;
    void Pace();
    std::optional<double> IdleSeconds();
    void EnterBackground();
    void LeaveBackground();
    WindowRect ChooseWindow(bool& placed) const;
    void OnWindowChanged();
    void RememberWindow();

    Options _options;
    FrameClock _clock;
    bool _initialised = false;
    double _framePeriod = 1.0 / 60.0;
    FrameClock::Clock::time_point _nextFrame{};
    FrameClock::Clock::time_point _frameStart{};
    bool _frameBusy = false;  // the last frame had an event, fired a timer or presented
    uint64_t _presented = 0;
    bool _presentedThisFrame = false;
    bool _quit = false;
    int _status = 0;
    bool _background = false;
    bool _pauseRaised = false;
    bool _gameStarted = false;
    bool _settingsChecked = false;
    std::unique_ptr<EngineScriptHost> _scriptHost;
    std::unique_ptr<ScriptRunner> _script;
    std::function<bool()> _onScriptEnd;
    bool _scriptEnded = false;
    FrameClock::Clock::time_point _created = FrameClock::Clock::now();
    bool _firstFrameLogged = false;
    std::string _shownLabel;
    std::function<void(const std::string&)> _shownObserver;
    std::vector<SDL_Event> _events;  // this frame's events, for Input; keeps its capacity
};

}  // namespace eng
