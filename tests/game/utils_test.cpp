/*
 * Checks the display helpers that turn an exponent or a score into a label, a font size and a
 * colour. Each test walks a table of inputs and expected results, and the font size depends on how
 * long the label is. Nothing is booted, as the helpers are static.
 */
#include <gtest/gtest.h>

#include "core/Utils.h"

using game::Utils;

// A label is 2^(p % 10) followed by the suffix for p / 10: 13 gives 8 and K, 29 gives 512 and M.
TEST(Utils, NodeLabels) {
    struct Case { int p; const char* label; };
    for (Case c : {Case{0, "1"}, {1, "2"}, {2, "4"}, {3, "8"}, {4, "16"}, {5, "32"}, {6, "64"}, {7, "128"},
                   {8, "256"}, {9, "512"}, {10, "1K"}, {13, "8K"}, {19, "512K"}, {20, "1M"},
                   {29, "512M"}, {30, "1G"}, {40, "1T"}, {50, "1E"}, {80, "1B"}, {90, "1a"}})
        EXPECT_EQ(Utils::ConvertNodeString(c.p), c.label) << "p = " << c.p;
}

TEST(Utils, ValuesPastTheSuffixTableShowAsTheLargestLabel) {
    for (int p : {868, 900, 1023, 1024, 5000}) EXPECT_EQ(Utils::ConvertNodeString(p), "128bz") << "p = " << p;
}

TEST(Utils, FontSizesByLabelLength) {
    struct Case { const char* text; float node, preview; };
    for (Case c : {Case{"2", 10, 70}, {"64", 8, 55}, {"512", 6, 50}, {"512K", 5, 40}, {"128bz", 4, 35},
                   {"", 6, 6}, {"123456", 6, 6}}) {
        EXPECT_EQ(Utils::ConvertNodeFontSize(c.text), c.node) << c.text;
        EXPECT_EQ(Utils::ConvertPreviewFontSize(c.text), c.preview) << c.text;
    }
    EXPECT_EQ(Utils::ConvertNodeFontSize(Utils::ConvertNodeString(9)), 6);
    EXPECT_EQ(Utils::ConvertNodeFontSize(Utils::ConvertNodeString(10)), 8);
}

// The remainder keeps its sign in C++: -13 % 10 is -3, which goes to index 9, while -10 % 10 is 0
// and stays on 0.
TEST(Utils, ColourIndexIsTheTruncatingRemainderWithNegativesOnNine) {
    auto html = [](int i) { return *eng::Color::FromHtml(Utils::Colors()[i]); };
    struct Case { int value, index; };
    for (Case c : {Case{0, 0}, {10, 0}, {13, 3}, {9, 9}, {29, 9}, {-1, 9}, {-13, 9}, {-10, 0}, {-20, 0}}) {
        EXPECT_EQ(Utils::ConvertNodeColor(c.value), html(c.index)) << "value " << c.value;
        EXPECT_EQ(Utils::ConvertLevelColor(c.value), html(c.index)) << "level " << c.value;
    }
    EXPECT_EQ(Utils::ConvertNodeColor(13).ToHtmlRGB(), "#F15B43");
}

// The score is rounded to a whole number first and then cut to two decimals: 999.5 becomes 1000
// and shows 1.00K, while 1239 shows 1.23K and not 1.24K.
TEST(Utils, ScoreTexts) {
    struct Case { double score; const char* text; };
    for (Case c : {Case{0, "0"}, {999, "999"}, {999.4, "999"}, {999.5, "1.00K"}, {1000, "1.00K"}, {1234, "1.23K"},
                   {1239, "1.23K"}, {12345, "12.34K"}, {999999, "999.99K"}, {1000000, "1.00M"}, {12345678, "12.34M"},
                   {1e12, "1.00T"}, {-0.4, "0"}, {-1234, "-1.23K"}, {2.5, "3"}})
        EXPECT_EQ(Utils::ConvertScoreString(c.score), c.text) << "score " << c.score;
}
