/*
 * Drives one text field through simulated frames of SDL events and injected presses, and checks
 * its text, focus, placeholder and caret. CleanText is checked alone, from a table; the other
 * tests share a fixture that builds a canvas with one field and its two children. A test taps the
 * field to focus it, hands typed text or keys to Frame, then reads the input, the Text that shows
 * it or the EventSystem. Input, focus, scene and screen size outlive a test, so the fixture resets
 * or restores them.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/Platform.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/runner/LoopWake.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"

using namespace eng;

namespace {

TEST(CleanTextTest, KeepsValidPrintableCharactersUpToTheLimit) {
    struct Case { std::string in; int limit; std::string out; };
    // A limit of 0 means no limit, so the first row keeps all its 16 characters. Some literals are
    // split in two because a hex escape takes every hex digit after it: unsplit, \xff followed by
    // b would be read as one escape.
    const Case cases[] = {
        {"user@example.com", 0, "user@example.com"},
        {"abcdef", 3, "abc"},
        {"\xc3\xa9t\xc3\xa9", 2, "\xc3\xa9t"},          // the limit counts characters, not bytes
        {"a\tb\nc\x7f" "d\x01", 0, "abcd"},              // control characters go
        {"a\xff" "b\xc3", 0, "ab"},                      // stray and cut-off bytes go
        {"\xc0\xaf", 0, ""},                             // an overlong slash
        {"\xed\xa0\x80x", 0, "x"},                       // a surrogate
        {"\xf0\x9f\x98\x80", 1, "\xf0\x9f\x98\x80"},     // four bytes, one character
        {"", 5, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CleanText(c.in, c.limit), c.out) << c.in;
}

class TextInputTest : public ::testing::Test {
protected:
    Int2 saved = Platform::ScreenSize();
    TextInput* input = nullptr;
    Text* shown = nullptr;
    Image* placeholder = nullptr;

    void SetUp() override {
        Platform::SetScreenSize({1080, 1920});
        Input::Reset();
        EventSystem::Reset();
        GameObject& canvas = GameObject::Create("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& field = GameObject::Create("Email", &canvas);
        field.AddComponent<RectTransform>().SetSizeDelta({600, 100});
        field.AddComponent<Image>();
        // Children first, as a prefab would have them when the input wakes.
        GameObject& text = GameObject::Create("Text", &field);
        shown = &text.AddComponent<Text>();
        GameObject& hint = GameObject::Create("Placeholder", &field);
        placeholder = &hint.AddComponent<Image>();
        // The field carries an Image of its own, so the placeholder has to be found as the child's
        // Image, not the one on the field.
        input = &field.AddComponent<TextInput>();
        input->SetCharacterLimit(8);
        UiSystem::Update();
    }
    void TearDown() override {
        // The EventSystem may still hold the field as its focus, so it is reset while the scene's
        // objects still exist.
        EventSystem::Reset();
        Input::Reset();
        SceneManager::Reset();
        Platform::SetScreenSize(saved);
    }
    static void Frame(std::vector<SDL_Event> events = {}) {
        Input::BeginFrame(events);
        EventSystem::Process();
        UiSystem::Update();
    }
    static void Tap(float x, float y) {
        // Press and release both go in before the one Frame, so a whole tap is handled within it.
        Input::InjectDown(x, y);
        Input::InjectUp();
        Frame();
    }
    static SDL_Event Typed(const char* s) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, s, sizeof e.text.text);
        return e;
    }
    static SDL_Event Key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        return e;
    }
};

TEST_F(TextInputTest, FindsItsPartsAndShowsThePlaceholderOnlyWhileEmpty) {
    EXPECT_EQ(input->TextComponent(), shown);
    EXPECT_EQ(input->Placeholder(), placeholder);
    EXPECT_TRUE(placeholder->Enabled());
    input->SetText("a@b.c");
    EXPECT_EQ(shown->GetText(), "a@b.c");
    EXPECT_FALSE(placeholder->Enabled());
    input->SetText("");
    EXPECT_TRUE(placeholder->Enabled());
}

TEST_F(TextInputTest, TypingEditsOnlyWhileFocusedAndStopsAtTheLimit) {
    Frame({Typed("lost")});
    EXPECT_EQ(input->Text(), "");
    Tap(540, 960);  // the field is centred on the screen
    EXPECT_TRUE(input->Focused());
    EXPECT_EQ(EventSystem::Focused(), input);
    // Events of one frame apply in order: the backspace takes the o of the first word, "o w"
    // brings the text to 7 characters, and only the o of "orld!" still fits.
    Frame({Typed("h\xc3\xa9llo"), Key(SDLK_BACKSPACE), Typed("o w"), Typed("orld!")});
    EXPECT_EQ(input->Text(), "h\xc3\xa9llo wo");  // 8 characters
    Frame({Key(SDLK_BACKSPACE), Key(SDLK_BACKSPACE), Key(SDLK_BACKSPACE), Key(SDLK_BACKSPACE),
           Key(SDLK_BACKSPACE), Key(SDLK_BACKSPACE), Key(SDLK_BACKSPACE)});
    EXPECT_EQ(input->Text(), "h");  // the two-byte character went as one
    Frame({Key(SDLK_RETURN)});
    EXPECT_FALSE(input->Focused());
    EXPECT_FALSE(shown->CaretVisible());
}

TEST_F(TextInputTest, APressElsewhereEndsEditing) {
    Tap(540, 960);
    ASSERT_TRUE(input->Focused());
    EXPECT_TRUE(shown->CaretVisible());
    Tap(10, 10);
    EXPECT_FALSE(input->Focused());
    EXPECT_EQ(EventSystem::Focused(), nullptr);
    // Hiding a focused field ends editing too.
    Tap(540, 960);
    // No Frame runs before the check: the focus has to be gone once SetActive returns.
    input->gameObject().SetActive(false);
    EXPECT_EQ(EventSystem::Focused(), nullptr);
}

TEST_F(TextInputTest, TheCaretTellsASleepingLoopWhenItNextTurns) {
    // A loop that sleeps while nothing moves wakes when told; woken each time at the moment the
    // caret is due to turn, it sees the caret turn at every wake, half a blink apart.
    Tap(540, 960);
    ASSERT_TRUE(shown->CaretVisible());
    const double focusedAt = Time().unscaledTime;
    bool lit = true;
    for (int turn = 1; turn <= 6; ++turn) {
        SCOPED_TRACE(turn);
        // The due time counts seconds from now, as it is passed to Advance. Six wakes that are
        // each 1e-4 s late add up to 6e-4 at most, within the 1e-3 allowed below.
        const std::optional<double> due = LoopWake::TakeDue();
        ASSERT_TRUE(due) << "a blinking caret said nothing";
        // The loop's sleep rounds up to whole milliseconds.
        Time().Advance(*due + 1e-4);
        Frame();
        EXPECT_NEAR(Time().unscaledTime - focusedAt, turn * 0.53, 1e-3);
        EXPECT_NE(shown->CaretVisible(), lit) << "woken before or after the turn";
        lit = shown->CaretVisible();
    }
    Time().Advance(0.01);
    Tap(10, 10);
    EXPECT_FALSE(LoopWake::TakeDue()) << "an unfocused field has nothing due";
}

TEST_F(TextInputTest, SetTextIsCleanedAndLimitedAsIfTyped) {
    // The newline goes before the limit counts: cutting first would leave 1234567, one short.
    input->SetText("12345\n6789");
    EXPECT_EQ(input->Text(), "12345678");
    // Lowering the limit cuts the text already there, without another SetText.
    input->SetCharacterLimit(3);
    EXPECT_EQ(input->Text(), "123");
}

}  // namespace
