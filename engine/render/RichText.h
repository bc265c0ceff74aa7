#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng::RichText {

// A piece of text in one colour; `color` is empty for text outside any tag.
struct Run {
    std::string_view text;
    std::optional<Color> color;
    bool lineBreak = false;  // a line break follows this run
};

// Splits `text` at `<color=#RRGGBBAA>` ... `</color>` tags (nestable; "#RRGGBB" and "#RGB" work too)
// and at line breaks. A tag that does not parse, or a closing tag with nothing open, stays as
// literal text. Returns whether any tag was found. `runs` is cleared first.
bool Parse(std::string_view text, std::vector<Run>& runs);

}  // namespace eng::RichText
