/*
 * Tests a single ball: its look for each value and kind, and the animations it runs. While an
 * animation runs, a flag is set in State(), and that flag decides whether a further request is
 * taken, dropped or made to stop another one. The tests start animations, advance time by frames
 * with RunMs, and look at scale, label, value and flags at chosen moments. Returning a ball to the
 * pool must end all of this, because the same object is handed out again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PoolKit.h"
#include "core/ConstGame.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/GameObject.h"
#include "node/Node.h"

using board_test::RunMs;
using game::ENodeState;
using game::Node;
using game::NState;

namespace {

class NodeTest : public board_test::PoolKit {
protected:
    // Reads the child objects directly, so the tests see what is drawn and not only what the ball
    // reports. A renamed child would end in a null dereference here.
    static const eng::SpriteRenderer& Sprite(const Node& n, const char* child) {
        return *n.gameObject().FindChild(child)->GetComponent<eng::SpriteRenderer>();
    }
    static std::string Label(const Node& n) {
        return n.gameObject().FindChild("Text")->GetComponent<eng::TextMesh>()->Text();
    }
    static bool Overlay(const Node& n) { return n.gameObject().FindChild("PPBall")->ActiveSelf(); }
    static float Scale(const Node& n) { return n.transform().LocalScale().x; }
    // Flags can be combined, so this asks whether the given one is set, not whether it is the only
    // one.
    static bool Has(const Node& n, NState flag) { return (n.State() & flag) == flag; }
};

constexpr eng::Vec3 Pulse{0.1f, 0.1f, 0.1f};

}  // namespace

TEST_F(NodeTest, ShowPicksTheBackgroundByTheParityOfTheTens) {
    Node& n = Place(0, 0, 9);
    // Labels show two to the power of the value: 9 gives 512, 13 gives 8192 shown as 8K, and 20
    // gives 1048576 shown as 1M. Their tens digits 0, 1 and 2 pick Bkg1, Bkg2 and Bkg1.
    EXPECT_EQ(Label(n), "512");
    EXPECT_TRUE(Sprite(n, "Bkg1").Enabled());
    EXPECT_FALSE(Sprite(n, "Bkg2").Enabled());
    EXPECT_EQ(n.Color(), eng::Color::FromHtml("#ff7667").value());

    n.Show(13);
    EXPECT_EQ(Label(n), "8K");
    EXPECT_FALSE(Sprite(n, "Bkg1").Enabled());
    EXPECT_TRUE(Sprite(n, "Bkg2").Enabled());
    EXPECT_EQ(n.Color(), eng::Color::FromHtml("#f15b43").value());

    n.Show(20);
    EXPECT_EQ(Label(n), "1M");
    EXPECT_TRUE(Sprite(n, "Bkg1").Enabled());
}

TEST_F(NodeTest, OnlyTheRewardKindShowsTheOverlay) {
    Node& reward = Place(0, 0, 3, ENodeState::EPPBall);
    Node& corner = Place(1, 0, 3, ENodeState::EPPCorner);
    EXPECT_TRUE(Overlay(reward));
    EXPECT_FALSE(Overlay(corner));
    // Changing the kind must also hide an overlay that is already showing.
    reward.RefreshState(ENodeState::ENormal);
    EXPECT_FALSE(Overlay(reward));
    // A re-show keeps the kind it has.
    corner.Show(4);
    EXPECT_EQ(corner.NodeState(), ENodeState::EPPCorner);
    EXPECT_FALSE(Overlay(corner));
}

// Every flagged animation holds its flag for its length and lets it go afterwards.
TEST_F(NodeTest, FlagsLastAsLongAsTheirAnimation) {
    struct Case {
        const char* name;
        NState flag;
        int lasts;
        std::function<void(Node&)> start;
    };
    // A shuffle has two parts, 330 and 120, so its flag lasts 450. A reset takes no length and
    // shares the Double flag, which is why the two exclude each other.
    const Case cases[] = {
        {"select", NState::Select, 330, [](Node& n) { n.DoSelectTween(330); }},
        {"merge", NState::Merge, 120, [](Node& n) { n.DoMergeTween(eng::Vec3::One(), 120); }},
        {"merge return", NState::Merge, 120,
         [](Node& n) { n.DoMergeReturnTween({4.5f, 4.5f, 10}, eng::Vec3::One(), 120).Forget(); }},
        {"fall rent", NState::Fall, 120, [](Node& n) { n.DoFallRentTween({0.2f, 0.2f, 0.2f}, 120); }},
        {"fall move", NState::Fall, 444, [](Node& n) { n.DoFallMoveTween({0.9f, 0.9f, 10}, 444); }},
        {"shuffle", NState::Shuffle, 450,
         [](Node& n) { n.DoShuffleMoveTween({8.1f, 8.1f, 10}, {0, -0.16f, 0}, 330, 120); }},
        {"filter", NState::Filter, 330, [](Node& n) { n.DoFilterReturnTween({0, 0, 0}, 330).Forget(); }},
        {"double", NState::Double, 330, [](Node& n) { n.DoDoubleTween(1, {0, 90, 0}, 330); }},
        {"reset", NState::Double, 330, [](Node& n) { n.DoResetTween(5); }},
    };
    int x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own cell and ball, so no flag is left over from the case before.
        Node& n = Place(x % 5, x / 5, 3);
        ++x;
        c.start(n);
        EXPECT_EQ(n.State(), c.flag);
        // Looks two frames before the end, then one frame after it, which pins the flag's length
        // without depending on the exact frame it ends in.
        RunMs(c.lasts - 2 * board_test::FrameMs);
        EXPECT_EQ(n.State(), c.flag);
        RunMs(3 * board_test::FrameMs);
        EXPECT_EQ(n.State(), NState::None);
    }
}

TEST_F(NodeTest, SelectingAPulsingBallStopsThePulseFirst) {
    Node& n = Place(2, 2, 4);
    n.DoHitTween(Pulse, 500);
    RunMs(120);
    // Makes sure the pulse really has enlarged the ball, otherwise the return to 1 below would
    // prove nothing.
    ASSERT_GT(Scale(n), 1.01f);
    n.DoSelectTween(330);
    EXPECT_FALSE(Has(n, NState::Hit));
    EXPECT_FLOAT_EQ(Scale(n), 1.f);  // the select scale starts from 1
    RunMs(400);
    EXPECT_NEAR(Scale(n), 1.12f, 1e-4);
    // Longer than one whole 500 ms pulse, so a pulse still running would have shown itself.
    RunMs(600);
    EXPECT_NEAR(Scale(n), 1.12f, 1e-4);  // no pulse carries on underneath
}

TEST_F(NodeTest, ASecondSelectWhileTheFirstRunsIsDropped) {
    Node& n = Place(0, 0, 4);
    n.DoSelectTween(330);
    RunMs(48);
    // Does not clear the Select flag. That lasts until 330 ms from the first call, so the select
    // that follows at 48 ms is refused.
    n.DoUnselectTween(240);
    n.DoSelectTween(330);  // dropped: the unselect goes on
    // Now 348 ms after the first select: the unselect has finished and the flag is gone.
    RunMs(300);
    EXPECT_NEAR(Scale(n), 1.f, 1e-4);
    n.DoSelectTween(330);  // the first one's time is up: taken
    RunMs(400);
    EXPECT_NEAR(Scale(n), 1.12f, 1e-4);
}

TEST_F(NodeTest, DoubleOnFiveTwelveShowsOneKHalfWay) {
    Node& n = Place(0, 0, 9);
    n.DoDoubleTween(1, {0, 90, 0}, 330);
    // The value changes in the middle of the turn, at 165 of 330 ms. This stops at 144, and the
    // next step reaches 192.
    RunMs(144);
    EXPECT_EQ(Label(n), "512");
    EXPECT_EQ(n.P(), 9);
    RunMs(48);
    EXPECT_EQ(Label(n), "1K");
    EXPECT_EQ(n.P(), 10);
    EXPECT_FALSE(Sprite(n, "Bkg1").Enabled());
    EXPECT_TRUE(Sprite(n, "Bkg2").Enabled());
    RunMs(200);
    EXPECT_NEAR(n.transform().LocalEulerAngles().y, 0.f, 1e-3);  // the turn comes back
}

TEST_F(NodeTest, AResetDuringADoubleIsDropped) {
    Node& n = Place(0, 0, 3);
    n.DoDoubleTween(1, {0, 90, 0}, 330);
    RunMs(48);
    // Refused because the double is still running, so the value ends at 3 + 1 = 4 and the label at
    // 16.
    n.DoResetTween(7);
    RunMs(400);
    EXPECT_EQ(n.P(), 4);
    EXPECT_EQ(Label(n), "16");
}

TEST_F(NodeTest, FallRentOnAFallingBallDoesNothingAtAll) {
    Node& n = Place(0, 1, 3);
    n.DoFallMoveTween(CellCentre(0, 0), 444);
    // An odd scale set by hand, so that any write by the refused call would be visible.
    n.transform().SetLocalScale({0.5f, 0.5f, 0.5f});
    n.DoFallRentTween({0.2f, 0.2f, 0.2f}, 120);
    EXPECT_FLOAT_EQ(Scale(n), 0.5f);  // not even the scale reset
}

TEST_F(NodeTest, UnHitStopsThePulseOfASelectedBall) {
    Node& n = Place(0, 0, 3);
    n.DoSelectTween(330);
    // A pulse may start on a selected ball and both flags stay set. The other way round, selecting
    // ends the pulse.
    n.DoHitTween(Pulse, 500);
    EXPECT_EQ(n.State(), NState::Select | NState::Hit);
    n.DoUnHitTween();
    EXPECT_EQ(n.State(), NState::Select);
    // Lets the select animation finish first, so that afterwards only a leftover pulse could still
    // change the scale.
    RunMs(700);
    float settled = Scale(n);
    RunMs(250);
    EXPECT_FLOAT_EQ(Scale(n), settled);
}

TEST_F(NodeTest, TheHintPulseLoopsUntilStopped) {
    Node& n = Place(0, 0, 3);
    n.DoHitTween(Pulse, 500);
    n.DoHitTween(Pulse, 500);  // already pulsing: nothing new
    float peak = 1;
    for (int i = 0; i < 120; ++i) {  // almost four loops
        // Steps frame by frame, since looking only at the end could miss the highest point.
        board_test::Frame();
        peak = std::max(peak, Scale(n));
    }
    EXPECT_NEAR(peak, 1.1f, 0.01f);
    EXPECT_GT(Scale(n), 1.001f);
    n.DoUnHitTween();
    // Stopping puts the scale back to 1 at once, not at the end of the loop.
    EXPECT_FLOAT_EQ(Scale(n), 1.f);
    RunMs(300);
    EXPECT_FLOAT_EQ(Scale(n), 1.f);
}

TEST_F(NodeTest, ASecondFilterCompletesAtOnce) {
    Node& n = Place(0, 0, 3);
    eng::Task<> first = n.DoFilterReturnTween({0, 0, 0}, 330);
    // The Filter flag is already set, so this call gets a finished task and a caller awaiting it
    // is not held up.
    eng::Task<> second = n.DoFilterReturnTween({0, 0, 0}, 330);
    EXPECT_FALSE(first.Done());
    EXPECT_TRUE(second.Done());
    board_test::Await(first);
    EXPECT_NEAR(Scale(n), 0.f, 1e-4);
}

TEST_F(NodeTest, MergeReturnFliesIntoTheTarget) {
    Node& n = Place(0, 0, 3);
    // Starts from the enlarged scale of a selected ball, to show that the flight brings it to the
    // target scale.
    n.transform().SetLocalScale({1.12f, 1.12f, 1.12f});
    eng::Task<> fly = n.DoMergeReturnTween(CellCentre(1, 1), eng::Vec3::One(), 120);
    RunMs(48);
    // Sine-in: slow at first.
    EXPECT_LT(n.transform().Position().x - 0.9f, 1.8f * 0.5f);
    board_test::Await(fly);
    EXPECT_EQ(n.transform().Position(), CellCentre(1, 1));
    EXPECT_FLOAT_EQ(Scale(n), 1.f);
}

TEST_F(NodeTest, ReturningToThePoolLeavesNoAnimationBehind) {
    Node& n = Place(0, 0, 3, ENodeState::EPPBall);
    n.DoHitTween(Pulse, 500);
    n.DoDoubleTween(1, {0, 90, 0}, 330);  // stops the pulse, turns for 330 ms
    n.DoSelectTween(330);
    RunMs(48);
    // Returned at 48 ms, with the turn and the select both unfinished.
    _nodes->ReturnNode(0, 0, &n);
    EXPECT_EQ(n.State(), NState::None);
    EXPECT_EQ(n.NodeState(), ENodeState::ENormal);
    EXPECT_EQ(n.transform().Position(), eng::Vec3{});
    // Its next life starts clean: the earlier double does not show 4 on the new ball, nor clear
    // the new ball's flags.
    for (int i = 1; i < 25; ++i) Place(i % 5, i / 5, 2);  // the pool hands out its oldest first
    // The other 24 balls were waiting before this one came back, so after 24 rents the next must
    // be the same object.
    Node& again = Place(0, 0, 6);
    ASSERT_EQ(&again, &n);
    again.DoSelectTween(330);
    // The old double would have reached its middle by now, 248 ms after it began, and changed the
    // value.
    RunMs(200);
    EXPECT_EQ(again.P(), 6);
    EXPECT_EQ(again.State(), NState::Select);
}

TEST_F(NodeTest, DoubleStopsAtTheLargestLabelledValue) {
    Node& n = Place(0, 0, game::ConstGame::MaxLabelledValue);
    n.DoDoubleTween(1, {0, 90, 0}, 330);
    // The animation runs to its end, but the added step is cut off at the limit.
    RunMs(400);
    EXPECT_EQ(n.P(), game::ConstGame::MaxLabelledValue);
}
