/*
 * Checks the pooled lines that link two cells: position, angle, colour, and returning them singly
 * or all at once. Tests rent through _lines with a start and an end point, then inspect the active
 * children of the [Line] object to see what is shown. A line is found again by its two end points
 * in the order they were rented.
 */
#include <gtest/gtest.h>

#include "PoolKit.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "node/Line.h"

namespace {

class LineTest : public board_test::PoolKit {
protected:
    // The shown lines, found in the scene (the pool keeps no list of them).
    std::vector<eng::GameObject*> Shown() {
        std::vector<eng::GameObject*> out;
        // Pooled lines stay in the scene as inactive children, so only the active ones are on
        // loan.
        for (auto& child : eng::GameObject::Find("[Line]")->Children())
            if (child->ActiveSelf()) out.push_back(child.get());
        return out;
    }
};

void ExpectNear(eng::Vec3 a, eng::Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

}  // namespace

TEST_F(LineTest, ALineSitsHalfWayAndPointsFromStartToEnd) {
    struct Case {
        eng::Int2 from, to;
        eng::Vec3 middle;
        float angle;
    };
    // Neighbouring cell centres are 1.8 apart, starting at 0.9. From (0,0) to (1,1) a line runs
    // from 0.9 to 2.7 on both axes, so its middle is 1.8 and its angle 45.
    const Case cases[] = {
        {{0, 0}, {1, 1}, {1.8f, 1.8f, 10}, 45},   {{2, 2}, {2, 1}, {4.5f, 3.6f, 10}, -90},
        {{1, 1}, {2, 1}, {3.6f, 2.7f, 10}, 0},    {{1, 1}, {1, 2}, {2.7f, 3.6f, 10}, 90},
        {{2, 2}, {1, 1}, {3.6f, 3.6f, 10}, -135}, {{1, 1}, {0, 1}, {1.8f, 2.7f, 10}, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.from.x << "," << c.from.y << ")->(" << c.to.x << "," << c.to.y << ")");
        eng::Vec3 start = CellCentre(c.from.x, c.from.y), end = CellCentre(c.to.x, c.to.y);
        _lines->RentLine(start, end, eng::Color{1, 0, 0, 1});
        auto shown = Shown();
        ASSERT_EQ(shown.size(), 1u);
        eng::Transform& t = shown[0]->transform();
        ExpectNear(t.Position(), c.middle);
        EXPECT_NEAR(t.LocalEulerAngles().z, c.angle, 1e-3);
        // The art's +x end lies towards `end`.
        eng::Vec3 tip = t.TransformPoint({0.5f, 0, 0}) - c.middle;
        eng::Vec3 d = end - start;
        // A positive dot product rules out a line turned backwards, and the zero cross product
        // below rules out any tilt.
        EXPECT_GT(tip.x * d.x + tip.y * d.y, 0.f);
        EXPECT_NEAR(tip.x * d.y - tip.y * d.x, 0.f, 1e-4);
        // Returned within the loop so that the next case again finds exactly one line.
        _lines->ReturnLine(start, end);
        EXPECT_TRUE(Shown().empty());
    }
}

TEST_F(LineTest, TheLineTakesTheColourItIsGiven) {
    eng::Color c{0.2f, 0.6f, 0.9f, 1};
    _lines->RentLine(CellCentre(0, 0), CellCentre(1, 0), c);
    EXPECT_EQ(Shown()[0]->FindChild("Stroke")->GetComponent<eng::SpriteRenderer>()->Color(), c);
}

TEST_F(LineTest, BackingUpReturnsExactlyTheLastLink) {
    eng::Vec3 a = CellCentre(0, 0), b = CellCentre(1, 0), c = CellCentre(1, 1);
    _lines->RentLine(a, b, {});
    _lines->RentLine(b, c, {});
    ASSERT_EQ(_lines->LineCount(), 2);
    // Remembered by position, so the check below can tell which of the two lines survived.
    eng::Vec3 firstAt = Shown()[0]->transform().Position();
    _lines->ReturnLine(b, c);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0]->transform().Position(), firstAt);
    EXPECT_EQ(_lines->LineCount(), 1);
}

TEST_F(LineTest, TheKeyKnowsTheDirection) {
    eng::Vec3 a = CellCentre(0, 0), b = CellCentre(1, 0);
    _lines->RentLine(a, b, {});
    eng::log::Capture log;
    // Start and end are part of the key in that order, so a swapped pair misses the rented line.
    _lines->ReturnLine(b, a);  // no line from b to a: an error line, nothing else
    EXPECT_TRUE(log.Contains("ReturnLine: no line", eng::log::Level::Error));
    EXPECT_EQ(_lines->LineCount(), 1);
    EXPECT_NE(game::LineController::Key(a, b), game::LineController::Key(b, a));
}

TEST_F(LineTest, ReturnAllEmptiesAndIsHarmlessWhenEmpty) {
    _lines->ReturnAllLines();
    // Walks the board row by row, wrapping from (4,0) to (0,1), so each of the 24 links has a
    // different start and no two keys clash.
    for (int i = 0; i < 24; ++i) _lines->RentLine(CellCentre(i % 5, i / 5), CellCentre((i + 1) % 5, (i + 1) / 5), {});
    EXPECT_EQ(Shown().size(), 24u);
    _lines->ReturnAllLines();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(_lines->LineCount(), 0);
    EXPECT_EQ(eng::GameObject::Find("[Line]")->Children().size(), 25u);  // nothing made beyond the preload
    EXPECT_EQ(eng::Dump::Build()["lines"], 0);
}
