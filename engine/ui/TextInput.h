#pragma once
#include <string>

#include "engine/scene/Ref.h"
#include "engine/ui/Selectable.h"

namespace eng {

class Text;

// A one-line text field. A click focuses it (SDL text input starts); typing edits it, backspace
// deletes the last character, return or a press elsewhere ends editing. It shows its text through
// a Text (the child "Text" unless set), with a blinking caret while focused, and its placeholder
// graphic (the child "Placeholder" unless set) while empty. Typed or set text is kept to
// CharacterLimit characters (0 = no limit) and loses control characters and invalid UTF-8.
class TextInput : public Selectable {
public:
    const std::string& Text() const { return _text; }
    // As if typed: cleaned and cut to the limit.
    void SetText(std::string_view text);
    int CharacterLimit() const { return _limit; }
    void SetCharacterLimit(int limit);
    eng::Text* TextComponent() const { return _textComponent.get(); }
    void SetTextComponent(eng::Text* text);
    Graphic* Placeholder() const { return _placeholder.get(); }
    void SetPlaceholder(Graphic* g);
    bool Focused() const { return _focused; }

    // Editing from the EventSystem: text with '\b' for backspace and '\n' for return.
    void Edit(std::string_view typed);
    // The EventSystem's focus change.
    void SetFocused(bool focused);
    void OnPointerClick() override;

    void Awake() override;
    void OnDisable() override;
    // "text", "characterLimit", "textComponent", "placeholder" (references), plus the
    // Selectable's properties.
    void Deserialize(const PrefabReader& reader) override;

protected:
    void Tick() override;

private:
    void Show();

    std::string _text;
    int _limit = 0;
    Ref<eng::Text> _textComponent;
    Ref<Graphic> _placeholder;
    bool _focused = false;
    double _focusTime = 0;
};

// Keeps the valid, printable characters of `text`, at most `limit` of them (0 = all).
std::string CleanText(std::string_view text, int limit);

}  // namespace eng
