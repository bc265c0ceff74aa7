/*
 * Holds an editable UTF-8 string and keeps a Text, its caret and a placeholder in step with it.
 * Setters and typing clean the string and end in Show, which hands the result to the graphics.
 * Focus belongs to the EventSystem: a click, a return or disabling the field asks it for a change,
 * and SetFocused carries that out here, with SDL text input. Tick only blinks the caret.
 */
#include "engine/ui/TextInput.h"

#include <SDL.h>

#include <cmath>

#include "engine/scene/PrefabReader.h"
#include "engine/core/Time.h"
#include "engine/runner/LoopWake.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {
// The caret blinks at about two times a second, lit for the first half of each turn.
constexpr double kBlinkSeconds = 1.06;

// Length in bytes of the UTF-8 sequence starting at s[i], or 0 when it is not valid.
size_t SequenceLength(std::string_view s, size_t i) {
    // The lead byte gives the length and the top bits, and each following byte adds six more. C3
    // A9 starts with 3 and becomes 3 * 64 + 41 = 233.
    const auto b = uint8_t(s[i]);
    size_t n;
    uint32_t cp;
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) { n = 2; cp = b & 0x1F; }
    else if ((b & 0xF0) == 0xE0) { n = 3; cp = b & 0x0F; }
    else if ((b & 0xF8) == 0xF0) { n = 4; cp = b & 0x07; }
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto c = uint8_t(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not text.
    static constexpr uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    // For example, C0 AF decodes to 0x2F, below the 0x80 that a two-byte form must reach, so it is
    // refused.
    if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}
}  // namespace

// The limit counts code points, not bytes, and dropped characters do not use it up.
std::string CleanText(std::string_view text, int limit) {
    std::string out;
    out.reserve(text.size());
    int count = 0;
    for (size_t i = 0; i < text.size() && (limit <= 0 || count < limit);) {
        const size_t n = SequenceLength(text, i);
        // Only the one bad byte is skipped, so valid text after a broken sequence is kept.
        if (n == 0) {
            ++i;
            continue;
        }
        const auto b = uint8_t(text[i]);
        if (n > 1 || (b >= 0x20 && b != 0x7F)) {
            out.append(text.substr(i, n));
            ++count;
        }
        i += n;
    }
    return out;
}

void TextInput::SetText(std::string_view text) {
    _text = CleanText(text, _limit);
    Show();
}

void TextInput::SetCharacterLimit(int limit) {
    _limit = limit < 0 ? 0 : limit;
    _text = CleanText(_text, _limit);
    Show();
}

void TextInput::SetTextComponent(eng::Text* text) {
    _textComponent = text;
    Show();
}

void TextInput::SetPlaceholder(Graphic* g) {
    _placeholder = g;
    Show();
}

// Works through the string in order, so a backspace also removes what was typed just before it:
// "ab\bc" on an empty field leaves "ac".
void TextInput::Edit(std::string_view typed) {
    for (size_t i = 0; i < typed.size();) {
        const char c = typed[i];
        if (c == '\b') {
            if (!_text.empty()) {
                // Steps back over continuation bytes to the lead byte, so a multi-byte character
                // is erased whole and the text stays valid UTF-8.
                size_t cut = _text.size() - 1;
                while (cut > 0 && (uint8_t(_text[cut]) & 0xC0) == 0x80) --cut;
                _text.erase(cut);
            }
            ++i;
        } else if (c == '\n') {
            ++i;
            // The check keeps a field that is not focused from ending another field's editing.
            if (EventSystem::Focused() == this) EventSystem::Focus(nullptr);
        } else {
            size_t end = i;
            while (end < typed.size() && typed[end] != '\b' && typed[end] != '\n') ++end;
            _text += typed.substr(i, end - i);
            // Cleaning the joined text applies the limit to the total: with limit 5, "abcd" plus
            // "xyz" becomes "abcdx".
            _text = CleanText(_text, _limit);
            i = end;
        }
    }
    _focusTime = Time().unscaledTime;  // the caret stays lit while typing
    Show();
}

void TextInput::SetFocused(bool focused) {
    // A repeated call changes nothing, so the blink is not restarted and SDL is not started or
    // stopped twice.
    if (_focused == focused) return;
    _focused = focused;
    _focusTime = Time().unscaledTime;
    // Without SDL video, only the field's own state changes.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (focused) {
            if (auto* t = _textComponent.get()) {
                // SDL gets the text's place on screen so that an input method can put its window
                // near it.
                const RectTransform::Box box = t->Rect().ScreenRect();
                SDL_Rect r{int(box.min.x), int(box.min.y), int(box.max.x - box.min.x), int(box.max.y - box.min.y)};
                SDL_SetTextInputRect(&r);
            }
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    }
    Show();
}

void TextInput::OnPointerClick() { EventSystem::Focus(this); }

void TextInput::Awake() {
    Selectable::Awake();
    if (!_textComponent)
        if (GameObject* c = gameObject().FindChild("Text")) _textComponent = c->GetComponent<eng::Text>();
    if (!_placeholder)
        if (GameObject* c = gameObject().FindChild("Placeholder")) _placeholder = c->GetComponent<Graphic>();
    Show();
}

void TextInput::OnDisable() {
    // Gives up the focus, or typing would still be aimed at a disabled field.
    if (EventSystem::Focused() == this) EventSystem::Focus(nullptr);
}

void TextInput::Tick() {
    if (auto* t = _textComponent.get()) {
        // Example: 1.7 seconds after focusing, the phase is 0.64, past the half turn of 0.53, so
        // the caret is dark and the next wake is due in 0.42 seconds.
        const double phase = std::fmod(Time().unscaledTime - _focusTime, kBlinkSeconds);
        t->SetCaretVisible(_focused && phase < kBlinkSeconds / 2);
        // A loop that sleeps while nothing moves still wakes for the caret's next turn.
        if (_focused) LoopWake::DueIn((phase < kBlinkSeconds / 2 ? kBlinkSeconds / 2 : kBlinkSeconds) - phase);
    }
}

void TextInput::Show() {
    if (auto* t = _textComponent.get()) {
        t->SetText(_text);
        // Show only puts the caret out, at once when focus is lost; lighting it is left to Tick.
        if (!_focused) t->SetCaretVisible(false);
    }
    if (auto* p = _placeholder.get()) p->SetEnabled(_text.empty());
}

void TextInput::Deserialize(const PrefabReader& r) {
    DeserializeSelectable(r);
    // The limit is read before the text, which is cut to it below. The graphics are first updated
    // by the Show in Awake.
    _limit = std::max(0, r.Int("characterLimit", _limit));
    r.Read(*this, Field{"textComponent", &TextInput::_textComponent}, Field{"placeholder", &TextInput::_placeholder});
    _text = CleanText(r.String("text", _text), _limit);
}

}  // namespace eng
