/*
 * Pins the constant tables behind ball labels and colours: the suffixes, the ten colours by index
 * and by level, and the label at the top of the range. The tests call the static Utils functions
 * directly, so they share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/ConstGame.h"
#include "core/Utils.h"

using game::Utils;

TEST(ConstTable, SuffixTableRunsFromUnitsThroughLetterPairs) {
    const auto& g = Utils::G();
    // The set drops duplicates, so its size counts different suffixes: 8 up to B, then 26 each for
    // a to z, aa to az and ba to bz, 86 in all.
    std::set<std::string> distinct(g.begin(), g.end());
    EXPECT_EQ(distinct.size(), 86u);
    struct Case { int index; const char* suffix; };
    for (Case c : {Case{0, "K"}, {1, "M"}, {2, "G"}, {3, "T"}, {7, "B"}, {8, "a"}, {33, "z"}, {34, "aa"},
                   {59, "az"}, {60, "ba"}, {85, "bz"}})
        EXPECT_EQ(g[c.index], c.suffix) << "index " << c.index;
}

TEST(ConstTable, TheTenColoursInIndexOrder) {
    const char* expected[Utils::ColorCount] = {"#4ED1A5", "#75CB4C", "#27B3FE", "#F15B43", "#FE8431",
                                               "#FD5AAD", "#E96DFF", "#FDBE19", "#F42D68", "#FF7667"};
    for (int i = 0; i < Utils::ColorCount; ++i) {
        auto color = eng::Color::FromHtml(Utils::Colors()[i]);
        ASSERT_TRUE(color) << Utils::Colors()[i];
        EXPECT_EQ(color->a, 1.f);
        EXPECT_EQ(Utils::ConvertNodeColor(i).ToHtmlRGB(), expected[i]) << "index " << i;
        // Levels repeat the index colours: level 23 must give the same #F15B43 as index 3.
        EXPECT_EQ(Utils::ConvertLevelColor(i + 20).ToHtmlRGB(), expected[i]) << "level " << i + 20;
    }
}

TEST(ConstTable, LargestLabelledValueIsTheLastSuffix) {
    // 2^867 has 87 digit groups, the most the 86 suffixes can name.
    EXPECT_EQ(Utils::ConvertNodeString(game::ConstGame::MaxLabelledValue), "128bz");
    // The suffix follows the count of three-digit groups: 2^857 has 258 digits, 86 groups, while
    // 2^858 has 259 and opens the 87th, so one step moves by to bz.
    EXPECT_EQ(Utils::ConvertNodeString(858), "256bz");
    EXPECT_EQ(Utils::ConvertNodeString(857), "128by");
}
