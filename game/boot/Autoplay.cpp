#include "boot/Autoplay.h"

#include <cstdio>

#include <stdexcept>
#include <vector>

#include "boot/ChainFinder.h"
#include "controller/ITouch.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/runner/Engine.h"
#include "engine/runner/EngineScriptHost.h"
#include "engine/runner/Options.h"
#include "engine/runner/ScriptRunner.h"
#include "engine/scene/GameObject.h"
#include "engine/task/Scheduler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "handler/CommandController.h"
#include "handler/ICommand.h"
#include "progress/IGlobal.h"
#include "progress/ILevel.h"
#include "stage/IStage.h"
#include "stage/IStageMatrix.h"

namespace game {

namespace {
// A merge locks the board within a couple of frames of the release; a drag that has not locked
// it after this many frames was not taken (a pop-up over the board, say).
constexpr int TakeFrames = 30;
// Frames of waiting for the board to settle before autoplay gives up on it.
constexpr int SettleFrames = 6000;
constexpr int MaxRefusedDrags = 3;
// How long a pressed advert button may take to bring up its advert before "no thanks" is pressed.
constexpr int AdvertFrames = 120;

constexpr const char* CollectScreen = "PPCollectUI";
constexpr const char* AdvertScreen = "TestAd";

eng::ServiceRegistry* Registry() { return eng::ServiceRegistry::Main(); }

// Whether every queued command has run and nothing holds the board.
bool BoardIdle() {
    eng::ServiceRegistry* r = Registry();
    if (!r || !r->IsBuilt<ICommand>() || !r->IsBuilt<ITouch>()) return false;
    auto* command = dynamic_cast<CommandController*>(&r->Get<ICommand>());
    return command && command->Running() && command->QueuedCount() == 0 && !r->Get<ITouch>().IsLocked();
}

eng::GameObject* Shown(const char* screen, const char* name = nullptr) {
    eng::GameObject* object = eng::GameObject::Find(screen);
    if (!object || !object->ActiveInHierarchy()) return nullptr;
    if (name && eng::FindScreenObject(screen, name, object)) return nullptr;
    return object;
}

// Puts the pointer down at the centre of the object (the caller lifts it a frame later); false when
// the object is not shown.
bool PressOn(const char* screen, const char* name) {
    eng::GameObject* object = Shown(screen, name);
    auto* rect = object ? object->GetComponent<eng::RectTransform>() : nullptr;
    if (!rect) return false;
    const eng::Vec2 centre = rect->ScreenRect().Center();
    eng::Input::InjectDown(centre.x, centre.y);
    return true;
}

// The test advert counts down its reward before it may be closed with the reward.
bool AdvertCountingDown() {
    eng::GameObject* countdown = Shown(AdvertScreen, "Countdown");
    auto* text = countdown ? countdown->GetComponent<eng::Text>() : nullptr;
    return text && text->GetText().starts_with("Reward in");
}

// The score passes every integer's range in a long game; a cast would print garbage then.
std::string ScoreText(double score) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", score);
    return text;
}

bool BoardLocked() {
    eng::ServiceRegistry* r = Registry();
    return r && r->IsBuilt<ITouch>() && r->Get<ITouch>().IsLocked();
}
}  // namespace

Autoplay& Autoplay::Instance() {
    // The bus is made first so that it is destroyed last: the start handle may still be held then.
    (void)eng::EventBus::Main();
    static Autoplay autoplay;
    return autoplay;
}

void Autoplay::Install(eng::AppHooks& hooks) {
    hooks.options.push_back({"--autoplay", "N", "play N moves by themselves, then quit (after the script, if any)",
                             [](std::string_view value) { return Instance().SetMoves(value); }});
    hooks.preStart.push_back([](const eng::Options& options) -> std::optional<int> {
        Autoplay& autoplay = Instance();
        if (autoplay._requested > 0 && options.script.empty())
            autoplay._onGameStart = eng::EventBus::Main().Subscribe(events::GameStart::Event, &autoplay, &Autoplay::OnGameStart);
        return std::nullopt;
    });
    auto previous = std::move(hooks.onScriptEnd);
    hooks.onScriptEnd = [previous] {
        bool keep = previous && previous();
        if (Instance()._requested <= 0) return keep;
        Instance().Start();
        return true;
    };
}

std::optional<std::string> Autoplay::SetMoves(std::string_view value) {
    auto n = eng::ParseInteger(value, 1, 100000000);
    if (!n) return "--autoplay needs a whole number of moves from 1 to 100000000, got '" + std::string(value) + "'";
    _requested = int(*n);
    return std::nullopt;
}

void Autoplay::OnGameStart(const std::any&) {
    _onGameStart.Dispose();
    Start();
}

void Autoplay::Start() {
    if (_started || _requested <= 0) return;
    _started = true;
    _running = true;
    Play().Forget();
}

eng::Task<> Autoplay::WaitIdle() {
    for (int i = 0; i < SettleFrames; ++i) {
        if (BoardIdle()) co_return;
        co_await eng::NextFrame();
    }
    throw std::runtime_error("the board did not settle");
}

eng::Task<bool> Autoplay::Drag(std::vector<eng::Int2> chain) {
    const eng::CellToScreen& toScreen = eng::GetCellToScreen();
    if (!toScreen) throw std::runtime_error("the board has no camera yet");
    for (size_t i = 0; i < chain.size(); ++i) {
        auto pixel = toScreen(chain[i].x, chain[i].y);
        if (!pixel) throw std::runtime_error("a chain cell is not on the screen");
        if (i == 0)
            eng::Input::InjectDown(pixel->x, pixel->y);
        else
            eng::Input::InjectMove(pixel->x, pixel->y);
        co_await eng::NextFrame();
    }
    eng::Input::InjectUp();
    for (int i = 0; i < TakeFrames; ++i) {
        co_await eng::NextFrame();
        if (BoardLocked()) co_return true;
    }
    co_return false;
}

eng::Task<bool> Autoplay::UseFreeProp() {
    // Only these two can make a move out of a board without one; double and multiple cannot.
    auto& global = Registry()->Get<IGlobal>();
    if (global.PropShuffleNumCanUse()) {
        co_await Press("ShuffleBtn", events::U2GShuffleProp::Event);
        co_return true;
    }
    if (global.PropFilterNumCanUse()) {
        co_await Press("FilterBtn", events::U2GFilterProp::Event);
        co_return true;
    }
    co_return false;
}

eng::Task<> Autoplay::Press(std::string_view button, std::string_view request) {
    eng::GameObject* object = nullptr;
    auto* rect = eng::FindScreenObject("GameUI", std::string(button), object) ? nullptr
                                                                               : object->GetComponent<eng::RectTransform>();
    if (!rect) {
        // No game screen to press on: ask for the prop the way its button would.
        eng::EventBus::Main().Raise(request);
        co_return;
    }
    eng::Vec2 centre = rect->ScreenRect().Center();
    eng::Input::InjectDown(centre.x, centre.y);
    co_await eng::NextFrame();
    eng::Input::InjectUp();
    co_await eng::NextFrame();
}

eng::Task<> Autoplay::TakeRewards() {
    int sinceAdvertPress = -1;  // frames since the advert button was pressed; -1: not pressed
    for (int i = 0; i < SettleFrames; ++i) {
        if (Shown(AdvertScreen)) {
            sinceAdvertPress = -1;
            if (!AdvertCountingDown()) PressOn(AdvertScreen, "CloseBtn");
        } else if (!Shown(CollectScreen)) {
            co_return;
        } else if (sinceAdvertPress < 0) {
            // A screen closing after its press still shows for a few frames; one press is enough.
            if (PressOn(CollectScreen, "BtnFreeCollect") || PressOn(CollectScreen, "BtnAd")) sinceAdvertPress = 0;
        } else if (++sinceAdvertPress == AdvertFrames) {
            PressOn(CollectScreen, "BtnNoThanks");
        }
        co_await eng::NextFrame();
        eng::Input::InjectUp();
        co_await eng::NextFrame();
    }
    throw std::runtime_error("a reward pop-up did not close");
}

eng::Task<> Autoplay::Play() {
    ChainFinder finder;
    int refused = 0;
    try {
        while (_played < _requested) {
            co_await TakeRewards();
            co_await WaitIdle();
            auto* matrix = dynamic_cast<IStageMatrix*>(&Registry()->Get<IStage>());
            if (!matrix) throw std::runtime_error("the board service has no cells");
            std::vector<eng::Int2> chain = finder.Find(*matrix);
            if (chain.empty()) {
                if (!co_await UseFreeProp()) {
                    Finish("stopped early: no chain on the board and no free shuffle or filter");
                    co_return;
                }
                co_await eng::NextFrame();
                continue;
            }
            if (!co_await Drag(std::move(chain))) {
                if (++refused >= MaxRefusedDrags) {
                    Finish("stopped early: the board did not take the drags (is a screen over it?)");
                    co_return;
                }
                continue;
            }
            refused = 0;
            ++_played;
        }
        co_await WaitIdle();
        co_await TakeRewards();
        Finish("done");
    } catch (const std::exception& e) {
        Finish(std::string("stopped early: ") + e.what());
    }
}

void Autoplay::Finish(const std::string& why) {
    _running = false;
    std::string line = "autoplay: " + why + " after " + std::to_string(_played) + " of " +
                       std::to_string(_requested) + " moves";
    if (eng::ServiceRegistry* r = Registry(); r && r->IsBuilt<ILevel>()) {
        auto& level = r->Get<ILevel>();
        line += " (level " + std::to_string(level.Level()) + ", step " + std::to_string(level.LevelStep()) +
                ", score " + ScoreText(level.Score()) + ")";
    }
    eng::log::Info(line);
    if (eng::Engine* engine = eng::Engine::Current()) engine->Quit(0);
}

}  // namespace game
