/*
 * Checks the ball pool together with the board records it keeps: renting, returning, swapping,
 * changing values, shuffling, resetting and dumping. A record holds the kind, the value and the
 * instance ID of the ball in the cell, while the ball has its own position, shown value and kind.
 * The tests compare the two sides, because records change at once and a ball's shown value may
 * follow later. Coordinates outside the 5 by 5 grid must leave everything untouched.
 */
#include <gtest/gtest.h>

#include "PoolKit.h"
#include "core/ConstGame.h"
#include "engine/runner/Dump.h"
#include "engine/scene/GameObject.h"
#include "node/Node.h"

using game::ENodeState;
using game::Node;
using game::NodeData;

namespace {

class NodePoolTest : public board_test::PoolKit {
protected:
    // Counts balls in play and in the pool alike, whereas PooledCount() covers only those waiting.
    // A growing number means the preload was too small.
    size_t BallObjects() { return eng::GameObject::Find("[Node]")->Children().size(); }
};

}  // namespace

TEST_F(NodePoolTest, PreloadMakesTheWholeBoardAheadAndPlayMakesNoMore) {
    EXPECT_EQ(_nodes->PooledCount(), 25u);
    EXPECT_EQ(BallObjects(), 25u);
    // Several rounds show that returned balls are used again: a pool that lost them would have to
    // make new ones from the second round on.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 25; ++i) Place(i % 5, i / 5, 1 + i % 6);
        EXPECT_EQ(_nodes->PooledCount(), 0u);
        for (int i = 0; i < 25; ++i) _nodes->ReturnNode(i % 5, i / 5, _nodes->GetNode(i % 5, i / 5));
    }
    EXPECT_EQ(BallObjects(), 25u);
    EXPECT_EQ(_nodes->PooledCount(), 25u);
}

TEST_F(NodePoolTest, RentWritesTheRecordAndPlacesTheBall) {
    Node& n = Place(2, 3, 5, ENodeState::EPPBall);
    NodeData d = _nodes->GetNodeData(2, 3);
    // The instance ID is what ties the record to its ball.
    EXPECT_EQ(d, NodeData(ENodeState::EPPBall, 5, n.gameObject().InstanceID()));
    EXPECT_EQ(n.X, 2);
    EXPECT_EQ(n.Y, 3);
    EXPECT_EQ(n.transform().Position(), CellCentre(2, 3));
    EXPECT_TRUE(n.gameObject().ActiveSelf());

    // This shorter call takes the value before the coordinates and no kind; the record gets
    // ENormal.
    Node* fresh = _nodes->SimpleRentNode(4, 0, 1, CellCentre(0, 1));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(_nodes->GetNodeData(0, 1), NodeData(ENodeState::ENormal, 4, fresh->gameObject().InstanceID()));
}

TEST_F(NodePoolTest, ReturnEmptiesTheCell) {
    Node& n = Place(2, 3, 5);
    _nodes->ReturnNode(2, 3, &n);
    EXPECT_EQ(_nodes->GetValue(2, 3), 0);
    EXPECT_EQ(_nodes->GetNode(2, 3), nullptr);
    EXPECT_FALSE(_nodes->IsEmpty({2, 3}));
    EXPECT_EQ(_nodes->GetNodeData(2, 3), NodeData());
    EXPECT_FALSE(n.gameObject().ActiveSelf());
}

TEST_F(NodePoolTest, AReturnLeavesACellThatHasANewBallAlone) {
    Node& old = Place(0, 0, 5);
    Node& other = Place(0, 1, 3);
    _nodes->SwapNode(0, 1, 0, 0);  // the other ball fell into (0, 0) meanwhile
    // The ball passed in decides, not the coordinates: the cell now belongs to the other ball, so
    // clearing it would wipe a live record.
    _nodes->ReturnNode(0, 0, &old);
    EXPECT_EQ(_nodes->GetNode(0, 0), &other);
    EXPECT_EQ(_nodes->GetValue(0, 0), 3);
}

TEST_F(NodePoolTest, SwapExchangesWholeRecords) {
    Node& top = Place(1, 4, 3, ENodeState::EPPBall);
    Node& bottom = Place(1, 0, 5);
    _nodes->SwapNode(1, 4, 1, 0);
    EXPECT_EQ(_nodes->GetValue(1, 0), 3);
    // The kind has to travel with the value and the ball, or the reward would stay behind in the
    // old cell.
    EXPECT_EQ(_nodes->GetNodeData(1, 0).NodeState, ENodeState::EPPBall);
    EXPECT_EQ(_nodes->GetNode(1, 0), &top);
    EXPECT_EQ(_nodes->GetValue(1, 4), 5);
    EXPECT_EQ(_nodes->GetNodeData(1, 4).NodeState, ENodeState::ENormal);
    EXPECT_EQ(_nodes->GetNode(1, 4), &bottom);
}

TEST_F(NodePoolTest, SetValueChangesTheRecordAtOnceAndTheLabelNot) {
    Node& n = Place(0, 0, 3);
    n.DoFallRentTween({0.2f, 0.2f, 0.2f}, 120);
    // Record and ball keep separate values. The record goes from 3 to 7 to 9 while P() stays 3,
    // since nothing has told the ball to show a new one.
    _nodes->SetValue(0, 0, 7, ENodeState::ENormal);
    EXPECT_EQ(_nodes->GetValue(0, 0), 7);
    EXPECT_TRUE(_nodes->Equal(0, 0, 7));
    EXPECT_EQ(n.P(), 3);
    _nodes->AddValue(0, 0, 2);
    EXPECT_EQ(_nodes->GetValue(0, 0), 9);
    EXPECT_EQ(n.P(), 3);
}

TEST_F(NodePoolTest, AddValueStopsAtTheLargestLabelledValue) {
    const int top = game::ConstGame::MaxLabelledValue;
    Place(0, 0, top);
    Place(1, 0, top - 1);
    _nodes->AddValue(0, 0, 1);
    // One below the top may still rise by one; the cell already at the top stays there.
    _nodes->AddValue(1, 0, 1);
    _nodes->AddValue(2, 0, 1);  // an empty cell still counts up
    EXPECT_EQ(_nodes->GetValue(0, 0), top);
    EXPECT_EQ(_nodes->GetValue(1, 0), top);
    EXPECT_EQ(_nodes->GetValue(2, 0), 1);
}

TEST_F(NodePoolTest, ShuffleCarriesTheRewardKindWithTheBall) {
    Node& reward = Place(0, 0, 2, ENodeState::EPPBall);
    Node& plain = Place(1, 0, 4);
    // Only the balls' X is exchanged here. ShuffleNode then rebuilds the records from where the
    // balls say they are.
    reward.X = 1;
    plain.X = 0;
    _nodes->ShuffleNode();
    EXPECT_EQ(_nodes->GetNodeData(1, 0), NodeData(ENodeState::EPPBall, 2, reward.gameObject().InstanceID()));
    EXPECT_EQ(_nodes->GetNodeData(0, 0), NodeData(ENodeState::ENormal, 4, plain.gameObject().InstanceID()));
}

TEST_F(NodePoolTest, ResetGivesTheBallTheResetKindAndValue) {
    Node& n = Place(3, 3, 6, ENodeState::EPPBall);
    _nodes->ResetNode(ENodeState::ENormal, 2, 3, 3);
    EXPECT_EQ(_nodes->GetNodeData(3, 3).P, 2);
    EXPECT_EQ(n.NodeState(), ENodeState::ENormal);
    EXPECT_FALSE(n.gameObject().FindChild("PPBall")->ActiveSelf());
    // The record and the kind were checked right after the call; the ball's own value needs its
    // animation to run first.
    board_test::RunMs(400);
    EXPECT_EQ(n.P(), 2);
}

TEST_F(NodePoolTest, OffTheGridReadsAsNothingAndWritesNothing) {
    for (eng::Int2 c : {eng::Int2{-1, 0}, eng::Int2{5, 0}, eng::Int2{0, 5}, game::ConstGame::ErrorCrood}) {
        EXPECT_EQ(_nodes->GetValue(c), 0);
        EXPECT_EQ(_nodes->GetNode(c), nullptr);
        EXPECT_FALSE(_nodes->IsEmpty(c));
        _nodes->SetValue(c, 4, ENodeState::ENormal);
        _nodes->AddValue(c.x, c.y, 1);
    }
    // A rent off the grid must not take a ball, as no cell could ever give it back.
    _nodes->RentNode(ENodeState::ENormal, 3, 7, 7, CellCentre(0, 0));
    EXPECT_EQ(_nodes->PooledCount(), 25u);
}

TEST_F(NodePoolTest, DumpShowsRecordsAndLiveBalls) {
    Place(0, 0, 3);
    Place(4, 4, 9, ENodeState::EPPBall).DoSelectTween(330);
    eng::Json dump = eng::Dump::Build();
    ASSERT_EQ(dump["board"]["values"].size(), 25u);
    EXPECT_EQ(dump["board"]["values"][0], 3);
    EXPECT_EQ(dump["board"]["values"][24], 9);
    EXPECT_EQ(dump["board"]["kinds"][24], 2);
    // The board section lists all 25 cells, but this one only the balls in play.
    ASSERT_EQ(dump["nodes"].size(), 2u);
    EXPECT_EQ(dump["nodes"][1], (eng::Json{{"x", 4}, {"y", 4}, {"p", 9}, {"kind", 2}, {"flags", 1}}));
}
