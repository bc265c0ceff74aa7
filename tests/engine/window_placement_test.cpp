/*
 * Checks how the desktop window's size and place are chosen, mostly as pure arithmetic on tables
 * of display rectangles, so no real window is opened. The tables cover the default size, whether a
 * window can be reached, and the choice between a kept window and a fresh one. The last test sends
 * a window through a preference store on disk, which is how a kept window gets from one start to
 * the next.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ScratchDir.h"
#include "engine/runner/WindowPlacement.h"
#include "engine/store/PreferenceStore.h"

using namespace eng;

namespace {

TEST(WindowPlacementTest, TheDefaultWindowIsAPhoneThatFitsTheDisplay) {
    struct Case {
        const char* name;
        Int2 usable;
        Int2 size;
    };
    // The expected sizes are nine tenths of the usable area in a 540 x 960 shape, and no larger
    // than that. For 1040 high: 936, then 936 * 540 / 960 = 526.5, rounded to 527. At 500 wide the
    // width decides: 450, hence 800 high.
    const Case cases[] = {
        {"full HD", {1920, 1040}, {527, 936}},
        {"768 pixels high", {1366, 728}, {368, 655}},
        {"tall enough for the reference size", {2560, 1400}, {540, 960}},
        {"a narrow portrait display", {500, 1900}, {450, 800}},
        {"no usable area reported", {0, 0}, {540, 960}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowPlacement::DefaultSize(c.usable), c.size);
    }
}

TEST(WindowPlacementTest, AWindowIsReachableWhenItsTopShowsOnADisplay) {
    const std::vector<WindowRect> displays{{{0, 0}, {1920, 1040}}, {{1920, 0}, {1280, 1024}}};
    struct Case {
        const char* name;
        WindowRect window;
        bool reachable;
    };
    // Overlap alone is not enough: the window at y = -300 reaches down to 660 on the first
    // display, but its top edge is out of reach. The displays end at x = 3200, so 3300 misses
    // both.
    const Case cases[] = {
        {"inside the first", {{100, 50}, {540, 960}}, true},
        {"on the second", {{2000, 10}, {540, 960}}, true},
        {"across both", {{1700, 10}, {540, 960}}, true},
        {"hanging off the bottom", {{100, 900}, {540, 960}}, true},
        {"title above every display", {{100, -300}, {540, 960}}, false},
        {"right of everything", {{3300, 10}, {540, 960}}, false},
        {"a display that is gone", {{-1500, 10}, {540, 960}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowPlacement::Reachable(c.window, displays), c.reachable);
    }
    EXPECT_FALSE(WindowPlacement::Reachable({{0, 0}, {540, 960}}, {})) << "no display";
}

TEST(WindowPlacementTest, TheKeptWindowOpensWhereItWasAndNeverLargerThanItsDisplay) {
    const std::vector<WindowRect> displays{{{0, 0}, {1920, 1040}}, {{1920, 0}, {1280, 984}}};
    struct Case {
        const char* name;
        std::optional<WindowRect> kept;
        Int2 size;  // the size for this run when `given`
        bool given;
        WindowPlacement::Choice choice;
    };
    // A kept window is moved only when it also had to shrink: 600 x 1000 at y = 50 ends at 1050,
    // past the 1040 available, and stays put. One of 600 x 1100 shrinks to 567 x 1040, and its x
    // becomes 1920 - 567 = 1353. When `placed` is false the position is just zero, and only the
    // size counts. In the last case y plus height exceeds a 32-bit int.
    const Case cases[] = {
        {"nothing kept: centred at the display's default size", std::nullopt, {540, 960}, false,
         {{{0, 0}, {527, 936}}, false}},
        {"kept and fitting: as it was", WindowRect{{100, 50}, {600, 1000}}, {540, 960}, false,
         {{{100, 50}, {600, 1000}}, true}},
        {"kept from a taller display: shrunk to the height, its shape kept, moved up", WindowRect{{100, 50}, {720, 1280}},
         {540, 960}, false, {{{100, 0}, {585, 1040}}, true}},
        {"kept wider than the display: shrunk to the width", WindowRect{{0, 10}, {3000, 500}}, {540, 960}, false,
         {{{0, 10}, {1920, 320}}, true}},
        {"on the second display, too tall for it", WindowRect{{2000, 0}, {1000, 2000}}, {540, 960}, false,
         {{{2000, 0}, {492, 984}}, true}},
        {"too large and hanging off the right: moved inside", WindowRect{{1800, 0}, {600, 1100}}, {540, 960}, false,
         {{{1353, 0}, {567, 1040}}, true}},
        {"a size given for this run is kept even when large", WindowRect{{100, 50}, {720, 1280}}, {1000, 2000}, true,
         {{{100, 50}, {1000, 2000}}, true}},
        {"kept on a display that is gone: centred", WindowRect{{-1500, 10}, {720, 1280}}, {540, 960}, false,
         {{{0, 0}, {527, 936}}, false}},
        {"a damaged store's huge size", WindowRect{{0, 0}, {2147483647, 2147483647}}, {540, 960}, false,
         {{{0, 0}, {1040, 1040}}, true}},
        {"a damaged store's place at the edge of the integers", WindowRect{{2147483000, 2147483000}, {600, 1000}},
         {540, 960}, false, {{{0, 0}, {527, 936}}, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowPlacement::Choice got = WindowPlacement::Choose(c.kept, displays, c.size, c.given);
        EXPECT_EQ(got.placed, c.choice.placed);
        EXPECT_EQ(got.window.position, c.choice.window.position);
        EXPECT_EQ(got.window.size, c.choice.window.size);
    }
    EXPECT_EQ(WindowPlacement::Choose(std::nullopt, {}, {540, 960}, false),
              (WindowPlacement::Choice{{{0, 0}, {540, 960}}, false}))
        << "no display reported";
}

TEST(WindowPlacementTest, TheWindowIsKeptAcrossStarts) {
    // The inner block closes the first store before the second opens the same file, so the window
    // read back comes from disk. Its negative x must survive too.
    ScratchDir dir;
    {
        PreferenceStore prefs(dir / "prefs.db");
        EXPECT_FALSE(WindowPlacement::Remembered(prefs)) << "nothing kept before the first run";
        WindowPlacement::Remember(prefs, {{-40, 25}, {600, 1000}});
    }
    PreferenceStore next(dir / "prefs.db");
    EXPECT_EQ(WindowPlacement::Remembered(next), (WindowRect{{-40, 25}, {600, 1000}}));
    // The empty size must also hide the good window remembered before it.
    WindowPlacement::Remember(next, {{0, 0}, {0, 500}});
    EXPECT_FALSE(WindowPlacement::Remembered(next)) << "an empty size is no window";
}

}  // namespace
