#include "engine/render/DamageRegion.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"

using namespace eng;

namespace {

constexpr int kNear = DamageRegion::kNear;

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

// A row of `n` 10x10 squares, 100 apart.
std::vector<SDL_Rect> Row(int n, int y = 0) {
    std::vector<SDL_Rect> row;
    for (int i = 0; i < n; ++i) row.push_back({100 * i, y, 10, 10});
    return row;
}

// All but the first.
std::vector<SDL_Rect> Tail(const std::vector<SDL_Rect>& rects) { return {rects.begin() + 1, rects.end()}; }

std::vector<SDL_Rect> Then(std::vector<SDL_Rect> a, const std::vector<SDL_Rect>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Rectangles added one by one and the set they make, in any order. Whatever goes in, the set
// keeps within its capacity and holds no two rectangles that overlap or nearly touch.
TEST(DamageRegion, JoinsRectanglesThatMeetAndTheCheapestPairPastItsCapacity) {
    static_assert(DamageRegion::kCapacity == 8, "the table's rows of squares fill exactly the capacity");
    struct Case {
        const char* what;
        std::vector<SDL_Rect> added;
        std::vector<SDL_Rect> expected;
        bool full = false;  // instead: as many as it holds, of any shape
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"empty rectangles add nothing", {{5, 5, 0, 10}, {5, 5, 10, -1}}, {}},
        {"one", {{3, 4, 10, 20}}, {{3, 4, 10, 20}}},
        {"two far apart stay apart", {{0, 0, 10, 10}, {300, 500, 20, 20}}, {{0, 0, 10, 10}, {300, 500, 20, 20}}},
        {"in one column but far apart", {{0, 0, 10, 10}, {0, 100, 10, 10}}, {{0, 0, 10, 10}, {0, 100, 10, 10}}},
        {"overlapping ones join", {{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 15, 15}}},
        {"one inside another", {{0, 0, 50, 50}, {10, 10, 5, 5}}, {{0, 0, 50, 50}}},
        {"apart by the near gap, they join", {{0, 0, 10, 10}, {10 + kNear, 0, 10, 10}}, {{0, 0, 20 + kNear, 10}}},
        {"diagonally within the gap, they join",
         {{0, 0, 10, 10}, {10 + kNear, 10 + kNear, 10, 10}},
         {{0, 0, 20 + kNear, 20 + kNear}}},
        {"a pixel past the gap, they stay apart",
         {{0, 0, 10, 10}, {11 + kNear, 0, 10, 10}},
         {{0, 0, 10, 10}, {11 + kNear, 0, 10, 10}}},
        {"one that bridges two joins all three",
         {{0, 0, 10, 10}, {40, 0, 10, 10}, {12, 2, 26, 4}},
         {{0, 0, 50, 10}}},
        // The first and the third alone are far from the second; their union is not.
        {"a union that reaches another joins it too",
         {{0, 0, 10, 50}, {100, 40, 10, 10}, {5, 0, 90, 5}},
         {{0, 0, 110, 50}}},
        {"as many as it holds", Row(8), Row(8)},
        // Past the capacity the new square and its nearest neighbour make the cheapest union.
        {"one more, next to the first",
         Then(Row(8), {{30, 0, 10, 10}}),
         Then({{0, 0, 40, 10}}, Tail(Row(8)))},
        // ... and when two old ones are closer together than the new one is to anything, they do.
        {"one more, far from all, while two are close",
         Then(Then(Row(6), {{600, 0, 10, 10}, {630, 0, 10, 10}}), {{0, 500, 10, 10}}),
         Then(Then(Row(6), {{600, 0, 40, 10}}), {{0, 500, 10, 10}})},
        // A cheapest union that meets a third takes it in as well.
        {"a forced union that meets another",
         Then({{0, 0, 10, 10}, {0, 40, 10, 10}, {18, 20, 10, 10}},
              Then(Row(5, 1000), {{0, 2000, 10, 10}})),
         Then({{0, 0, 28, 50}}, Then(Row(5, 1000), {{0, 2000, 10, 10}}))},
        {"many squares in a grid end in at most eight", [] {
             std::vector<SDL_Rect> grid;
             for (int y = 0; y < 6; ++y)
                 for (int x = 0; x < 6; ++x) grid.push_back({90 * x, 160 * y, 30, 30});
             return grid;
         }(), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DamageRegion region;
        for (const SDL_Rect& r : c.added) region.Add(r);
        const std::vector<SDL_Rect> got(region.begin(), region.end());
        ASSERT_LE(got.size(), DamageRegion::kCapacity);
        for (size_t i = 0; i < got.size(); ++i)
            for (size_t j = i + 1; j < got.size(); ++j) {
                SDL_Rect a = got[i];
                a.x -= kNear;
                a.y -= kNear;
                a.w += 2 * kNear;
                a.h += 2 * kNear;
                EXPECT_FALSE(SDL_HasIntersection(&a, &got[j])) << Show(got);
            }
        // Every pixel added is covered.
        for (const SDL_Rect& r : c.added) {
            if (r.w <= 0 || r.h <= 0) continue;
            int64_t covered = 0;
            for (const SDL_Rect& g : got) {
                SDL_Rect inside{};
                if (SDL_IntersectRect(&r, &g, &inside)) covered += int64_t(inside.w) * inside.h;
            }
            EXPECT_EQ(covered, int64_t(r.w) * r.h) << Show(got);
        }
        if (c.full) {
            EXPECT_EQ(got.size(), DamageRegion::kCapacity);
            continue;
        }
        EXPECT_EQ(Show(Sorted(got)), Show(Sorted(c.expected)));
        int64_t area = 0;
        for (const SDL_Rect& r : c.expected) area += int64_t(r.w) * r.h;
        EXPECT_EQ(region.Area(), area);
        EXPECT_EQ(region.Empty(), c.expected.empty());
    }
}

// A frame's damage: each change where it was and where it is, in rectangles of its own when
// changes are far apart, and only the part on the screen.
TEST(DamageRegion, OfADrawListHoldsEachChangeOnTheScreen) {
    char a = 0, b = 0;
    auto* ta = reinterpret_cast<SDL_Texture*>(&a);
    auto* tb = reinterpret_cast<SDL_Texture*>(&b);
    const SDL_Point screen{540, 960};
    auto list = [&](float ax, float bx, float offX) {
        DrawList l;
        l.Clear({0, 0, 0, 255});
        l.Fill({0, 0, 540, 960}, {30, 30, 30, 255});
        l.Copy(ta, {ax, 40, 50, 50}, 0, false, {255, 255, 255, 255});
        l.Copy(tb, {bx, 850, 50, 50}, 0, false, {255, 255, 255, 200});
        l.Copy(tb, {offX, 400, 50, 50}, 0, false, {255, 255, 255, 255});
        return l;
    };
    const DrawList before = list(40, 400, -200);
    struct Case {
        const char* what;
        DrawList now;
        size_t rects;
        int64_t most;  // pixels at most
    };
    // A change's reach is its rectangle and two pixels all round; a move covers both places.
    const Case cases[] = {
        {"one corner and the other", list(44, 396, -200), 2, 2 * 58 * 54},
        {"one of them", list(40, 390, -200), 1, 64 * 54},
        {"off the screen", list(40, 400, -300), 0, 0},
        {"half off the screen", list(40, 400, -25), 1, 27 * 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto damage = c.now.Damage(before, screen);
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
