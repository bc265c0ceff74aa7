/*
 * Passes game events to callbacks the page may define, and hands the page a text dump on request.
 * Callbacks are looked up at every call, so the page can add or replace one at any time.
 */
#include "engine/web/PageBridge.h"

#include <emscripten.h>

#include <string>

#include "engine/runner/Dump.h"

namespace {

EM_JS(void, CallState, (const char* name), {
    var callback = globalThis['linkfallOnState'];
    if (typeof callback == 'function') callback(UTF8ToString(name));
});

EM_JS(void, CallFirstFrame, (), {
    var callback = globalThis['linkfallOnFirstFrame'];
    if (typeof callback == 'function') callback();
});

EM_JS(void, CallShown, (const char* what), {
    var callback = globalThis['linkfallOnShown'];
    if (typeof callback == 'function') callback(UTF8ToString(what));
});

}  // namespace

namespace eng::web::PageBridge {

void State(const char* name) { CallState(name); }

void FirstFrame() { CallFirstFrame(); }

void Shown(const std::string& what) { CallShown(what.c_str()); }

}  // namespace eng::web::PageBridge

extern "C" EMSCRIPTEN_KEEPALIVE const char* linkfall_dump() {
    // Static because the page reads the text through the returned pointer after this function has
    // ended.
    static std::string text;
    text = eng::Dump::Text();
    return text.c_str();
}
