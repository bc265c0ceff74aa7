#include "engine/web/DataFolderSync.h"

#include <emscripten.h>

#include <string>

#include "engine/core/Log.h"

namespace {

bool g_written = false;

// One copy at a time (two overlapping copies could store an older file last); a request during a
// copy runs one more copy when it ends. The page hears when copying starts and when the last copy
// has ended, with that copy's error (see web/BRIDGE.md, linkfallOnStorage).
EM_JS(void, StartCopy, (), {
    var state = Module['linkfallCopy'] || (Module['linkfallCopy'] = {running : false, again : false});
    function tell(what, error) {
        var callback = globalThis['linkfallOnStorage'];
        if (typeof callback == 'function') callback(what, error);
    }
    if (state.running) {
        state.again = true;
        return;
    }
    state.running = true;
    tell('copying', '');
    function done(error) {
        var text = error ? String(error && error.message || error) : "";
        ccall('linkfall_storage_copied', null, ['string'], [text]);
        if (state.again) {
            state.again = false;
            Module['linkfallStorage'].copy(done);
            return;
        }
        state.running = false;
        tell(text ? 'failed' : 'stored', text);
    }
    try {
        Module['linkfallStorage'].copy(done);
    } catch (e) {
        state.running = false;
        ccall('linkfall_storage_copied', null, ['string'], [String(e)]);
        tell('failed', String(e));
    }
});

}  // namespace

// A storage that refuses one copy usually refuses them all (a full quota, a private window): said
// once when copies start failing and once when they work again.
extern "C" EMSCRIPTEN_KEEPALIVE void linkfall_storage_copied(const char* error) {
    static bool failing = false;
    if (*error && !failing)
        eng::log::Warning(std::string("the browser storage does not take the saved data: ") + error +
                          "; the game plays on, and what it stored before stays");
    else if (!*error && failing)
        eng::log::Info("the browser storage takes the saved data again");
    failing = *error != 0;
}

namespace eng::web {

void DataFolderSync::NoteWrite() { g_written = true; }

void DataFolderSync::EndOfFrame() {
    if (!g_written) return;
    FlushNow();
}

void DataFolderSync::FlushNow() {
    g_written = false;
    StartCopy();
}

}  // namespace eng::web
