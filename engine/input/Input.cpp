/*
 * Gathers mouse, touch and scripted events into one pointer and one text buffer per frame.
 * BeginFrame clears what belongs to the last frame, replays the injected events and passes the SDL
 * events to Handle; the getters then report the result until the next BeginFrame. Everything lives
 * in one static State without a lock, so calls must not overlap across threads.
 */
#include "engine/input/Input.h"

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/core/Platform.h"

namespace eng {

namespace {
enum class Kind { Down, Move, Up };
struct Injected {
    Kind kind;
    Vec2 at;
};
// `pressed` lasts across frames, while `down` and `up` mark changes within the current one.
// `finger` means something only while `fingerActive` is set.
struct State {
    bool pressed = false;
    bool down = false, up = false;
    Vec2 position{};
    bool takenByUI = false;
    bool fingerActive = false;
    SDL_FingerID finger = 0;
    float pixelsPerPoint = 1;
    Vec2 origin{};
    Vec2 drawable{};
    std::vector<Injected> injected;
    std::string typed;
    State() {
        injected.reserve(64);
        typed.reserve(256);
    }
};
State& S() {
    static State s;
    return s;
}

constexpr size_t MaxTypedPerFrame = 1024;

// A second press while one is held, such as a finger landing with the mouse button down, moves the
// pointer but reports no new PointerDown.
void Press(State& s, Vec2 at) {
    s.position = at;
    if (s.pressed) return;
    s.pressed = true;
    s.down = true;
}

// A release without a known press, for example after Reset, reports nothing.
void Release(State& s) {
    if (!s.pressed) return;
    s.pressed = false;
    s.up = true;
}

// SDL gives finger places as fractions of the window. With a drawable 1000 wide and an origin of
// 100, 0.5 becomes pixel 400.
Vec2 FingerPixel(const State& s, const SDL_TouchFingerEvent& f) {
    if (s.drawable.x <= 0 || s.drawable.y <= 0) {
        const Int2 screen = Platform::ScreenSize();
        return {f.x * screen.x, f.y * screen.y};
    }
    return {f.x * s.drawable.x - s.origin.x, f.y * s.drawable.y - s.origin.y};
}

Vec2 MousePixel(const State& s, int x, int y) {
    return {float(x) * s.pixelsPerPoint - s.origin.x, float(y) * s.pixelsPerPoint - s.origin.y};
}

void Handle(State& s, const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a touch as a mouse event under this id; taking both would handle
            // one finger twice.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Press(s, MousePixel(s, e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                s.position = MousePixel(s, e.button.x, e.button.y);
                Release(s);
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) s.position = MousePixel(s, e.motion.x, e.motion.y);
            break;
        case SDL_FINGERDOWN:
            // The first finger owns the pointer until it lifts; the id checks below keep other
            // fingers from moving or releasing it.
            if (!s.fingerActive) {
                s.fingerActive = true;
                s.finger = e.tfinger.fingerId;
                Press(s, FingerPixel(s, e.tfinger));
            }
            break;
        case SDL_FINGERMOTION:
            if (s.fingerActive && e.tfinger.fingerId == s.finger) s.position = FingerPixel(s, e.tfinger);
            break;
        case SDL_FINGERUP:
            if (s.fingerActive && e.tfinger.fingerId == s.finger) {
                s.fingerActive = false;
                s.position = FingerPixel(s, e.tfinger);
                Release(s);
            }
            break;
        case SDL_TEXTINPUT:
            // The limit is tested before appending, so an event is taken whole or not at all and
            // no UTF-8 character is split: at 1023 bytes, 3 more still go in.
            if (s.typed.size() < MaxTypedPerFrame) s.typed.append(e.text.text);
            break;
        case SDL_KEYDOWN:
            if (s.typed.size() >= MaxTypedPerFrame) break;
            // These keys arrive as key events, not as text input, so they are merged into the same
            // buffer to keep the typing order.
            if (e.key.keysym.sym == SDLK_BACKSPACE)
                s.typed.push_back('\b');
            else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                s.typed.push_back('\n');
            break;
        default: break;
    }
}
}  // namespace

void Input::BeginFrame(std::span<const SDL_Event> events) {
    State& s = S();
    // Only the changes are cleared; `pressed` stays, so a button held over several frames still
    // reads as held.
    s.down = s.up = false;
    s.typed.clear();
    for (const Injected& i : s.injected) {
        switch (i.kind) {
            case Kind::Down: Press(s, i.at); break;
            case Kind::Move: s.position = i.at; break;
            case Kind::Up: Release(s); break;
        }
    }
    s.injected.clear();
    for (const SDL_Event& e : events) Handle(s, e);
}

void Input::SetWindowMapping(float pixelsPerPoint, Vec2 origin, Vec2 drawable) {
    State& s = S();
    // A scale of zero or less would collapse or mirror mouse positions, so it falls back to 1.
    s.pixelsPerPoint = pixelsPerPoint > 0 ? pixelsPerPoint : 1;
    s.origin = origin;
    s.drawable = drawable;
}

bool Input::PointerDown() { return S().down; }
// After a press and release in one frame `pressed` is already false; the second test still reports
// the tap as held for that frame.
bool Input::PointerHeld() { return S().pressed || (S().down && S().up); }
bool Input::PointerUp() { return S().up; }
Vec2 Input::PointerPosition() { return S().position; }
Int2 Input::ScreenSize() { return Platform::ScreenSize(); }
bool Input::PressTakenByUI() { return S().takenByUI; }
void Input::SetPressTakenByUI(bool taken) { S().takenByUI = taken; }
void Input::InjectDown(float x, float y) { S().injected.push_back({Kind::Down, {x, y}}); }
void Input::InjectMove(float x, float y) { S().injected.push_back({Kind::Move, {x, y}}); }
// The empty position is not used: an injected release happens wherever the pointer last was.
void Input::InjectUp() { S().injected.push_back({Kind::Up, {}}); }
// The view points into the shared buffer, so copy the text if it must outlast the next BeginFrame
// or Reset.
std::string_view Input::Typed() { return S().typed; }

// Drops injected events not yet played and restores the default window mapping, so
// SetWindowMapping must be called again if the screen is offset or scaled.
void Input::Reset() {
    State& s = S();
    s.pressed = s.down = s.up = s.takenByUI = s.fingerActive = false;
    s.position = {};
    s.pixelsPerPoint = 1;
    s.origin = s.drawable = {};
    s.injected.clear();
    s.typed.clear();
}

}  // namespace eng
