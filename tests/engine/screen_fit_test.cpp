/*
 * Checks how FitScreen places the game's picture in a window: supported shapes fill it, others get
 * the nearest supported shape, centred between bars.
 */
#include <gtest/gtest.h>

#include "engine/render/ScreenFit.h"

using namespace eng;

namespace {

TEST(ScreenFitTest, SupportedShapesFillTheWindowAndOthersGetTheNearestOneCentred) {
    struct Case {
        const char* name;
        Int2 window;
        ScreenFit fit;
    };
    // Sizes and margins round down: 700 high at 3:4 is 525 wide, and (1000 - 525) / 2 = 237.5
    // becomes 237. A side never falls below 1, even for an empty window.
    const Case cases[] = {
        {"phone 9:16", {1080, 1920}, {{0, 0}, {1080, 1920}}},
        {"phone 9:19.5", {1080, 2340}, {{0, 0}, {1080, 2340}}},
        {"phone 9:21", {1080, 2520}, {{0, 0}, {1080, 2520}}},
        {"tablet 3:4", {1536, 2048}, {{0, 0}, {1536, 2048}}},
        {"very tall: 9:21 with bars above and below", {400, 1000}, {{0, 33}, {400, 933}}},
        {"landscape: 3:4 with bars at the sides", {1000, 700}, {{237, 0}, {525, 700}}},
        {"landscape 4:3", {1600, 1200}, {{350, 0}, {900, 1200}}},
        {"square", {800, 800}, {{100, 0}, {600, 800}}},
        {"2:3 is nearer 3:4 than 9:16", {600, 900}, {{0, 50}, {600, 800}}},
        {"10:17 is nearer 9:16", {1000, 1700}, {{22, 0}, {956, 1700}}},
        {"desktop 540 x 960", {540, 960}, {{0, 0}, {540, 960}}},
        {"tiny", {3, 1}, {{1, 0}, {1, 1}}},
        {"one pixel", {1, 1}, {{0, 0}, {1, 1}}},
        {"nothing", {0, 0}, {{0, 0}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenFit fit = FitScreen(c.window);
        EXPECT_EQ(fit.origin, c.fit.origin);
        EXPECT_EQ(fit.size, c.fit.size);
        // Never outside the window, and centred to the pixel.
        EXPECT_LE(fit.origin.x * 2 + fit.size.x, std::max(c.window.x, 1));
        // An odd spare pixel goes to the far side, hence <= and not ==. The max lets the 1 x 1
        // result for an empty window pass.
        EXPECT_LE(fit.origin.y * 2 + fit.size.y, std::max(c.window.y, 1));
    }
}

}  // namespace
