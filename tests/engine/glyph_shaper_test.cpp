// The shaper stands in for SDL_ttf's blended rendering, so every text it draws must be SDL_ttf's
// own, byte for byte: the same surface size, the same colour where there is no ink, the same
// coverage where there is. Checked here against SDL_ttf itself over the game's fonts, at sizes
// from tiny to large, for texts that exercise kerning, marks, ligatures, blanks, missing glyphs
// and text SDL_ttf stops early.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/HeapCount.h"
#include "engine/render/GlyphShaper.h"

using eng::GlyphShaper;

namespace {

std::string ReadFont(const std::string& name) {
    std::ifstream in(std::string(LINKFALL_TEST_ASSETS) + "/Fonts/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::span<const uint8_t> Span(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

struct Fonts : ::testing::Test {
    static void SetUpTestSuite() {
        if (!TTF_WasInit()) {
            ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        }
    }
};

struct Opened {
    TTF_Font* ttf = nullptr;
    std::unique_ptr<GlyphShaper::Family> family;
    std::unique_ptr<GlyphShaper> shaper;
    ~Opened() {
        if (ttf) TTF_CloseFont(ttf);
    }
};

// A shaper of its own family, or of `shared` (as the sizes of a font share theirs in play).
void Open(const std::string& bytes, int size, Opened& out, GlyphShaper::Family* shared = nullptr) {
    out.ttf = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, size);
    if (!shared) out.family = GlyphShaper::Family::Open(Span(bytes));
    GlyphShaper::Family* family = shared ? shared : out.family.get();
    out.shaper = family ? GlyphShaper::Open(*family, size) : nullptr;
}

// What SDL_ttf renders, as rows of packed pixels; empty when it renders nothing.
std::vector<uint32_t> Rendered(TTF_Font* font, const std::string& text, SDL_Color color, int& w, int& h) {
    w = h = 0;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), color);
    if (!s) return {};
    w = s->w;
    h = s->h;
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (int row = 0; row < h; ++row)
        std::memcpy(pixels.data() + size_t(row) * w, static_cast<uint8_t*>(s->pixels) + ptrdiff_t(row) * s->pitch,
                    size_t(w) * 4);
    SDL_FreeSurface(s);
    return pixels;
}

const std::vector<std::string>& Texts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> t = {
            "0", "7", "1,024", "+16", "x2", "12,345,678", "Level 12", "Score", "NEW BEST!", "AVATAR", "To Wave",
            "Tap anywhere to continue", "fi ffl", "Café", "e\xCC\x81\xCC\x81", "\xC3\x9C\x62\x65r", "\xE2\x82\xAC" "10.00",
            "\xE2\x80\x94\xE2\x80\xA6", "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x98\x80 ok", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
            " ", "   ", " lead", "trail ", "a\tb", "\xFF\xFE bad", "jgpqy", "|[]{}", "W\xCC\xB8",
            std::string("cut\0off", 7), "\xEF\x80\x8C \xEF\x80\x87"};
        for (char c = 33; c < 127; ++c) t.emplace_back(1, c);
        const std::string pairs = "AVTWYLPFoaer.,-+0123456789";
        for (char a : pairs)
            for (char b : pairs) t.push_back(std::string{a, b, a, b, a});
        return t;
    }();
    return texts;
}

}  // namespace

TEST_F(Fonts, ShapedTextsAreSdlTtfsOwnPixels) {
    const std::vector<SDL_Color> colors = {{255, 255, 255, 255}, {200, 40, 90, 255}, {10, 200, 30, 128}, {1, 2, 3, 0}};
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "fontawesome-webfont.ttf"}) {
        const std::string bytes = ReadFont(name);
        ASSERT_FALSE(bytes.empty()) << name;
        // One family for every size, as in play, the sizes shaped in turn.
        const std::unique_ptr<GlyphShaper::Family> family = GlyphShaper::Family::Open(Span(bytes));
        ASSERT_TRUE(family);
        const std::vector<int> sizes = {6, 9, 13, 17, 24, 37, 64, 97};
        std::vector<Opened> fonts(sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i) {
            Opened& font = fonts[i];
            Open(bytes, sizes[i], font, family.get());
            ASSERT_TRUE(font.ttf && font.shaper) << name << " " << sizes[i];
            EXPECT_EQ(font.shaper->Height(), TTF_FontHeight(font.ttf));
            EXPECT_EQ(font.shaper->Ascent(), TTF_FontAscent(font.ttf));
            EXPECT_EQ(font.shaper->LineSkip(), TTF_FontLineSkip(font.ttf));
        }
        int shown = 0;
        for (const std::string& text : Texts())
            for (size_t i = 0; i < sizes.size(); ++i) {
                Opened& font = fonts[i];
                const int size = sizes[i];
                SCOPED_TRACE(std::string(name) + " " + std::to_string(size) + " \"" + text + "\"");
                int w = 0, h = 0;
                ASSERT_EQ(TTF_SizeUTF8(font.ttf, text.c_str(), &w, &h), 0);
                GlyphShaper::Extent extent;
                ASSERT_TRUE(font.shaper->Measure(text, extent));
                EXPECT_EQ(extent.width, w);
                EXPECT_EQ(extent.height, h);
                for (int limit : {1, 7, 20, 55}) {
                    int ttfExtent = -1, ttfCount = -1, extentHere = -2, countHere = -2;
                    TTF_MeasureUTF8(font.ttf, text.c_str(), limit, &ttfExtent, &ttfCount);
                    ASSERT_TRUE(font.shaper->Fit(text, limit, extentHere, countHere));
                    EXPECT_EQ(extentHere, ttfExtent) << limit;
                    EXPECT_EQ(countHere, ttfCount) << limit;
                }
                const SDL_Color color = colors[shown++ % colors.size()];
                const std::vector<uint32_t> expected = Rendered(font.ttf, text, color, w, h);
                std::vector<uint32_t> canvas(std::max<size_t>(expected.size(), 1), 0xDEADBEEF);
                GlyphShaper::Extent drawn;
                ASSERT_TRUE(font.shaper->Draw(text, color, canvas.data(), w, h, 0, 0, drawn));
                ASSERT_EQ(drawn.width, w);
                ASSERT_EQ(drawn.height, h);
                if (expected.empty()) continue;
                size_t differing = 0;
                for (size_t i = 0; i < expected.size(); ++i) differing += canvas[i] != expected[i];
                EXPECT_EQ(differing, 0u) << "of " << expected.size() << " pixels, colour " << int(color.r) << ","
                                         << int(color.a);
            }
    }
}

// Drawn at an offset into a larger canvas, a text replaces exactly its surface's part inside the
// canvas, clipped on every side, and leaves the rest alone.
TEST_F(Fonts, ADrawnTextReplacesOnlyItsPartOfTheCanvas) {
    const std::string bytes = ReadFont("DejaVuSans.ttf");
    Opened font;
    Open(bytes, 20, font);
    ASSERT_TRUE(font.ttf && font.shaper);
    const std::string text = "Qgj,1";
    int w = 0, h = 0;
    const std::vector<uint32_t> surface = Rendered(font.ttf, text, {255, 255, 255, 255}, w, h);
    ASSERT_FALSE(surface.empty());
    struct Case {
        int width, height, x, y;
    };
    for (const Case c : std::vector<Case>{{w + 10, h + 6, 4, 3}, {w, h, -5, -4}, {w, h, 6, 7}, {8, 8, -3, -2},
                                          {w + 4, h + 4, w + 4, 0}, {w + 4, h + 4, -w, 0}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.x) + "," +
                     std::to_string(c.y));
        std::vector<uint32_t> canvas(size_t(c.width) * c.height, 0x12345678);
        GlyphShaper::Extent drawn;
        ASSERT_TRUE(font.shaper->Draw(text, {255, 255, 255, 255}, canvas.data(), c.width, c.height, c.x, c.y, drawn));
        EXPECT_EQ(drawn.width, w);
        for (int row = 0; row < c.height; ++row)
            for (int col = 0; col < c.width; ++col) {
                const int sx = col - c.x, sy = row - c.y;
                const bool inside = sx >= 0 && sy >= 0 && sx < w && sy < h;
                const uint32_t want = inside ? surface[size_t(sy) * w + sx] : 0x12345678u;
                ASSERT_EQ(canvas[size_t(row) * c.width + col], want) << col << "," << row;
            }
    }
}

// A counter that changes every frame draws without allocating once its digits have been seen.
TEST_F(Fonts, TextsOfGlyphsSeenBeforeDrawWithoutAllocating) {
    if (!HeapCount::kWorks) GTEST_SKIP() << "allocations are counted in sanitizer builds";
    const std::string bytes = ReadFont("DejaVuSans-Bold.ttf");
    Opened font;
    Open(bytes, 31, font);
    ASSERT_TRUE(font.shaper);
    std::vector<uint32_t> canvas(400 * 60);
    GlyphShaper::Extent drawn;
    int width = 0, count = 0;
    ASSERT_TRUE(font.shaper->Draw("+0123456789,", {255, 255, 255, 255}, canvas.data(), 400, 60, 0, 0, drawn));
    std::string counter;
    const uint64_t allocations = HeapCount::Of([&] {
        for (int value = 990; value < 1400; value += 7) {
            counter = "+" + std::to_string(value);  // short enough for the string's own storage
            font.shaper->Measure(counter, drawn);
            font.shaper->Fit(counter, 30, width, count);
            font.shaper->Draw(counter, {255, 255, 255, 255}, canvas.data(), 400, 60, 3, 2, drawn);
        }
    });
    EXPECT_EQ(allocations, 0u);
}

// Numbers are what changes in play: a size just opened draws them without allocating, whichever
// digits it meets first.
TEST_F(Fonts, ASizeJustOpenedDrawsNumbersWithoutAllocating) {
    if (!HeapCount::kWorks) GTEST_SKIP() << "allocations are counted in sanitizer builds";
    const std::string bytes = ReadFont("DejaVuSans-Bold.ttf");
    for (int size : {17, 44}) {
        SCOPED_TRACE(size);
        Opened font;
        Open(bytes, size, font);
        ASSERT_TRUE(font.shaper);
        std::vector<uint32_t> canvas(400 * 60);
        GlyphShaper::Extent drawn;
        int width = 0, count = 0;
        std::string counter;
        const uint64_t allocations = HeapCount::Of([&] {
            for (int value = 9870; value > -600; value -= 1337) {
                counter = (value > 0 ? "+" : "") + std::to_string(value) + ".5%";  // within the string's own storage
                font.shaper->Measure(counter, drawn);
                font.shaper->Fit(counter, 30, width, count);
                font.shaper->Draw(counter, {255, 255, 255, 255}, canvas.data(), 400, 60, 3, 2, drawn);
            }
        });
        EXPECT_EQ(allocations, 0u);
    }
}

// A size that meets a whole alphabet keeps about as many glyphs as SDL_ttf would, not all of
// them, and draws right after it dropped the ones it had.
TEST_F(Fonts, RenderedGlyphsStayWithinABudget) {
    const std::string bytes = ReadFont("DejaVuSans.ttf");
    constexpr int size = 40;
    Opened font;
    Open(bytes, size, font);
    ASSERT_TRUE(font.ttf && font.shaper);
    std::vector<uint32_t> canvas(800 * 100);
    GlyphShaper::Extent drawn;
    size_t most = 0;
    for (uint32_t first = 0x100; first < 0x100 + 1500; first += 10) {
        std::string text;
        for (uint32_t c = first; c < first + 10; ++c) {  // two-byte UTF-8
            text += char(0xC0 | (c >> 6));
            text += char(0x80 | (c & 0x3F));
        }
        ASSERT_TRUE(font.shaper->Draw(text, {255, 255, 255, 255}, canvas.data(), 800, 100, 0, 0, drawn));
        most = std::max(most, font.shaper->GlyphBytes());
    }
    // Twice the budget: the kept storage grows by doubling.
    EXPECT_LE(most, size_t(2 * 128 * size * size + 10 * size * size * 2));
    const std::string text = "Level 12";
    int w = 0, h = 0;
    const std::vector<uint32_t> expected = Rendered(font.ttf, text, {255, 255, 255, 255}, w, h);
    std::vector<uint32_t> here(expected.size());
    ASSERT_TRUE(font.shaper->Draw(text, {255, 255, 255, 255}, here.data(), w, h, 0, 0, drawn));
    EXPECT_EQ(here, expected);
}
