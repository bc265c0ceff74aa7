#include "engine/render/DamageRegion.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"

using namespace eng;

namespace {

constexpr int64_t kJoinWaste = DamageRegion::kJoinWaste;

std::string Show(const std::vector<SDL_Rect>& rects) {
    std::string s;
    for (const SDL_Rect& r : rects)
        s += "{" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
             std::to_string(r.h) + "} ";
    return s;
}

std::vector<SDL_Rect> Sorted(std::vector<SDL_Rect> rects) {
    std::sort(rects.begin(), rects.end(),
              [](const SDL_Rect& a, const SDL_Rect& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return rects;
}

// A row of `n` 100x100 squares, 300 apart: any two of them waste far more than a rectangle costs.
std::vector<SDL_Rect> Row(int n, int y = 0) {
    std::vector<SDL_Rect> row;
    for (int i = 0; i < n; ++i) row.push_back({300 * i, y, 100, 100});
    return row;
}

// All but the first.
std::vector<SDL_Rect> Tail(const std::vector<SDL_Rect>& rects) { return {rects.begin() + 1, rects.end()}; }

std::vector<SDL_Rect> Then(std::vector<SDL_Rect> a, const std::vector<SDL_Rect>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DamageRegion, WasteIsWhatAUnionCoversAndNeitherRectangleDoes) {
    struct Case {
        const char* what;
        SDL_Rect a, b;
        int64_t waste;
    };
    const Case cases[] = {
        {"one inside the other", {0, 0, 100, 100}, {10, 10, 20, 20}, 0},
        {"side by side", {0, 0, 100, 50}, {100, 0, 100, 50}, 0},
        {"a gap between", {0, 0, 100, 50}, {130, 0, 100, 50}, 30 * 50},
        {"overlapping at a corner", {0, 0, 100, 100}, {90, 90, 100, 100}, 190 * 190 - 2 * 100 * 100 + 10 * 10},
        {"a bar across a square", {0, 100, 480, 30}, {200, 80, 70, 70}, 480 * 70 - 480 * 30 - 70 * 70 + 70 * 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DamageRegion::Waste(c.a, c.b), c.waste);
        EXPECT_EQ(DamageRegion::Waste(c.b, c.a), c.waste);
    }
}

// Rectangles added one by one and the set they make, in any order. Whatever goes in, the set
// keeps within its capacity, covers every pixel added and holds no two rectangles that would join.
TEST(DamageRegion, JoinsRectanglesThatWasteLittleAndTheCheapestPairPastItsCapacity) {
    static_assert(DamageRegion::kCapacity == 8, "the table's rows of squares fill exactly the capacity");
    static_assert(kJoinWaste >= 30 * 100 && kJoinWaste < 50 * 100, "the table's gaps are either side of it");
    struct Case {
        const char* what;
        std::vector<SDL_Rect> added;
        std::vector<SDL_Rect> expected;
        bool any = false;  // instead: any set that holds the invariants
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"empty rectangles add nothing", {{5, 5, 0, 10}, {5, 5, 10, -1}}, {}},
        {"one", {{3, 4, 10, 20}}, {{3, 4, 10, 20}}},
        {"two far apart stay apart", {{0, 0, 10, 10}, {300, 500, 20, 20}}, {{0, 0, 10, 10}, {300, 500, 20, 20}}},
        {"in one column, apart by more than a rectangle costs",
         {{0, 0, 100, 100}, {0, 150, 100, 100}},
         {{0, 0, 100, 100}, {0, 150, 100, 100}}},
        {"overlapping much, they join", {{0, 0, 100, 100}, {5, 3, 100, 100}}, {{0, 0, 105, 103}}},
        {"one inside another", {{0, 0, 50, 50}, {10, 10, 5, 5}}, {{0, 0, 50, 50}}},
        {"a narrow gap between, they join", {{0, 0, 100, 100}, {130, 0, 100, 100}}, {{0, 0, 230, 100}}},
        {"overlapping at a corner, they stay apart",
         {{0, 0, 100, 100}, {90, 90, 100, 100}},
         {{0, 0, 100, 100}, {90, 90, 100, 100}}},
        {"a bar across a square, they stay apart",
         {{0, 100, 480, 30}, {200, 80, 70, 70}},
         {{0, 100, 480, 30}, {200, 80, 70, 70}}},
        // The first and the second are too far apart to join, until the third fills the gap.
        {"one that fills a gap joins all three",
         {{0, 0, 100, 100}, {150, 0, 100, 100}, {100, 0, 50, 100}},
         {{0, 0, 250, 100}}},
        {"as many as it holds", Row(8), Row(8)},
        // Past the capacity the new square and its nearest neighbour make the cheapest union.
        {"one more, next to the first", Then(Row(8), {{150, 0, 100, 100}}), Then({{0, 0, 250, 100}}, Tail(Row(8)))},
        // ... and when two old ones are closer together than the new one is to anything, they do.
        {"one more, far from all, while two are close",
         Then(Then(Row(6), {{1800, 0, 100, 100}, {1950, 0, 100, 100}}), {{0, 1000, 100, 100}}),
         Then(Then(Row(6), {{1800, 0, 250, 100}}), {{0, 1000, 100, 100}})},
        // A cheapest union that another joins takes it in as well (the strip wastes too much
        // with either square alone).
        {"a forced union that another joins",
         Then({{0, 0, 100, 100}, {0, 150, 100, 100}, {100, 0, 20, 250}}, Then(Row(5, 1000), {{0, 2000, 100, 100}})),
         Then({{0, 0, 120, 250}}, Then(Row(5, 1000), {{0, 2000, 100, 100}}))},
        {"many squares in a grid",
         [] {
             std::vector<SDL_Rect> grid;
             for (int y = 0; y < 6; ++y)
                 for (int x = 0; x < 6; ++x) grid.push_back({150 * x, 200 * y, 60, 60});
             return grid;
         }(),
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DamageRegion region;
        for (const SDL_Rect& r : c.added) region.Add(r);
        const std::vector<SDL_Rect> got(region.begin(), region.end());
        ASSERT_LE(got.size(), DamageRegion::kCapacity);
        for (size_t i = 0; i < got.size(); ++i)
            for (size_t j = i + 1; j < got.size(); ++j) EXPECT_GT(DamageRegion::Waste(got[i], got[j]), kJoinWaste) << Show(got);
        // Every pixel added is covered.
        for (const SDL_Rect& r : c.added) {
            if (r.w <= 0 || r.h <= 0) continue;
            for (int y = r.y; y < r.y + r.h; y += 3)
                for (int x = r.x; x < r.x + r.w; x += 3) {
                    const SDL_Point p{x, y};
                    ASSERT_TRUE(std::any_of(got.begin(), got.end(), [&](const SDL_Rect& g) { return SDL_PointInRect(&p, &g); }))
                        << x << "," << y << " in " << Show(got);
                }
        }
        int64_t area = 0;
        for (const SDL_Rect& r : got) area += int64_t(r.w) * r.h;
        EXPECT_EQ(region.Area(), area);
        if (c.any) continue;
        EXPECT_EQ(Show(Sorted(got)), Show(Sorted(c.expected)));
        EXPECT_EQ(region.Empty(), c.expected.empty());
    }
}

// A frame's damage: each change where it was and where it is, each shape put in or taken out
// where it reaches, in rectangles of their own when far apart, and only the part on the screen.
TEST(DamageRegion, OfADrawListHoldsEachChangeOnTheScreen) {
    char a = 0, b = 0;
    auto* ta = reinterpret_cast<SDL_Texture*>(&a);
    auto* tb = reinterpret_cast<SDL_Texture*>(&b);
    const SDL_Point screen{540, 960};
    auto list = [&](float ax, float bx, float offX, bool extra) {
        DrawList l;
        l.Clear({0, 0, 0, 255});
        l.Fill({0, 0, 540, 960}, {30, 30, 30, 255});
        l.Copy(ta, {ax, 40, 50, 50}, 0, false, {255, 255, 255, 255});
        if (extra) l.Copy(ta, {300, 600, 30, 30}, 0, false, {255, 255, 255, 255});
        l.Copy(tb, {bx, 850, 50, 50}, 0, false, {255, 255, 255, 200});
        l.Copy(tb, {offX, 400, 50, 50}, 0, false, {255, 255, 255, 255});
        return l;
    };
    const DrawList before = list(40, 400, -200, false);
    struct Case {
        const char* what;
        DrawList now;
        bool backwards;  // the damage from `now` back to the list before
        size_t rects;
        int64_t most;    // pixels at most
    };
    // A change's reach is its rectangle and two pixels all round; a move covers both places.
    const Case cases[] = {
        {"one corner and the other", list(44, 396, -200, false), false, 2, 2 * 58 * 54},
        {"one of them", list(40, 390, -200, false), false, 1, 64 * 54},
        {"off the screen", list(40, 400, -300, false), false, 0, 0},
        {"half off the screen", list(40, 400, -25, false), false, 1, 27 * 54},
        {"a shape put in among them", list(40, 400, -200, true), false, 1, 34 * 34},
        {"a shape taken out from among them", list(40, 400, -200, true), true, 1, 34 * 34},
        {"a shape put in and one moved far from it", list(44, 400, -200, true), false, 2, 34 * 34 + 58 * 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto damage = c.backwards ? before.Damage(c.now, screen) : c.now.Damage(before, screen);
        ASSERT_TRUE(damage);
        EXPECT_EQ(damage->Size(), c.rects);
        EXPECT_LE(damage->Area(), c.most);
        EXPECT_GE(damage->Area(), c.most * 3 / 4);
        for (const SDL_Rect& r : *damage) {
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.x + r.w, screen.x);
            EXPECT_LE(r.y + r.h, screen.y);
        }
    }
}

}  // namespace
