#pragma once
#include <string>

namespace game {

// The runner dump's view of the screens: "screens" (which screen roots are active), "texts" and
// "buttons" of the active screens, keyed "SCREEN/NAME" as scripts address them, "levelbar", and
// "layout" (the screen positions of the board's cells and of the shown buttons).
class ScreenDump {
public:
    // Adds the sections; again is harmless.
    static void Install();
    // A screen root to report under its name; each name once, in the order tracked.
    static void Track(std::string name);
};

}  // namespace game
