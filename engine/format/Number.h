#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Numbers as text, the same in every build (the browser's C++ library has no floating-point
// std::to_chars or std::from_chars).

// The shortest text that reads back as exactly `value`, in C locale: "0.1", "100", "1e+20".
std::string ShortestText(double value);
std::string ShortestText(float value);

// The whole of `text` read as a number, or nothing when any of it is not part of one. As
// std::from_chars: no leading blanks or '+'; "inf" and "nan" are read. With `fixed` an exponent
// is refused ("1e3").
std::optional<double> ReadDouble(std::string_view text, bool fixed = false);
std::optional<float> ReadFloat(std::string_view text);

// The same on the C library's printf and strtod (C locale), for a C++ library that lacks the
// floating-point charconv; the browser build uses these.
namespace portable {
std::string ShortestText(double value);
std::string ShortestText(float value);
std::optional<double> ReadDouble(std::string_view text, bool fixed = false);
std::optional<float> ReadFloat(std::string_view text);
}  // namespace portable

}  // namespace eng
