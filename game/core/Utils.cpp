/*
 * Turns ball values, levels and scores into short labels, colours and font sizes. Both kinds of
 * label print the number in full, count its groups of three digits and let that count pick the
 * suffix. A ball label puts a power of two below 1024 in front of it, a score its leading digits
 * and two decimals. The suffix strings and parsed colours are built on first use and then kept.
 */
#include "core/Utils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/ConstGame.h"

namespace game {

namespace {

std::array<std::string, Utils::SuffixCount> BuildSuffixes() {
    std::array<std::string, Utils::SuffixCount> g;
    const char* units[] = {"K", "M", "G", "T", "E", "Z", "Y", "B"};
    size_t i = 0;
    for (const char* u : units) g[i++] = u;
    for (char c = 'a'; c <= 'z'; ++c) g[i++] = std::string(1, c);
    // Braces make a string of the two characters; parentheses would read 'a' as a repeat count.
    for (char c = 'a'; c <= 'z'; ++c) g[i++] = std::string{'a', c};
    for (char c = 'a'; c <= 'z'; ++c) g[i++] = std::string{'b', c};
    return g;
}

std::array<eng::Color, Utils::ColorCount> ParseColors() {
    std::array<eng::Color, Utils::ColorCount> parsed;
    for (int i = 0; i < Utils::ColorCount; ++i) parsed[i] = eng::Color::FromHtml(Utils::Colors()[i]).value();
    return parsed;
}

const eng::Color& ColorByIndex(int n) {
    static const std::array<eng::Color, Utils::ColorCount> colors = ParseColors();
    int i = n % Utils::ColorCount;
    // The remainder keeps the sign of n: 12 gives colour 2, while -3 gives -3 and so takes the
    // last colour.
    return colors[i < 0 ? Utils::ColorCount - 1 : i];
}

// Digits of a whole number written without grouping, e.g. "1048576"; big enough for any double.
struct Digits {
    char text[400];
    int length;
    explicit Digits(double whole) { length = std::snprintf(text, sizeof text, "%.0f", whole); }
};

int GroupCount(int digits) { return (digits + 2) / 3; }

const std::string& Suffix(int groups) {
    // Two groups are the first to need a suffix, so 2 maps to "K" at index 0. Scores can exceed 87
    // groups; the clamp keeps those on "bz".
    return Utils::G()[std::clamp(groups - 2, 0, Utils::SuffixCount - 1)];
}

float FontSize(std::string_view text, const float (&bySize)[5]) {
    size_t n = text.size();
    return n >= 1 && n <= 5 ? bySize[n - 1] : 6.f;
}

}  // namespace

const std::array<std::string, Utils::SuffixCount>& Utils::G() {
    static const std::array<std::string, SuffixCount> g = BuildSuffixes();
    return g;
}

const std::array<std::string_view, Utils::ColorCount>& Utils::Colors() {
    static constexpr std::array<std::string_view, ColorCount> colors{
        "#4ed1a5", "#75cb4c", "#27b3fe", "#f15b43", "#fe8431",
        "#fd5aad", "#e96dff", "#fdbe19", "#f42d68", "#ff7667"};
    return colors;
}

eng::Color Utils::ConvertNodeColor(int p) { return ColorByIndex(p); }

eng::Color Utils::ConvertLevelColor(int level) { return ColorByIndex(level); }

std::string Utils::ConvertNodeString(int p) {
    // Past the suffix table there is no label to write; such a value shows as the largest one.
    p = std::min(p, ConstGame::MaxLabelledValue);
    Digits exact(std::ldexp(1.0, p));
    int groups = GroupCount(exact.length);
    // Ten doublings add about one digit group, so only the remainder shows: p = 17 is 131072, two
    // groups, 2^7, hence "128K".
    double lead = std::ldexp(1.0, p % 10);
    if (groups == 1) return std::to_string(std::llround(lead));
    return std::to_string(static_cast<long long>(lead)) + Suffix(groups);
}

float Utils::ConvertNodeFontSize(std::string_view text) {
    static constexpr float sizes[5] = {10, 8, 6, 5, 4};
    return FontSize(text, sizes);
}

float Utils::ConvertPreviewFontSize(std::string_view text) {
    static constexpr float sizes[5] = {70, 55, 50, 40, 35};
    return FontSize(text, sizes);
}

std::string Utils::ConvertScoreString(double score) {
    if (!std::isfinite(score)) return "0";
    double rounded = std::round(score);
    Digits whole(rounded == 0 ? 0.0 : rounded);  // no "-0" for a small negative score
    std::string_view text(whole.text, whole.length);
    std::string_view sign;
    // A minus sign left in place would count as a digit and turn -123 into two groups.
    if (!text.empty() && text.front() == '-') {
        sign = text.substr(0, 1);
        text.remove_prefix(1);
    }
    int groups = GroupCount(static_cast<int>(text.size()));
    if (groups <= 1) return std::string(sign) + std::string(text);
    // Leaves one to three digits before the point: 1234567 has three groups, lead 1, and becomes
    // "1.23M". The decimals are cut, not rounded.
    size_t lead = text.size() - 3 * static_cast<size_t>(groups - 1);
    std::string out(sign);
    out.append(text.substr(0, lead)).append(".").append(text.substr(lead, 2)).append(Suffix(groups));
    return out;
}

}  // namespace game
