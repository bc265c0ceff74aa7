#include "engine/web/BrowserLoop.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <string>
#include <string_view>

#include "engine/app/EventBus.h"
#include "engine/core/Log.h"
#include "engine/runner/Engine.h"
#include "engine/runner/Options.h"
#include "engine/store/SqliteFile.h"
#include "engine/web/DataFolderSync.h"
#include "engine/web/PageBridge.h"

namespace eng::web {

namespace {

// With a fixed step the game clock does not follow the wall clock, so nothing is gained by one
// frame per animation frame: frames run back to back for this long, then the page gets its turn.
// Only the first of them is drawn; the page shows one picture per animation frame anyway.
constexpr double FixedStepBurstMs = 12;

struct Browser {
    std::unique_ptr<Engine> engine;
    bool firstFrameSeen = false;
    bool started = false;
    bool ended = false;
};

Browser& B() {
    static Browser browser;
    return browser;
}

void SendAppEvent(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    B().engine->HandleEvent(event);
}

// Hidden and shown arrive from the page's own listeners, between frames: the pause must happen
// now, since a hidden page gets no more animation frames and may be discarded.
EM_JS(void, WatchPage, (), {
    document.addEventListener('visibilitychange', function() {
        _linkfall_page_visible(document.visibilityState == 'visible' ? 1 : 0);
    });
    window.addEventListener('pagehide', function() { _linkfall_page_visible(0); });
    window.addEventListener('pageshow', function(event) {
        if (event.persisted && document.visibilityState == 'visible') _linkfall_page_visible(1);
    });
});

void End() {
    Browser& b = B();
    b.ended = true;
    emscripten_cancel_main_loop();
    int status = b.engine->Finish(b.engine->ExitStatus());
    DataFolderSync::FlushNow();
    log::Info("the run is over (status " + std::to_string(status) + "); the page stays");
    PageBridge::State("ended");
}

void Frame(void*) {
    Browser& b = B();
    if (b.ended || b.engine->InBackground()) return;
    Engine& engine = *b.engine;
    const bool fixedStep = engine.GetOptions().fixedDtMs > 0;
    const double started = emscripten_get_now();
    bool draw = true;
    do {
        engine.RunFrame(draw);
        draw = false;
        if (!b.firstFrameSeen && !engine.GetOptions().noRender) {
            b.firstFrameSeen = true;
            PageBridge::FirstFrame();
        }
        if (engine.QuitRequested()) {
            End();
            return;
        }
    } while (fixedStep && emscripten_get_now() - started < FixedStepBurstMs);
    DataFolderSync::EndOfFrame();
}

}  // namespace

void FitScreenToCanvas(int argc, const char* const* argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--screen" || arg.starts_with("--screen=")) return;
    }
    int width = 0, height = 0;
    if (emscripten_get_canvas_element_size("#canvas", &width, &height) != EMSCRIPTEN_RESULT_SUCCESS) return;
    if (width < 1 || height < 1) return;
    options.screenWidth = width;
    options.screenHeight = height;
}

void RunInBrowser(std::unique_ptr<Engine> engine) {
    Browser& b = B();
    b.engine = std::move(engine);
    SqliteFile::SetCommitObserver(&DataFolderSync::NoteWrite);
    b.engine->OnShown(&PageBridge::Shown);
    EventBus::Main().Register("GameStart", EventBus::DefaultGroup, &b, "web.GameStart", [](const std::any&) {
        if (B().started) return;
        B().started = true;
        PageBridge::State("started");
    });
    WatchPage();
    emscripten_set_main_loop_arg(&Frame, nullptr, 0, 0);
}

}  // namespace eng::web

extern "C" EMSCRIPTEN_KEEPALIVE void linkfall_page_visible(int visible) {
    using namespace eng::web;
    if (!B().engine || B().ended) return;
    if (visible) {
        if (B().engine->InBackground()) SendAppEvent(SDL_APP_DIDENTERFOREGROUND);
        return;
    }
    if (B().engine->InBackground()) return;
    SendAppEvent(SDL_APP_WILLENTERBACKGROUND);
    SendAppEvent(SDL_APP_DIDENTERBACKGROUND);
    DataFolderSync::FlushNow();
}
