/*
 * Turns floating-point numbers into their shortest exact text and back, by two routes. The
 * functions in `portable` are built everywhere and rest on snprintf and strtod; the outer ones use
 * charconv, or forward to `portable` under Emscripten. When reading, the portable route checks the
 * grammar before it converts; when writing, it raises the precision until the text reads back as
 * the same value. Both routes signal refused text with an empty optional.
 */
#include "engine/format/Number.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#if !defined(__EMSCRIPTEN__)
#include <charconv>
#endif

namespace eng {

namespace {

// The characters std::from_chars accepts for a decimal number: strtod alone would also take
// blanks, a '+', hexadecimal and the locale's separators.
bool PlainNumber(std::string_view text, bool fixed) {
    size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    std::string_view rest = text.substr(i);
    // Setting bit 0x20 folds ASCII capitals to lower case, so `word` must be given in lower case.
    auto lower = [](std::string_view s, std::string_view word) {
        if (s.size() != word.size()) return false;
        for (size_t k = 0; k < s.size(); ++k)
            if ((s[k] | 0x20) != word[k]) return false;
        return true;
    };
    // Tested after the sign, so "-inf" passes, and before `fixed` matters, so these words are
    // accepted in either mode.
    if (lower(rest, "inf") || lower(rest, "infinity") || lower(rest, "nan")) return true;
    bool digits = false, point = false;
    // One digit on either side of the point is enough: ".5" and "5." pass, "." does not. A second
    // point ends the scan and is then refused as it starts no exponent.
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return false;
    if (i == text.size()) return true;
    if (fixed || (text[i] != 'e' && text[i] != 'E')) return false;
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

template <class T>
std::optional<T> Read(std::string_view text, bool fixed) {
    if (!PlainNumber(text, fixed)) return std::nullopt;
    // strtod needs a terminating zero, which a string_view does not promise.
    std::string copy(text);
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise count against this number.
    errno = 0;
    double value = std::strtod(copy.c_str(), nullptr);
    // Out of range is an error for std::from_chars; an underflow to zero or a subnormal is not.
    if (errno == ERANGE && std::isinf(value)) return std::nullopt;
    // "1e39" is finite as a double but infinite as a float, so it is refused here; "inf" is
    // already infinite and passes.
    if constexpr (sizeof(T) < sizeof(double)) {
        if (std::isfinite(value) && std::isinf(static_cast<T>(value))) return std::nullopt;
    }
    return static_cast<T>(value);
}

template <class T>
std::string Shortest(T value, int maxDigits) {
    // NaN must leave first: it equals nothing, itself included, so the search below could not
    // match it.
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char text[64];
    int digits = 1;
    // The last precision goes untested, because 17 digits for a double and 9 for a float always
    // read back exactly. Comparing as T lets 0.1f stop at "0.1", though its double value needs
    // more digits.
    for (; digits < maxDigits; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, double(value));
        if (static_cast<T>(std::strtod(text, nullptr)) == value) break;
    }
    // Needed when the loop runs out, as `text` then still holds the attempt with one digit fewer.
    std::snprintf(text, sizeof text, "%.*g", digits, double(value));
    std::string shortest = text;
    // %g writes an exponent from `digits` places on; std::to_chars writes plain digits whenever
    // they are not longer ("100" rather than "1e+02").
    if (size_t e = shortest.find('e'); e != std::string::npos) {
        // For 100, `digits` is 1 and the text "1e+02": exponent 2 gives 0 decimals, and "100" wins
        // with 3 characters against 5. For 1e20 the plain form has 21 characters, so "1e+20"
        // stays.
        int exponent = std::atoi(shortest.c_str() + e + 1);
        int decimals = std::max(0, digits - 1 - exponent);
        // A huge value is cut off at 63 characters, which is still longer than any exponent form,
        // so the cut text is not chosen.
        std::snprintf(text, sizeof text, "%.*f", decimals, double(value));
        if (std::string_view(text).size() <= shortest.size()) shortest = text;
    }
    return shortest;
}

}  // namespace

namespace portable {

std::string ShortestText(double value) { return Shortest(value, 17); }
std::string ShortestText(float value) { return Shortest(value, 9); }
std::optional<double> ReadDouble(std::string_view text, bool fixed) { return Read<double>(text, fixed); }
std::optional<float> ReadFloat(std::string_view text) { return Read<float>(text, false); }

}  // namespace portable

#if !defined(__EMSCRIPTEN__)

namespace {

template <class T>
std::string ToChars(T value) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero; the length comes from the returned end pointer.
    return std::string(text, result.ptr);
}

template <class T>
std::optional<T> FromChars(std::string_view text, std::chars_format format) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, format);
    // The end test refuses trailing text such as "12abc". With the fixed format, "1e3" stops at
    // the 'e' and fails the same way.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string ShortestText(double value) { return ToChars(value); }
std::string ShortestText(float value) { return ToChars(value); }

std::optional<double> ReadDouble(std::string_view text, bool fixed) {
    return FromChars<double>(text, fixed ? std::chars_format::fixed : std::chars_format::general);
}

std::optional<float> ReadFloat(std::string_view text) { return FromChars<float>(text, std::chars_format::general); }

#else

std::string ShortestText(double value) { return portable::ShortestText(value); }
std::string ShortestText(float value) { return portable::ShortestText(value); }
std::optional<double> ReadDouble(std::string_view text, bool fixed) { return portable::ReadDouble(text, fixed); }
std::optional<float> ReadFloat(std::string_view text) { return portable::ReadFloat(text); }

#endif

}  // namespace eng
