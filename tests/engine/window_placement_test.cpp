#include <gtest/gtest.h>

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

TEST(WindowPlacementTest, TheWindowIsKeptAcrossStarts) {
    ScratchDir dir;
    {
        PreferenceStore prefs(dir / "prefs.db");
        EXPECT_FALSE(WindowPlacement::Remembered(prefs)) << "nothing kept before the first run";
        WindowPlacement::Remember(prefs, {{-40, 25}, {600, 1000}});
    }
    PreferenceStore next(dir / "prefs.db");
    EXPECT_EQ(WindowPlacement::Remembered(next), (WindowRect{{-40, 25}, {600, 1000}}));
    WindowPlacement::Remember(next, {{0, 0}, {0, 500}});
    EXPECT_FALSE(WindowPlacement::Remembered(next)) << "an empty size is no window";
}

}  // namespace
