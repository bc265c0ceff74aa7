/*
 * Feeds hand-built SDL mouse, finger and text events to the engine's input one frame at a time and
 * checks the pointer flags, position and typed text that result. A batch goes through Frame into
 * Input::BeginFrame, and the state read afterwards belongs to that frame. Injected events take
 * another way in: they wait until the next Frame. Input and screen size are shared by the whole
 * process, so the fixture resets them around each test.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Platform.h"
#include "engine/input/Input.h"

using namespace eng;

namespace {

// SDL_Event is a union, so only the member that matches the type is filled; any type but motion is
// taken as the left button.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1, not as pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

class InputTest : public ::testing::Test {
protected:
    // Read while the fixture is constructed, before SetUp changes the size, so that TearDown can
    // put it back.
    Int2 saved = Platform::ScreenSize();
    void SetUp() override {
        Input::Reset();
        Platform::SetScreenSize({540, 960});
    }
    void TearDown() override {
        Input::Reset();
        Platform::SetScreenSize(saved);
    }
    static void Frame(std::vector<SDL_Event> events = {}) { Input::BeginFrame(events); }
    static std::vector<bool> Flags() { return {Input::PointerDown(), Input::PointerHeld(), Input::PointerUp()}; }
};

TEST_F(InputTest, APressIsDownThenHeldThenUp) {
    using F = std::vector<bool>;
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 10, 20)});
    EXPECT_EQ(Flags(), (F{true, true, false}));
    EXPECT_EQ(Input::PointerPosition(), (Vec2{10, 20}));
    Frame({Mouse(SDL_MOUSEMOTION, 30, 40)});
    EXPECT_EQ(Flags(), (F{false, true, false}));
    EXPECT_EQ(Input::PointerPosition(), (Vec2{30, 40}));
    Frame({Mouse(SDL_MOUSEBUTTONUP, 31, 41)});
    EXPECT_EQ(Flags(), (F{false, false, true}));
    Frame();
    EXPECT_EQ(Flags(), (F{false, false, false}));
    // Down and up in one frame report all three.
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 5, 5), Mouse(SDL_MOUSEBUTTONUP, 5, 5)});
    // Held is true as well, although the button is already up again at the end of the batch.
    EXPECT_EQ(Flags(), (F{true, true, true}));
}

TEST_F(InputTest, TheFirstFingerIsThePointerAndTouchMiceAreNotCountedTwice) {
    // The mouse press at (1, 1) carries SDL's id for mice made up from touches and must be
    // ignored. The pointer stays with finger 7: 0.5 * 540 = 270 and 0.25 * 960 = 240.
    Frame({Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID),
           Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f)});
    EXPECT_TRUE(Input::PointerDown());
    EXPECT_EQ(Input::PointerPosition(), (Vec2{270, 240}));
    Frame({Finger(SDL_FINGERUP, 8, 0.9f, 0.9f), Finger(SDL_FINGERMOTION, 7, 0.1f, 0.5f)});
    EXPECT_FALSE(Input::PointerUp());  // the second finger is not the pointer
    EXPECT_EQ(Input::PointerPosition(), (Vec2{54, 480}));
    Frame({Finger(SDL_FINGERUP, 7, 0.1f, 0.5f)});
    EXPECT_TRUE(Input::PointerUp());
}

TEST_F(InputTest, InjectedEventsTakeEffectAtTheNextFrameInOrder) {
    Input::InjectDown(100, 200);
    EXPECT_FALSE(Input::PointerDown());
    Frame();
    EXPECT_TRUE(Input::PointerDown());
    // The release carries no position, so the pointer must still be where this move left it.
    Input::InjectMove(110, 210);
    Input::InjectUp();
    Frame();
    EXPECT_TRUE(Input::PointerUp());
    EXPECT_EQ(Input::PointerPosition(), (Vec2{110, 210}));
    Input::InjectUp();  // a release with nothing pressed is nothing
    Frame();
    EXPECT_FALSE(Input::PointerUp());
}

TEST_F(InputTest, TypingKeepsTextBackspacesAndReturnsInOrder) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "ab", sizeof text.text.text);
    SDL_Event back{};
    back.type = SDL_KEYDOWN;
    back.key.keysym.sym = SDLK_BACKSPACE;
    // The copy keeps the key-down type. Backspace arrives as \b and Return as \n, without editing
    // the text before them.
    SDL_Event enter = back;
    enter.key.keysym.sym = SDLK_RETURN;
    Frame({text, back, text, enter});
    EXPECT_EQ(Input::Typed(), "ab\bab\n");
    Frame();
    EXPECT_EQ(Input::Typed(), "");
}

}  // namespace
