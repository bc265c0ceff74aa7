#pragma once
#include "engine/core/Math.h"

namespace eng {

class Graphic;
class Selectable;
class TextInput;

// UI hit-testing and clicks, run by the main loop right after Input::BeginFrame.
//
// A press goes to the topmost graphic under the pointer that takes presses (RaycastTarget, on an
// active object, no canvas group above that lets presses through): canvases in drawing order
// (overlays over camera canvases; then camera depth, sorting layer, sorting order), and within a
// canvas later hierarchy order on top. Such a press is marked Input::PressTakenByUI(). It is
// handed to the nearest enabled Selectable from that graphic upwards; when the release comes over
// a graphic with the same handler and the handler can be clicked then, it gets the click.
// Presses on a non-interactable button are taken (they do not reach what lies below) but click
// nothing.
class EventSystem {
public:
    static void Process();

    static Graphic* Raycast(Vec2 pixel);
    static Selectable* HandlerOf(Graphic& graphic);

    static TextInput* Focused();
    static void Focus(TextInput* input);

    static void Reset();
};

// The main loop's UI step, after the tweens: lays out every canvas and updates the controls'
// tints and carets.
namespace UiSystem {
void Update();
}

}  // namespace eng
