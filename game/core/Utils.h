#pragma once
#include <array>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace game {

// Turns ball values (exponents of 2), level numbers and scores into what the player sees.
class Utils {
public:
    static constexpr int SuffixCount = 86;
    static constexpr int ColorCount = 10;

    // Unit suffixes for large numbers: "K" … "B", "a" … "z", "aa" … "az", "ba" … "bz".
    static const std::array<std::string, SuffixCount>& G();
    static const std::array<std::string_view, ColorCount>& Colors();

    static eng::Color ConvertNodeColor(int p);
    static eng::Color ConvertLevelColor(int level);
    static std::string ConvertNodeString(int p);
    static float ConvertNodeFontSize(std::string_view text);
    static float ConvertPreviewFontSize(std::string_view text);
    static std::string ConvertScoreString(double score);
};

}  // namespace game
