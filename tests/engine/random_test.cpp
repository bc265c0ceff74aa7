/*
 * Checks the engine's random generator through its public calls: the exact numbers a seed yields,
 * the bounds of the integer, float and circle draws, and the restart after reseeding. Each test
 * makes its own generators, so draws in one test cannot shift the sequence in another.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/Random.h"

using namespace eng;

namespace {

TEST(RandomTest, SameSeedSameChoicesOnEveryMachine) {
    Random a(42), b(42), c(43);
    std::vector<int> ra, rb, rc;
    for (int i = 0; i < 20; ++i) {
        ra.push_back(a.Range(0, 1000));
        rb.push_back(b.Range(0, 1000));
        rc.push_back(c.Range(0, 1000));
    }
    EXPECT_EQ(ra, rb);
    EXPECT_NE(ra, rc);
    // Fixed answers: a change of generator or of range mapping would silently change every
    // recorded run (--seed) and every scripted test that relies on one.
    Random d(7);
    EXPECT_EQ(d.Next(), 0xB358FAF74EF9765Aull);  // xoshiro256** seeded by splitmix64
    Random e(7);
    std::vector<int> dealt;
    for (int i = 0; i < 6; ++i) dealt.push_back(e.Range(1, 6));
    EXPECT_EQ(dealt, (std::vector<int>{4, 2, 5, 5, 5, 5}));
}

TEST(RandomTest, RangeCoversExactlyItsHalfOpenInterval) {
    Random r(1);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = r.Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(r.Range(5, 5), 5) << "empty range";
    // Reversed bounds count as empty too and give back the first argument.
    EXPECT_EQ(r.Range(5, 2), 5);
    // The span here is 2^32 - 1, more than an int can hold, so the width of a range has to be
    // worked out in a wider or unsigned type.
    int wide = r.Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

TEST(RandomTest, UnitValuesStayInRange) {
    Random r(9);
    for (int i = 0; i < 5000; ++i) {
        float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        Vec2 p = r.InsideUnitCircle();
        ASSERT_LE(p.x * p.x + p.y * p.y, 1.0f);
    }
}

TEST(RandomTest, ReseedingRestartsTheSequence) {
    Random r(3);
    int first = r.Range(0, 1 << 30);
    r.Range(0, 10);
    r.Seed(3);
    EXPECT_EQ(r.Range(0, 1 << 30), first);
    EXPECT_EQ(r.SeedValue(), 3u);
}

}  // namespace
