#pragma once
#include <span>
#include <string_view>

#include "engine/core/Math.h"

union SDL_Event;

namespace eng {

// The primary pointer (left mouse button or the first finger) and typed text, as seen in this
// frame. Positions are pixels with the origin at the top left. A press and a release in the same
// frame report PointerDown, PointerHeld and PointerUp all at once.
class Input {
public:
    // The main loop's input step: events injected since the last frame first (in order), then
    // this frame's SDL events. Other event kinds are ignored.
    static void BeginFrame(std::span<const SDL_Event> events);

    static bool PointerDown();
    static bool PointerHeld();
    static bool PointerUp();
    static Vec2 PointerPosition();
    static Int2 ScreenSize();

    // Whether the latest press landed on UI that takes presses (set by the EventSystem in the
    // press's frame and kept until the next press), so game input can leave it alone.
    static bool PressTakenByUI();
    static void SetPressTakenByUI(bool taken);

    // Where the game's screen sits in its window (the runner sets it from the renderer): a mouse
    // event's window point p is the screen pixel p * pixelsPerPoint - origin, and a finger's place,
    // given over the whole window, scales by the window's drawable size. Until set, or with a
    // drawable of 0 x 0, window and screen are one.
    static void SetWindowMapping(float pixelsPerPoint, Vec2 origin, Vec2 drawable);

    // For scripts and tests: pointer events that take effect at the next BeginFrame (in screen
    // pixels).
    static void InjectDown(float x, float y);
    static void InjectMove(float x, float y);
    static void InjectUp();

    // Editing typed this frame, in order: UTF-8 text, with '\b' for a backspace and '\n' for
    // the return key.
    static std::string_view Typed();

    static void Reset();
};

}  // namespace eng
