#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

using namespace eng;

namespace {

constexpr float Eps = 1e-4f;

void ExpectNear(Vec3 actual, Vec3 expected, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, Eps) << what;
    EXPECT_NEAR(actual.y, expected.y, Eps) << what;
    EXPECT_NEAR(actual.z, expected.z, Eps) << what;
}

class TransformTest : public ::testing::Test {
protected:
    void TearDown() override { SceneManager::Reset(); }
};

TEST_F(TransformTest, WorldPositionAndScaleComposeThroughParents) {
    GameObject& root = GameObject::Create("Root");
    GameObject& child = GameObject::Create("Child", &root);
    GameObject& leaf = GameObject::Create("Leaf", &child);
    root.transform().SetLocalPosition({10, 0, 0});
    root.transform().SetLocalScale({2, 2, 1});
    child.transform().SetLocalPosition({1, 1, 0});
    leaf.transform().SetLocalPosition({0, 0.5f, 3});
    leaf.transform().SetLocalScale({0.5f, 1, 1});
    ExpectNear(child.transform().Position(), {12, 2, 0});
    ExpectNear(leaf.transform().Position(), {12, 3, 3});
    ExpectNear(leaf.transform().LossyScale(), {1, 2, 1});
    // A change up the chain reaches the cached world values below.
    root.transform().SetLocalPosition({0, 0, 0});
    ExpectNear(leaf.transform().Position(), {2, 3, 3});
}

TEST_F(TransformTest, RotationsTurnAboutZThenXThenY) {
    GameObject& o = GameObject::Create("O");
    struct Case { Vec3 euler; Vec3 local; Vec3 world; };
    const Case cases[] = {
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},     // counter-clockwise seen from the camera
        {{0, 0, -90}, {1, 0, 0}, {0, -1, 0}},
        {{0, 0, 45}, {1, 0, 0}, {0.70711f, 0.70711f, 0}},
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},    // a quarter turn about Y leaves no width on screen
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // Z first, then Y: x goes to y, which Y leaves alone.
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        o.transform().SetLocalEulerAngles(c.euler);
        ExpectNear(o.transform().TransformPoint(c.local), c.world);
    }
}

TEST_F(TransformTest, SetPositionUnderATurnedScaledParentLandsOnTheWorldPoint) {
    GameObject& parent = GameObject::Create("P");
    parent.transform().SetLocalPosition({3, -2, 1});
    parent.transform().SetLocalEulerAngles({0, 0, 30});
    parent.transform().SetLocalScale({2, 0.5f, 1});
    GameObject& child = GameObject::Create("C", &parent);
    child.transform().SetPosition({-4, 7, 5});
    ExpectNear(child.transform().Position(), {-4, 7, 5});
    ExpectNear(child.transform().InverseTransformPoint(child.transform().TransformPoint({1, 2, 3})), {1, 2, 3});
}

TEST_F(TransformTest, VersionMovesWithAnyChangeUpTheChainIncludingReparenting) {
    GameObject& a = GameObject::Create("A");
    GameObject& b = GameObject::Create("B");
    GameObject& c = GameObject::Create("C", &a);
    uint64_t v = c.transform().Version();
    a.transform().SetLocalPosition({1, 0, 0});
    EXPECT_GT(c.transform().Version(), v);
    v = c.transform().Version();
    a.transform().SetLocalPosition({1, 0, 0});  // same value: nothing changed
    EXPECT_EQ(c.transform().Version(), v);
    c.SetParent(&b);  // keeps local values, so the world position follows the new parent
    EXPECT_GT(c.transform().Version(), v);
    ExpectNear(c.transform().Position(), {0, 0, 0});
}

// A world position asked once and kept follows every later change above it, however far up, and
// the change of a new parent after a move.
TEST_F(TransformTest, AKeptWorldPositionFollowsEveryChangeAboveIt) {
    GameObject& top = GameObject::Create("Top");
    GameObject& mid = GameObject::Create("Mid", &top);
    GameObject& leaf = GameObject::Create("Leaf", &mid);
    GameObject& other = GameObject::Create("Other");
    leaf.transform().SetLocalPosition({1, 0, 0});
    struct Step {
        const char* change;
        std::function<void()> apply;
        Vec3 world;
    };
    const Step steps[] = {
        {"nothing", [] {}, {1, 0, 0}},
        {"the top moved", [&] { top.transform().SetLocalPosition({10, 0, 0}); }, {11, 0, 0}},
        {"the middle scaled", [&] { mid.transform().SetLocalScale({2, 2, 2}); }, {12, 0, 0}},
        {"the top turned", [&] { top.transform().SetLocalEulerAngles({0, 0, 90}); }, {10, 2, 0}},
        {"the middle moved elsewhere", [&] { mid.SetParent(&other); }, {2, 0, 0}},
        {"the new parent moved", [&] { other.transform().SetLocalPosition({0, 5, 0}); }, {2, 5, 0}},
        {"the old parent moved", [&] { top.transform().SetLocalPosition({-10, 0, 0}); }, {2, 5, 0}},
        {"the leaf itself moved", [&] { leaf.transform().SetLocalPosition({0, 1, 0}); }, {0, 7, 0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply();
        ExpectNear(leaf.transform().Position(), step.world);
    }
    // An object made under a parent that has moved starts from where the parent is.
    GameObject& late = GameObject::Create("Late", &mid);
    ExpectNear(late.transform().Position(), {0, 5, 0});
}

TEST_F(TransformTest, AFlattenedParentDoesNotPoisonWorldPoints) {
    GameObject& p = GameObject::Create("P");
    p.transform().SetLocalScale({0, 0, 0});  // a ball shrunk away by a filter animation
    GameObject& c = GameObject::Create("C", &p);
    const Vec3 local = c.transform().InverseTransformPoint({1, 1, 1});
    EXPECT_TRUE(std::isfinite(local.x) && std::isfinite(local.y) && std::isfinite(local.z));
}

}  // namespace
