/*
 * Compares EaseValue with a table of expected values at a quarter, a half and three quarters of
 * the way. Both table tests walk kCases, so a new row there is also checked at its ends and
 * outside 0 to 1, where the result must be held at 0 or 1. The bounce gets a test of its own
 * around its joints, and the last test pins the default ease.
 */
#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

using namespace eng;

namespace {

struct EaseCase {
    const char* name;
    Ease ease;
    float quarter, half, threeQuarters;
};

// Values of the standard formulas (sine in 1 - cos(t pi / 2), circ in 1 - sqrt(1 - t^2), the
// four-part bounce, ...).
const EaseCase kCases[] = {
    {"Linear", Ease::Linear, 0.25f, 0.5f, 0.75f},
    {"InSine", Ease::InSine, 0.0761205f, 0.2928932f, 0.6173166f},
    {"OutSine", Ease::OutSine, 0.3826834f, 0.7071068f, 0.9238795f},
    {"InOutSine", Ease::InOutSine, 0.1464466f, 0.5f, 0.8535534f},
    {"InQuad", Ease::InQuad, 0.0625f, 0.25f, 0.5625f},
    {"OutQuad", Ease::OutQuad, 0.4375f, 0.75f, 0.9375f},
    {"InOutQuad", Ease::InOutQuad, 0.125f, 0.5f, 0.875f},
    {"InCirc", Ease::InCirc, 0.0317542f, 0.1339746f, 0.3385622f},
    {"OutBounce", Ease::OutBounce, 0.4726563f, 0.765625f, 0.9726563f},
};

TEST(EaseTest, EveryEaseHitsItsEndPointsExactly) {
    for (const auto& c : kCases) {
        EXPECT_EQ(EaseValue(c.ease, 0.0f), 0.0f) << c.name;
        EXPECT_EQ(EaseValue(c.ease, 1.0f), 1.0f) << c.name;
        EXPECT_EQ(EaseValue(c.ease, -0.5f), 0.0f) << c.name << " below the range";
        EXPECT_EQ(EaseValue(c.ease, 1.5f), 1.0f) << c.name << " above the range";
    }
}

TEST(EaseTest, MidValuesFollowTheStandardFormulas) {
    for (const auto& c : kCases) {
        EXPECT_NEAR(EaseValue(c.ease, 0.25f), c.quarter, 1e-5f) << c.name;
        EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.half, 1e-5f) << c.name;
        EXPECT_NEAR(EaseValue(c.ease, 0.75f), c.threeQuarters, 1e-5f) << c.name;
    }
}

TEST(EaseTest, BounceTouchesOneAtEachSegmentJoint) {
    // The bounces land (value 1) at the joints 1/2.75, 2/2.75 (approached from the left), which a
    // wrong segment offset breaks.
    EXPECT_NEAR(EaseValue(Ease::OutBounce, 1 / 2.75f), 1.0f, 1e-5f);
    // Coming from the left keeps the second arc in use: 0.75 + 7.5625 * (0.5 / 2.75)^2 = 1. The
    // step back of 1e-6 changes the value slightly, hence the wider tolerance.
    EXPECT_NEAR(EaseValue(Ease::OutBounce, 2 / 2.75f - 1e-6f), 1.0f, 1e-4f);
    EXPECT_NEAR(EaseValue(Ease::OutBounce, 2.5f / 2.75f - 1e-6f), 1.0f, 1e-4f);
    // The lowest point of the second arc, halfway between its two landings.
    EXPECT_NEAR(EaseValue(Ease::OutBounce, 1.5f / 2.75f), 0.75f, 1e-5f);
}

TEST(EaseTest, DefaultIsOutQuad) { EXPECT_EQ(kDefaultEase, Ease::OutQuad); }

}  // namespace
