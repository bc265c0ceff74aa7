/*
 * Splits text into coloured runs in one pass, with a stack of the colours still open. Literal text
 * gathers between `start` and `i`, and goes out through Emit just before a tag changes the stack,
 * so it keeps the colour in force where it stood. The runs are views into the caller's text, which
 * has to outlive them.
 */
#include "engine/render/RichText.h"

namespace eng::RichText {

namespace {
constexpr std::string_view Open = "<color=";
constexpr std::string_view Close = "</color>";

void Emit(std::vector<Run>& runs, std::string_view piece, const std::vector<Color>& stack) {
    std::optional<Color> color;
    if (!stack.empty()) color = stack.back();
    // Line breaks end runs; a "\r" before one is dropped.
    while (true) {
        size_t nl = piece.find('\n');
        if (nl == std::string_view::npos) break;
        std::string_view line = piece.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // An empty line still gives a run, to carry its break: "a\n\nb" becomes "a" and "" with
        // breaks, then "b" without.
        runs.push_back(Run{line, color, true});
        piece.remove_prefix(nl + 1);
    }
    if (!piece.empty()) runs.push_back(Run{piece, color, false});
}
}  // namespace

bool Parse(std::string_view text, std::vector<Run>& runs) {
    runs.clear();
    std::vector<Color> stack;
    bool tags = false;
    size_t start = 0, i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        std::string_view rest = text.substr(i);
        size_t consumed = 0;
        if (rest.substr(0, Open.size()) == Open) {
            size_t end = rest.find('>');
            if (end != std::string_view::npos) {
                std::string_view value = rest.substr(Open.size(), end - Open.size());
                // The length test keeps a lone quote from counting as both ends.
                if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                    value = value.substr(1, value.size() - 2);
                if (!value.empty() && value.front() == '#')
                    if (auto c = Color::FromHtml(value)) {
                        Emit(runs, text.substr(start, i - start), stack);
                        stack.push_back(*c);
                        consumed = end + 1;
                    }
            }
        } else if (rest.substr(0, Close.size()) == Close && !stack.empty()) {
            Emit(runs, text.substr(start, i - start), stack);
            stack.pop_back();
            consumed = Close.size();
        }
        if (consumed) {
            tags = true;
            i += consumed;
            start = i;
        } else {
            // Only the '<' is passed and `start` stays, so a rejected tag remains in the pending
            // text and a later '<' within it is still tried.
            ++i;
        }
    }
    // A tag left open colours the text to its end.
    Emit(runs, text.substr(start), stack);
    return tags;
}

}  // namespace eng::RichText
