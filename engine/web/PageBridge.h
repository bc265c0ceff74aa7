#pragma once

#include <string>

// What the game tells the page it runs in (see web/BRIDGE.md). The page answers through the
// optional functions it puts on globalThis; a page without them is fine.
namespace eng::web::PageBridge {

// globalThis.linkfallOnState(name): "started" at the first "GameStart", "ended" when a script, an
// autoplay run or the frame limit is over.
void State(const char* name);
// globalThis.linkfallOnFirstFrame(): the first frame has been drawn.
void FirstFrame();
// globalThis.linkfallOnShown(what): the frame that shows `what` ("board") has been presented.
void Shown(const std::string& what);

}  // namespace eng::web::PageBridge

// Exported to the page: the same JSON text as --dump writes, valid until the next call.
extern "C" const char* linkfall_dump();
