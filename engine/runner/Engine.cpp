#include "engine/runner/Engine.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/app/EventBus.h"
#include "engine/app/FrameUpdates.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Renderer.h"
#include "engine/runner/Dump.h"
#include "engine/runner/EngineScriptHost.h"
#include "engine/runner/LoopWake.h"
#include "engine/runner/ScriptRunner.h"
#include "engine/runner/WindowPlacement.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PreferenceStore.h"
#include "engine/task/FrameBudget.h"
#include "engine/task/Scheduler.h"
#include "engine/task/Task.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"

namespace eng {

namespace {

Engine* g_current = nullptr;

// Set while the program's statics are made, right after it was loaded and linked.
const std::chrono::steady_clock::time_point g_programStart = std::chrono::steady_clock::now();

// On the fixed-step clock the loop waits this long at most for the answers to transfers sent in
// earlier frames, so that a server answering on time is heard at the same frame in every run.
constexpr std::chrono::milliseconds NetworkSettleBound{2000};

// The frame rate of the real clock when the display's own is unknown or cannot be waited for.
constexpr double RealTimeFrameSeconds = 1.0 / 60.0;

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace

Engine::Engine(Options options) : _options(std::move(options)), _clock(_options.fixedDtMs) {}

Engine::~Engine() { Shutdown(); }

Engine* Engine::Current() { return g_current; }

std::optional<std::string> Engine::Init() {
    if (_initialised) return std::nullopt;
    if (SDL_Init(SDL_INIT_EVENTS) != 0) return SdlError("cannot start SDL");
    WindowRect window{{0, 0}, {_options.screenWidth, _options.screenHeight}};
    bool placed = false;
    if (!_options.headless && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) window = ChooseWindow(placed);
    if (!Renderer::Main().Init(window.size.x, window.size.y, _options.headless, "Linkfall",
                               placed ? &window.position : nullptr)) {
        std::string error =
            SdlError(_options.headless ? "cannot open the offscreen surface" : "cannot open the window");
        SDL_Quit();
        return error;
    }
    _framePeriod = DisplayFramePeriod();
    // In a window the loop sleeps in SDL's event wait, which a pushed event ends.
    if (Renderer::Main().Window())
        if (const uint32_t wake = SDL_RegisterEvents(1); wake != uint32_t(-1)) LoopWake::UseSdlEvent(wake);
    AudioDevice::Main().Open(_options.headless);
    Input::Reset();
    OnWindowChanged();
    EventSystem::Reset();
    _events.reserve(256);
    Time() = FrameTime{};
    Time().fixedStepMs = _options.fixedDtMs;

    Dump::AddSection("frame", [] { return Json(Time().frameCount); });
    // Rounded to the microsecond: summing 16 ms steps in binary gives 960.0000000000006.
    Dump::AddSection("time_ms", [] { return Json(std::round(Time().TimeMs() * 1000.0) / 1000.0); });
    EventBus::Main().Register("GameStart", EventBus::DefaultGroup, this, "Engine.GameStart",
                              [this](const std::any&) { OnGameStart(); });
    g_current = this;
    _initialised = true;
    return std::nullopt;
}

void Engine::SetScript(std::vector<ScriptCommand> commands, std::function<bool()> onScriptEnd) {
    _scriptHost = std::make_unique<EngineScriptHost>(*this);
    _script = std::make_unique<ScriptRunner>(std::move(commands), *_scriptHost);
    _onScriptEnd = std::move(onScriptEnd);
    log::Info("the script waits for GameStart");
}

void Engine::Start() {
    if (!SceneManager::IsRegistered(0)) return;
    SceneManager::LoadSceneAsync(0).Forget();
}

void Engine::OnGameStart() {
    if (_gameStarted) return;
    _gameStarted = true;
    // By the first GameStart every part of the game has said which settings it reads.
    CheckSettings();
}

void Engine::CheckSettings() {
    if (_settingsChecked) return;
    _settingsChecked = true;
    if (!_options.settings.empty()) Settings::WarnUnknown();
}

int Engine::Run() {
    while (!_quit) {
        if (_background) {
            // Nothing runs while away: wait for the event that brings the application back.
            Stage("events", [this] {
                SDL_Event event;
                if (SDL_WaitEventTimeout(&event, 250)) HandleEvent(event);
            });
            continue;
        }
        RunFrame();
        if (!_clock.FixedStep() && !_quit) Pace();
    }
    return _status;
}

double Engine::DisplayFramePeriod() const {
    // Only an accelerated renderer in a window really waits for the display when it presents; a
    // software renderer says it does and returns at once, headless there is no display at all,
    // and a frame that is not presented waits for nothing. So the loop keeps its own pace, at the
    // display's rate where that is known.
    const Renderer& renderer = Renderer::Main();
    SDL_RendererInfo info{};
    if (_options.headless || !renderer.Window() || SDL_GetRendererInfo(renderer.Sdl(), &info) != 0 ||
        !(info.flags & SDL_RENDERER_ACCELERATED))
        return RealTimeFrameSeconds;
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(renderer.Window(), &mode) != 0 || mode.refresh_rate < 30) return RealTimeFrameSeconds;
    return 1.0 / mode.refresh_rate;
}

void Engine::Pace() {
    using Clock = FrameClock::Clock;
    if (const std::optional<double> idle = IdleSeconds()) {
        _clock.AllowSleep(*idle);
        LoopWake::SleepUntil(_frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*idle)),
                             Renderer::Main().Window() != nullptr);
        _nextFrame = Clock::now();
        return;
    }
    // Frames start a period apart; a frame that ran late moves the next start instead of
    // hurrying the ones after it.
    const auto now = Clock::now();
    // A scene waiting to be swapped in holds up what the player is waiting for (at start the
    // loading screen gives way to the game's scene), so its frame comes at once.
    if (SceneManager::LoadAwaitsFrame()) {
        _nextFrame = now;
        return;
    }
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(_framePeriod));
    _nextFrame = _nextFrame == Clock::time_point{} ? now + period : _nextFrame + period;
    if (_nextFrame <= now) {
        _nextFrame = now;
        return;
    }
    std::this_thread::sleep_until(_nextFrame);
}

std::optional<double> Engine::IdleSeconds() {
    // Taken every frame, so that a request is about the frame just run.
    const bool requested = LoopWake::TakeFrameRequest();
    const std::optional<double> stated = LoopWake::TakeDue();
    // A run measured in frames, a script line other than a wait and a frame that did something
    // (whose effects other parts may only see in the next frame) keep the display's pace.
    const bool scripted = _script && _gameStarted && !_scriptEnded;
    const std::optional<double> scriptWaitMs = scripted ? _script->WaitLeftMs() : std::nullopt;
    if (requested || _frameBusy || _options.frames || (scripted && !scriptWaitMs) ||
        FrameUpdates::Main().KeepLoopAwake() || Input::PointerHeld() || HttpClient::Main().KeepsLoopAwake())
        return std::nullopt;
    std::optional<double> due = Scheduler::Main().NextDueIn();
    const auto sooner = [&due](std::optional<double> other) {
        if (other && (!due || *other < *due)) due = other;
    };
    sooner(Tweens::NextStartIn());
    sooner(stated);
    if (scriptWaitMs) sooner(Time().timeScale > 0 ? std::optional(*scriptWaitMs / 1000.0 / Time().timeScale) : std::nullopt);
    const double idle = due ? std::min(*due, MaxIdleSleepSeconds) : MaxIdleSleepSeconds;
    if (idle <= _framePeriod) return std::nullopt;
    return idle;
}

void Engine::RunFrame(bool draw) {
    _frameStart = FrameClock::Clock::now();
    Time().Advance(_clock.NextDelta(_frameStart));
    _frameBusy = false;
    _presentedThisFrame = false;

    _events.clear();
    Stage("events", [this] {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            _events.push_back(event);
            HandleEvent(event);
        }
    });
    _frameBusy = !_events.empty();
    Stage("input", [this] { Input::BeginFrame(_events); });
    Stage("UI input", [] { EventSystem::Process(); });
    Stage("network", [this] { SettleNetwork(); });
    // Half the frame for task steps that would otherwise wait for the next one (the rest is for
    // the frame's own work and its drawing); none on the fixed step, which must repeat exactly.
    std::optional<FrameClock::Clock::time_point> budgetEnd;
    if (!_clock.FixedStep())
        budgetEnd = _frameStart + std::chrono::duration_cast<FrameClock::Clock::duration>(
                                      std::chrono::duration<double>(_framePeriod / 2));
    if (StepStages(!_options.noRender && draw ? this : nullptr, budgetEnd) > 0) _frameBusy = true;
    if (!_shownLabel.empty() && (_options.noRender || _presentedThisFrame)) {
        const auto ms = std::chrono::duration<double, std::milli>(FrameClock::Clock::now() - g_programStart).count();
        log::Info(_shownLabel + " on screen: frame " + std::to_string(Time().frameCount) + ", " +
                  std::to_string(int(std::lround(ms))) + " ms after the program started");
        if (_shownObserver) _shownObserver(_shownLabel);
        _shownLabel.clear();
    }
    StepScript();
    if (_options.frames && Time().frameCount >= *_options.frames) Quit(0);
}

size_t Engine::StepStages(Engine* drawing, std::optional<std::chrono::steady_clock::time_point> budgetEnd) {
    Stage("network", [] { HttpClient::Main().Poll(); });
    const size_t woken = StepGameTime(budgetEnd);
    Stage("UI layout", [] { UiSystem::Update(); });
    if (drawing) drawing->Draw();
    Stage("end of frame", [] { SceneManager::EndFrame(); });
    return woken;
}

void Engine::Draw() {
    Stage("render", [this] {
        // A frame in which nothing on screen changed is neither drawn nor presented.
        if (!Renderer::Main().RenderFrame()) return;
        Renderer::Main().Present();
        ++_presented;
        _presentedThisFrame = true;
        _frameBusy = true;
    });
    if (!_firstFrameLogged) {
        _firstFrameLogged = true;
        auto ms = std::chrono::duration<double, std::milli>(FrameClock::Clock::now() - _created).count();
        log::Info("first frame drawn, " + std::to_string(int(ms)) + " ms after the engine was created");
    }
}

void Engine::SettleNetwork() {
    if (_clock.FixedStep()) HttpClient::Main().Settle(NetworkSettleBound);
}

template <class Fn>
void Engine::Stage(const char* name, Fn&& fn) {
    // A fault in one part of the frame is the game's bug, not a reason to lose the session: it is
    // logged with its place, and the frame goes on.
    try {
        fn();
    } catch (const std::exception& e) {
        log::Error(std::string("frame ") + std::to_string(Time().frameCount) + ", " + name + ": " + e.what());
    } catch (...) {
        log::Error(std::string("frame ") + std::to_string(Time().frameCount) + ", " + name + ": unknown exception");
    }
}

size_t Engine::StepGameTime(std::optional<std::chrono::steady_clock::time_point> budgetEnd) {
    size_t woken = 0;
    Stage("updates", [] { FrameUpdates::Main().Run(); });
    // Only tasks the scheduler resumes go on early: elsewhere (a click's handler) a step that
    // ran on at once would change what the caller is still going through.
    if (budgetEnd) FrameBudget::Open(*budgetEnd);
    Stage("tasks", [&woken] { woken = Scheduler::Main().Tick(); });
    FrameBudget::Close();
    Stage("tweens", [] { Tweens::Tick(); });
    return woken;
}

void Engine::StepScript() {
    if (!_script || !_gameStarted || _scriptEnded) return;
    _script->Step();
    if (!_script->Finished()) return;
    _scriptEnded = true;
    if (const auto& failure = _script->Failure()) {
        log::Error("script '" + _options.script.string() + "' " + failure->ToString());
        Quit(2);
        return;
    }
    if (_script->QuitLine() || !_onScriptEnd || !_onScriptEnd()) Quit(0);
}

void Engine::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            Quit(0);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            EnterBackground();
            break;
        case SDL_APP_DIDENTERBACKGROUND:
            EnterBackground();
            _background = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            LeaveBackground();
            break;
        case SDL_WINDOWEVENT:
            // The window's pixels were lost or changed size: the next frame is drawn in full.
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
                Renderer::Main().Invalidate();
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
                OnWindowChanged();
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            Renderer::Main().Invalidate();
            break;
        case SDL_APP_LOWMEMORY:
            log::Warning("the system is low on memory");
            break;
        default:
            break;
    }
}

// The displays' usable areas decide (see WindowPlacement::Choose).
WindowRect Engine::ChooseWindow(bool& placed) const {
    std::vector<WindowRect> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) == 0) displays.push_back({{r.x, r.y}, {r.w, r.h}});
    }
    WindowPlacement::Choice choice =
        WindowPlacement::Choose(WindowPlacement::Remembered(PreferenceStore::Main()), displays,
                                {_options.screenWidth, _options.screenHeight}, _options.screenGiven);
    placed = choice.placed;
    return choice.window;
}

void Engine::OnWindowChanged() {
    Renderer& renderer = Renderer::Main();
    const bool changed = renderer.Refit();
    const ScreenFit& fit = renderer.Fit();
    if (renderer.Window()) {
        int dw = 0, dh = 0;
        SDL_GetRendererOutputSize(renderer.Sdl(), &dw, &dh);
        Input::SetWindowMapping(renderer.PixelsPerPoint(), {float(fit.origin.x), float(fit.origin.y)},
                                {float(dw), float(dh)});
    }
    if (!changed) return;
    const Int2 size = Platform::ScreenSize();
    log::Info("screen resized to " + std::to_string(size.x) + "x" + std::to_string(size.y));
    EventBus::Main().Raise(ScreenResizedEvent);
}

void Engine::RememberWindow() {
    SDL_Window* window = Renderer::Main().Window();
    if (!window || (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED))) return;
    WindowRect r;
    SDL_GetWindowPosition(window, &r.position.x, &r.position.y);
    SDL_GetWindowSize(window, &r.size.x, &r.size.y);
    WindowPlacement::Remember(PreferenceStore::Main(), r);
}

void Engine::EnterBackground() {
    if (_pauseRaised) return;
    _pauseRaised = true;
    log::Info("application paused (background)");
    EventBus::Main().Raise(AppPauseEvent);
    AudioDevice::Main().SetPaused(true);
}

void Engine::LeaveBackground() {
    if (!_pauseRaised && !_background) return;
    _background = false;
    _pauseRaised = false;
    _clock.Restart();
    log::Info("application resumed");
    AudioDevice::Main().SetPaused(false);
    EventBus::Main().Raise(AppResumeEvent);
}

void Engine::Quit(int status) {
    if (_quit) return;
    _quit = true;
    _status = status;
}

std::optional<std::string> Engine::SaveScreenshot(const std::filesystem::path& file) {
    if (!Renderer::Main().SavePng(file)) return "cannot write the screenshot " + file.string();
    return std::nullopt;
}

int Engine::Finish(int status) {
    CheckSettings();
    if (!_options.screenshot.empty()) {
        if (auto error = SaveScreenshot(_options.screenshot)) {
            log::Error(*error);
            status = 2;
        }
    }
    if (!_options.dump.empty()) {
        if (auto error = Dump::WriteFile(_options.dump)) {
            log::Error("cannot write the dump: " + *error);
            status = 2;
        }
    }
    return status;
}

void Engine::Shutdown() {
    if (!_initialised) return;
    _initialised = false;
    _script.reset();
    _scriptHost.reset();
    EventBus::Main().Remove("GameStart", EventBus::DefaultGroup, this, "Engine.GameStart");
    // Suspended tasks go first, while everything their frames point at still exists.
    DestroyDetachedTasks();
    Scheduler::Main().Clear();
    Tweens::Clear();
    SceneManager::Reset();
    // Destruction may have started more work (the registry's close); it never gets to run.
    DestroyDetachedTasks();
    Scheduler::Main().Clear();
    Tweens::Clear();
    FrameUpdates::Main().Clear();
    Dump::RemoveSection("frame");
    Dump::RemoveSection("time_ms");
    AudioDevice::Main().Release();
    LoopWake::UseSdlEvent(0);
    RememberWindow();
    Renderer::Main().Shutdown();
    // A silent audio device left open keeps SDL's audio part, and so SDL, running.
    if (AudioDevice::Main().IsOpen())
        SDL_QuitSubSystem(SDL_WasInit(SDL_INIT_EVERYTHING) & ~SDL_INIT_AUDIO);
    else
        SDL_Quit();
    if (g_current == this) g_current = nullptr;
}

}  // namespace eng
