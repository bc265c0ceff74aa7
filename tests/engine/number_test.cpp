/*
 * Holds the number formatting and parsing of the portable versions against the default ones. Fixed
 * values and seeded random ones are turned into text and read back, and a table of good and
 * malformed texts is fed to both readers.
 */
#include "engine/format/Number.h"

#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace {

// The browser build prints and reads numbers with printf and strtod; it must give the texts the
// desktop's std::to_chars gives, and read what std::from_chars reads.
TEST(Number, PortableTextMatchesTheDesktopOnes) {
    const double doubles[] = {0.0,    -0.0,   1.0,     -2.5,   0.1,     1.0 / 3,  100.0,   1234.5,
                              0.015,  1e20,   1e21,    1.5e-7, 123456789012.0, 2.0 / 3e9, 0.000123,
                              9.99,   1e100,  -1e-300, 5e-324, std::numeric_limits<double>::max()};
    // The value is streamed into the message because a loop failure would not otherwise tell which
    // number differed.
    for (double v : doubles) EXPECT_EQ(eng::portable::ShortestText(v), eng::ShortestText(v)) << v;
    const float floats[] = {0.0f, 1.0f, 0.1f, 12.34f, 1.0f / 3, 3.4e38f, 1e-7f, 250.5f, 0.01f};
    for (float v : floats) EXPECT_EQ(eng::portable::ShortestText(v), eng::ShortestText(v)) << v;
}

TEST(Number, PortableTextReadsBackExactly) {
    // The fixed seed gives the same numbers on each run, so a failure can be repeated.
    std::mt19937_64 dice(7);
    std::uniform_real_distribution<double> exponent(-30, 30);
    for (int i = 0; i < 2000; ++i) {
        // Odd rounds are negative. Magnitudes stay within 1e-30 to 1e30, which a float also holds,
        // so the narrowing below never gives infinity or zero.
        double v = std::pow(10.0, exponent(dice)) * ((i & 1) ? -1 : 1);
        std::string text = eng::portable::ShortestText(v);
        auto back = eng::portable::ReadDouble(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, v) << text;
        // Reading back exactly is not enough: 17 digits would always do that, so the text must
        // also be no longer than the default one.
        EXPECT_LE(text.size(), eng::ShortestText(v).size()) << text;
        float f = float(v);
        auto backFloat = eng::portable::ReadFloat(eng::portable::ShortestText(f));
        ASSERT_TRUE(backFloat);
        EXPECT_EQ(*backFloat, f);
    }
}

TEST(Number, ReadingTakesTheWholeTextOrNothing) {
    struct Case {
        const char* text;
        // When true, exponents are refused: "1e3" reads as 1000 without it and as nothing with it.
        bool fixed;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"12.5", false, 12.5},   {"-0.25", false, -0.25}, {"3", false, 3.0},      {".5", false, 0.5},
        {"1e3", false, 1000.0},  {"1E-2", false, 0.01},   {"1e3", true, {}},      {"2.50", true, 2.5},
        {"", false, {}},         {" 1", false, {}},       {"1 ", false, {}},      {"+1", false, {}},
        {"1,5", false, {}},      {"0x10", false, {}},     {"1e", false, {}},      {"-", false, {}},
        {"1e400", false, {}},    {"abc", false, {}},      {"1.2.3", false, {}},   {"--1", false, {}},
    };
    for (const Case& c : cases) {
        // Optionals are compared whole, so an empty expectation passes only if the reader returned
        // nothing.
        EXPECT_EQ(eng::ReadDouble(c.text, c.fixed), c.value) << '"' << c.text << '"';
        EXPECT_EQ(eng::portable::ReadDouble(c.text, c.fixed), c.value) << '"' << c.text << '"';
    }
    EXPECT_TRUE(std::isinf(*eng::portable::ReadDouble("inf")));
    // NaN is unequal to itself, so it cannot go into the table.
    EXPECT_TRUE(std::isnan(*eng::portable::ReadDouble("nan")));
    EXPECT_EQ(eng::ReadFloat("1e39"), std::nullopt);  // beyond a float
    EXPECT_EQ(eng::portable::ReadFloat("1e39"), std::nullopt);
    EXPECT_EQ(eng::portable::ReadFloat("0.1"), 0.1f);
}

}  // namespace
