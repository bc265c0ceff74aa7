/*
 * Converts colours between HTML hex text and float channels. Parsing checks the length and every
 * digit before it builds a colour, so bad text gives nullopt and never a partly filled result.
 */
#include "engine/core/Math.h"

#include <cstdio>

namespace eng {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Clamps before scaling, so out-of-range channels cannot wrap in the cast, and rounds to nearest:
// 0.5 becomes 127.5, then 128.
uint8_t Channel(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.f)); }
}  // namespace

std::optional<Color> Color::FromHtml(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 3 && text.size() != 6 && text.size() != 8) return std::nullopt;
    int digits[8];
    for (size_t i = 0; i < text.size(); ++i) {
        digits[i] = HexDigit(text[i]);
        if (digits[i] < 0) return std::nullopt;
    }
    // Multiplying by 17 doubles a hex digit: 8 gives 136, which is 0x88.
    if (text.size() == 3)
        return RGBA8(uint8_t(digits[0] * 17), uint8_t(digits[1] * 17), uint8_t(digits[2] * 17));
    auto byte = [&](int i) { return uint8_t(digits[2 * i] * 16 + digits[2 * i + 1]); };
    return RGBA8(byte(0), byte(1), byte(2), text.size() == 8 ? byte(3) : 255);
}

std::string Color::ToHtmlRGB() const {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", Channel(r), Channel(g), Channel(b));
    return buf;
}

std::string Color::ToHtmlRGBA() const {
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", Channel(r), Channel(g), Channel(b), Channel(a));
    return buf;
}

}  // namespace eng
