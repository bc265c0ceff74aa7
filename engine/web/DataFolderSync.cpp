#include "engine/web/DataFolderSync.h"

#include <emscripten.h>

#include <string>

#include "engine/core/Log.h"

namespace {

bool g_written = false;

// One copy at a time (emscripten's syncfs does not order overlapping copies); a request during a
// copy runs one more copy when it ends.
EM_JS(void, StartCopy, (), {
    var state = Module['linkfallSync'] || (Module['linkfallSync'] = {running : false, again : false});
    if (state.running) {
        state.again = true;
        return;
    }
    state.running = true;
    function done(error) {
        ccall('linkfall_storage_copied', null, ['string'], [error ? String(error && error.message || error) : ""]);
        if (state.again) {
            state.again = false;
            FS.syncfs(false, done);
            return;
        }
        state.running = false;
    }
    try {
        FS.syncfs(false, done);
    } catch (e) {
        state.running = false;
        ccall('linkfall_storage_copied', null, ['string'], [String(e)]);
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
