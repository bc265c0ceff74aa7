#include <gtest/gtest.h>

#include <algorithm>

#include "PipelineKit.h"
#include "core/ConstGame.h"
#include "core/Utils.h"

using game_test::Board;
using game_test::PipelineTest;

namespace {

class PropsTest : public PipelineTest {
protected:
    void Boot(game_test::BootOptions options = {}) {
        PipelineTest::Boot(std::move(options));
        auto& bus = eng::EventBus::Main();
        bus.Register(game::events::EPropNumRefresh::Event, eng::EventBus::DefaultGroup, this, "PropsTest.refresh",
                     [this](const std::any&) { ++_refreshes; });
        bus.Register(game::events::GameMultiple::Event, eng::EventBus::DefaultGroup, this, "PropsTest.multiple",
                     [this](const std::any&) { ++_multiples; });
        bus.Register(game::events::U2UChangeUI::Event, eng::EventBus::DefaultGroup, this, "PropsTest.tip",
                     [this](const std::any& a) {
                         if (auto* e = eng::As<game::events::U2UChangeUI>(a); e && e->Open) _opened.push_back(e->Name);
                     });
    }
    static void Raise(std::string_view event) { eng::EventBus::Main().Raise(event); }

    int _refreshes = 0;
    int _multiples = 0;
    std::vector<std::string> _opened;
};

std::vector<int> Rows(std::initializer_list<int> topToBottom) {
    std::vector<int> v(25);
    int r = 0;
    for (int value : topToBottom) {
        for (int x = 0; x < 5; ++x) v[size_t(x + 5 * (4 - r))] = value;
        ++r;
    }
    return v;
}

}  // namespace

TEST_F(PropsTest, AFreeShuffleSortsTheBallsByValueFromTheTopLeft) {
    Boot({.board = Board::Parse("3 1 4 5 2 / 5 2 1 3 4 / 2 4 5 1 3 / 4 3 2 5 1 / 1 5 3 2 4"),
          .global = {{"PropShuffleNum", 1}}});
    Raise(game::events::U2GShuffleProp::Event);
    EXPECT_FALSE(Global().PropShuffleNumCanUse()) << "the free use is spent";
    EXPECT_EQ(_refreshes, 1) << "and the tool bar told";
    Frame();
    EXPECT_TRUE(Locked()) << "the shuffle holds the board while the balls move";
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Values(), Rows({1, 2, 3, 4, 5}));
    EXPECT_EQ(SavedValues(), Values());
    for (int i = 0; i < 25; ++i) {
        game::Node* node = NodeAt(i % 5, i / 5);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->P(), Values()[size_t(i)]) << "every ball sits in its own cell";
        EXPECT_EQ(node->X + 5 * node->Y, i);
    }
}

TEST_F(PropsTest, AShuffleOfThreeOnesAndTwentyTwoTwosFillsTheTopRowFirst) {
    Board start = Board::Parse("2 2 2 2 2 / 2 2 1 2 2 / 2 2 2 2 2 / 2 1 2 2 2 / 2 2 2 2 1");
    Boot({.board = start, .global = {{"PropShuffleNum", 1}}});
    Raise(game::events::U2GShuffleProp::Event);
    ASSERT_TRUE(WaitIdle());
    std::vector<int> expected(25, 2);
    for (int x : {0, 1, 2}) expected[size_t(x + 5 * 4)] = 1;
    EXPECT_EQ(Values(), expected);
}

TEST_F(PropsTest, FiltersRemoveTheLowestValueAndRaiseTheRange) {
    // First use from the default range: the 1s go, the range becomes 2 to 7.
    Boot({.board = Board::Parse("1 2 3 4 5 / 2 1 4 5 3 / 3 4 1 2 5 / 4 5 2 1 3 / 5 3 4 2 1"),
          .global = {{"PropFilterNum", 1}}});
    Raise(game::events::U2GFilterProp::Event);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Level().MinValue(), 2);
    EXPECT_EQ(Level().MaxValue(), 7);
    std::vector<int> values = Values();
    EXPECT_EQ(std::count(values.begin(), values.end(), 1), 0);
    EXPECT_EQ(std::count(values.begin(), values.end(), 0), 0) << "the fall refilled the board";
    EXPECT_EQ(SavedValues(), values);
    Shutdown();

    // Second use: filters for 1 and 2 run side by side; only the 2s exist, the range becomes 3 to 8.
    Boot({.board = Board::Parse("6 2 3 4 5 / 2 7 4 5 3 / 3 4 6 2 5 / 4 5 2 7 3 / 5 3 4 2 6"),
          .level = {{"MinValue", 2}, {"MaxValue", 7}},
          .global = {{"PropFilterNum", 1}}});
    Raise(game::events::U2GFilterProp::Event);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Level().MinValue(), 3);
    EXPECT_EQ(Level().MaxValue(), 8);
    values = Values();
    EXPECT_EQ(std::count(values.begin(), values.end(), 2), 0);
    EXPECT_EQ(std::count(values.begin(), values.end(), 0), 0);
    EXPECT_GE(std::count(values.begin(), values.end(), 6), 3) << "the other values stay";
}

TEST_F(PropsTest, DoubleRaisesEveryBallAndThe512BecomesOneK) {
    Board start = Board::Parse("9 1 2 3 4 / 5 6 7 8 9 / 1 2 3 4 5 / 6 7 8 9 1 / 2 3 4 5 6");
    Boot({.board = start, .global = {{"PropDoubleNum", 1}}});
    Raise(game::events::U2GDoubleProp::Event);
    Frame();
    std::vector<int> raised = start.values;
    for (int& v : raised) ++v;
    EXPECT_EQ(SavedValues(), raised) << "the record holds the raised values while the balls still turn";
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Values(), raised);
    EXPECT_EQ(NodeAt(0, 4)->P(), 10);
    EXPECT_EQ(game::Utils::ConvertNodeString(NodeAt(0, 4)->P()), "1K");
    EXPECT_FALSE(Locked());
}

TEST_F(PropsTest, DoubleStopsAtTheLargestLabelledValue) {
    const int top = game::ConstGame::MaxLabelledValue;
    Boot({.board = Quiet({{0, 0, top}, {1, 0, top - 1}}), .global = {{"PropDoubleNum", 1}}});
    Raise(game::events::U2GDoubleProp::Event);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Value(0, 0), top);
    EXPECT_EQ(Value(1, 0), top);
    EXPECT_EQ(NodeAt(0, 0)->P(), top);
    EXPECT_EQ(SavedValues()[0], top);
}

TEST_F(PropsTest, TheMultiplePropRaisesTheMultipleAtOnceWithoutACommand) {
    Boot({.board = {}, .global = {{"PropMultipleNum", 1}}});
    int queued = Dump()["queued"].get<int>();
    Raise(game::events::U2GMultipleProp::Event);
    EXPECT_EQ(Level().Multiple(), 2);
    EXPECT_EQ(_multiples, 1) << "the level bar is redrawn";
    EXPECT_EQ(Dump()["queued"].get<int>(), queued);
    EXPECT_FALSE(Global().PropMultipleNumCanUse());
}

TEST_F(PropsTest, WithoutAFreeUseOrAnAdvertTheTipOpensAndNothingElseChanges) {
    Board start = Board::Parse("3 1 4 5 2 / 5 2 1 3 4 / 2 4 5 1 3 / 4 3 2 5 1 / 1 5 3 2 4");
    Boot({.board = start});
    for (auto event : {game::events::U2GShuffleProp::Event, game::events::U2GFilterProp::Event,
                       game::events::U2GDoubleProp::Event, game::events::U2GMultipleProp::Event})
        Raise(event);
    EXPECT_EQ(_opened, (std::vector<std::string>{"TipUI", "TipUI", "TipUI", "TipUI"}));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Values(), start.values);
    EXPECT_EQ(Level().Multiple(), 1);
    EXPECT_EQ(Level().MinValue(), 1);
    EXPECT_EQ(_refreshes, 0);
}

TEST_F(PropsTest, OnlyAGivenRewardAppliesAProp) {
    Board start = Board::Parse("3 1 4 5 2 / 5 2 1 3 4 / 2 4 5 1 3 / 4 3 2 5 1 / 1 5 3 2 4");
    Boot({.board = start});
    auto ad = [](const char* placement, game::events::ADStatus status) {
        eng::EventBus::Main().Raise(game::events::EADEvent::Event, game::events::EADEvent{placement, status});
    };
    ad("ShuffleProp", game::events::ADStatus::CLOSE);
    ad("MultipleProp", game::events::ADStatus::ABANDON);
    ad("Combo", game::events::ADStatus::GIVEN);  // a center placement is not a prop
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Values(), start.values);
    EXPECT_EQ(Level().Multiple(), 1);

    ad("DoubleProp", game::events::ADStatus::GIVEN);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Value(0, 4), 4);
}

TEST_F(PropsTest, APropGrantedWhilePausedWaitsForPlayToResume) {
    Board start = Board::Parse("3 1 4 5 2 / 5 2 1 3 4 / 2 4 5 1 3 / 4 3 2 5 1 / 1 5 3 2 4");
    Boot({.board = start, .global = {{"PropShuffleNum", 1}}});
    Raise(game::events::GameEnd::Event);
    Raise(game::events::U2GShuffleProp::Event);
    RunMs(1000);
    EXPECT_EQ(Values(), start.values);
    Raise(game::events::GameStart::Event);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Values(), Rows({1, 2, 3, 4, 5}));
}

TEST_F(PropsTest, ResetDealsANewBoardAndKeepsLevelAndMultiple) {
    Boot({.board = {}, .level = {{"Level", 12}, {"Multiple", 3}, {"Score", 5000}, {"MinValue", 3}, {"MaxValue", 8}, {"LevelStep", 20}}});
    Raise(game::events::U2GReset::Event);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Level().Level(), 12);
    EXPECT_EQ(Level().Multiple(), 3);
    EXPECT_EQ(Level().Score(), 0);
    EXPECT_EQ(Level().MinValue(), 1);
    EXPECT_EQ(Level().MaxValue(), 6);
    std::vector<int> values = Values();
    EXPECT_EQ(SavedValues(), values) << "the balls show the new record";
    for (int v : values) {
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 5);
    }
    for (int i = 0; i < 25; ++i) EXPECT_EQ(NodeAt(i % 5, i / 5)->P(), values[size_t(i)]);
}

TEST_F(PropsTest, TheDailySignInComesWithTheFirstOpeningOfEachDay) {
    Boot();
    auto open = [](bool isOpen) {
        eng::EventBus::Main().Raise(game::events::EZAVOpen::Event, game::events::EZAVOpen{isOpen});
    };
    open(false);
    EXPECT_TRUE(RewardEvents().empty());
    open(true);  // first run: ZeroDay is 0
    open(true);
    EXPECT_EQ(RewardEvents(), std::vector<std::string>{"Sign"});
    EXPECT_GT(Global().ZeroDay(), 0);
    Shutdown();

    // The marker of a past midnight: the next opening signs in again.
    Boot({.board = {}, .global = {{"ZeroDay", 1000}}});
    open(true);
    EXPECT_EQ(RewardEvents(), std::vector<std::string>{"Sign"});
}
