/*
 * Checks the command queue apart from the game: nine handlers that only record their calls stand
 * behind a real CommandController, and the ring that stores the commands is also tested alone. A
 * test adds commands, raises the start or end event on the main bus and steps the kernel; the
 * controller drains its queue during a frame and the handlers write to one shared journal. Nothing
 * is dispatched before a start event or after an end event, but commands can still be added then
 * and they wait in order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ConstGame.h"
#include "core/GameEvents.h"
#include "engine/HeapCount.h"
#include "engine/app/EventBus.h"
#include "engine/kernel_loop.h"
#include "handler/CommandController.h"
#include "handler/CommandQueue.h"
#include "handler/ConnectHandler.h"
#include "handler/DoubleHandler.h"
#include "handler/FallHandler.h"
#include "handler/FilterHandler.h"
#include "handler/HitHandler.h"
#include "handler/MergeHandler.h"
#include "handler/PostHandler.h"
#include "handler/ShuffleHandler.h"
#include "handler/TouchHandler.h"

using game::CState;
using eng::Int2;

namespace {

using List = std::vector<std::string>;

// Handlers that only write down what reached them, so the queue's order, its pause and its
// dispatch can be seen on their own.
struct Journal {
    std::vector<std::string> calls;
    std::function<void(const std::string&)> onCall;
    void Add(std::string call) {
        // The call is written down before the hook runs, so a hook that throws or queues another
        // command still leaves its trigger in the list.
        calls.push_back(call);
        if (onCall) onCall(call);
    }
};

// Like the other handlers here, it keeps a reference to the fixture's journal, so calls to
// different handlers end up in one list and their relative order can be compared.
struct Touch : game::TouchHandler {
    Journal& j;
    explicit Touch(Journal& j) : j(j) {}
    void OnTouchBegin(eng::Vec3 p) override { j.Add("begin " + std::to_string(int(p.x))); }
    void OnTouchMove(eng::Vec3 p) override { j.Add("move " + std::to_string(int(p.x))); }
    void OnTouchEnd() override { j.Add("end"); }
};
struct Connect : game::ConnectHandler {
    Journal& j;
    explicit Connect(Journal& j) : j(j) {}
    void OnConnected(Int2 c) override { j.Add("connected " + std::to_string(c.x)); }
    void OnUnconnected() override { j.Add("unconnected"); }
    void OnSelected() override { j.Add("selected"); }
};
struct Merge : game::MergeHandler {
    Journal& j;
    explicit Merge(Journal& j) : j(j) {}
    void OnMerge(game::Croods c) override { j.Add("merge " + std::to_string(c.size())); }
};
struct Fall : game::FallHandler {
    Journal& j;
    explicit Fall(Journal& j) : j(j) {}
    void OnFall(game::Croods c) override { j.Add("fall " + std::to_string(c.size())); }
};
struct Shuffle : game::ShuffleHandler {
    Journal& j;
    explicit Shuffle(Journal& j) : j(j) {}
    void OnShuffle() override { j.Add("shuffle"); }
};
struct Filter : game::FilterHandler {
    Journal& j;
    explicit Filter(Journal& j) : j(j) {}
    // The first entry is written in the frame that dispatches the command and the "done" entry one
    // frame later. A queue that awaited filters would therefore put "done" ahead of the next
    // command.
    eng::Task<> OnFilter(int f) override {
        j.Add("filter " + std::to_string(f));
        co_await eng::NextFrame();
        j.Add("filter " + std::to_string(f) + " done");
    }
};
struct Double : game::DoubleHandler {
    Journal& j;
    explicit Double(Journal& j) : j(j) {}
    void OnDouble() override { j.Add("double"); }
};
struct Hit : game::HitHandler {
    Journal& j;
    explicit Hit(Journal& j) : j(j) {}
    void OnHit() override { j.Add("hit"); }
    void OnUnHit() override { j.Add("unhit"); }
};
struct Post : game::PostHandler {
    Journal& j;
    explicit Post(Journal& j) : j(j) {}
    void OnPost(int len, int p, double score, Int2 c, bool pp) override {
        // The score is cut to an integer and the cell's coordinates are joined without a space, so
        // score 24 at {1, 1} reads "24 11"; " pp" is added only when the flag is true.
        j.Add("post " + std::to_string(len) + " " + std::to_string(p) + " " + std::to_string(int(score)) + " " +
              std::to_string(c.x) + std::to_string(c.y) + (pp ? " pp" : ""));
    }
};

class CommandQueueTest : public ::testing::Test {
protected:
    // The bus is cleared before the controller is built, because building it is what registers the
    // start and end handlers; clearing afterwards would leave it deaf to Start and End.
    void SetUp() override {
        kernel::Reset();
        eng::EventBus::Main().Clear();
        _queue.emplace(touch, connect, merge, fall, shuffle, filter, dbl, hit, post);
    }
    void TearDown() override {
        _queue.reset();
        kernel::Reset();
        eng::EventBus::Main().Clear();
    }
    // Everything but the hint bookkeeping, which every non-hint command adds.
    std::vector<std::string> Calls(bool withUnhit = false) const {
        std::vector<std::string> out;
        for (const auto& c : j.calls)
            if (withUnhit || c != "unhit") out.push_back(c);
        return out;
    }
    void Start() { eng::EventBus::Main().Raise(game::events::GameStart::Event); }
    void End() { eng::EventBus::Main().Raise(game::events::GameEnd::Event); }

    // Declared ahead of the handlers, which bind a reference to it when they are constructed.
    Journal j;
    Touch touch{j};
    Connect connect{j};
    Merge merge{j};
    Fall fall{j};
    Shuffle shuffle{j};
    Filter filter{j};
    Double dbl{j};
    Hit hit{j};
    Post post{j};
    // Optional so that SetUp decides when it is built. It is declared after the handlers it was
    // given, so it is also destroyed before them.
    std::optional<game::CommandController> _queue;
    game::CommandController& queue() { return *_queue; }
};

}  // namespace

// The press waits through three frames without a start. Start then puts its hint behind the
// waiting press, which gives "begin 1" before "hit"; the leading "unhit" comes from the press,
// since a hint adds none.
TEST_F(CommandQueueTest, StoppedUntilTheFirstStartWhichQueuesAHint) {
    queue().AddTouchCommand(CState::BeganTouch, {1, 0, 10});
    kernel::Frames(3);
    EXPECT_TRUE(j.calls.empty());
    EXPECT_FALSE(queue().Running());
    EXPECT_EQ(queue().QueuedCount(), 1u);

    Start();
    EXPECT_TRUE(queue().Running());
    kernel::Frame();
    EXPECT_EQ(Calls(true), (List{"unhit", "begin 1", "hit"}));
    EXPECT_EQ(queue().QueuedCount(), 0u);
}

// The hint queued by Start comes first, then the twelve commands as they were added, all in one
// frame. The filter's "done" entry belongs to the next frame and so is missing from the list.
TEST_F(CommandQueueTest, EveryRecordReachesItsHandlerInOrder) {
    Start();
    queue().AddTouchCommand(CState::BeganTouch, {3, 0, 10});
    queue().AddTouchCommand(CState::MovedTouch, {4, 0, 10});
    queue().AddConnectCommand(CState::Connected, {2, 0});
    queue().AddConnectCommand(CState::Unconnected, {2, 0});
    queue().AddTouchCommand(CState::EndedTouch, {0, 0, 0});
    queue().AddMergeCommand({{0, 0}, {1, 0}, {1, 1}});
    queue().AddConnectCommand(CState::Selected, game::ConstGame::ErrorCrood);
    queue().AddPostCommand(3, 5, 24, {1, 1}, true);
    queue().AddFallCommand({{0, 0}, {1, 0}});
    queue().AddShuffleCommand();
    queue().AddFilterCommand(2);
    queue().AddDoubleCommand();
    kernel::Frame();
    EXPECT_EQ(Calls(), (List{"hit", "begin 3", "move 4", "connected 2", "unconnected", "end", "merge 3", "selected",
                              "post 3 5 24 11 pp", "fall 2", "shuffle", "filter 2", "double"}));
}

// Three commands give a single "unhit", placed just before the double.
TEST_F(CommandQueueTest, OnlyAHintLeavesTheCurrentHintOnScreen) {
    Start();
    kernel::Frame();
    j.calls.clear();
    queue().AddHitCommand();
    queue().AddDoubleCommand();
    queue().AddHitCommand();
    kernel::Frame();
    EXPECT_EQ(Calls(true), (List{"hit", "unhit", "double", "hit"}));
}

// The post is added while the merge is being handled, when "selected" is already waiting, so it
// runs third. The drain goes on until the queue is empty and does not stop at the commands present
// when the frame began.
TEST_F(CommandQueueTest, CommandsAddedByAHandlerRunInTheSameFrameAfterTheQueuedOnes) {
    Start();
    j.onCall = [this](const std::string& call) {
        if (call == "merge 2") queue().AddPostCommand(2, 4, 8, {1, 0}, false);
    };
    queue().AddMergeCommand({{0, 0}, {1, 0}});
    queue().AddConnectCommand(CState::Selected, game::ConstGame::ErrorCrood);
    kernel::Frame();
    EXPECT_EQ(Calls(), (List{"hit", "merge 2", "selected", "post 2 4 8 10"}));
    EXPECT_EQ(queue().QueuedCount(), 0u);
}

// One move is queued before the end event and one after it. Both survive five frames, and the next
// start adds its hint behind them.
TEST_F(CommandQueueTest, AGameEndMidDragKeepsTheRestForTheNextStart) {
    Start();
    queue().AddTouchCommand(CState::BeganTouch, {1, 0, 10});
    kernel::Frame();
    j.calls.clear();
    queue().AddTouchCommand(CState::MovedTouch, {2, 0, 10});
    End();
    queue().AddTouchCommand(CState::MovedTouch, {3, 0, 10});
    kernel::Frames(5);
    EXPECT_TRUE(j.calls.empty());
    EXPECT_FALSE(queue().Running());
    EXPECT_EQ(queue().QueuedCount(), 2u);

    Start();
    kernel::Frame();
    EXPECT_EQ(Calls(), (List{"move 2", "move 3", "hit"}));
}

// The first frame uses up whatever the two starts queued, and clearing the journal leaves the
// shuffle as the only call to count.
TEST_F(CommandQueueTest, RepeatedStartsDrainOncePerFrame) {
    Start();
    Start();
    kernel::Frame();
    j.calls.clear();
    queue().AddShuffleCommand();
    kernel::Frame();
    EXPECT_EQ(Calls(), (List{"shuffle"}));
}

// The add methods accept a state that does not fit the record they build, so dispatch has to check
// both. The double at the end shows that a skipped record does not stop the drain.
TEST_F(CommandQueueTest, ARecordOfTheWrongClassForItsStateIsSkipped) {
    Start();
    kernel::Frame();
    j.calls.clear();
    queue().AddTouchCommand(CState::Merge, {1, 0, 10});      // a merge needs its cells
    queue().AddConnectCommand(CState::BeganTouch, {1, 0});   // a touch needs its point
    queue().AddTouchCommand(CState::Post, {1, 0, 10});
    queue().AddConnectCommand(CState(42), {0, 0});
    queue().AddDoubleCommand();
    kernel::Frame();
    EXPECT_EQ(Calls(), (List{"double"}));
}

// All three filters start before the shuffle, in the first frame; their second halves resume in
// the next frame, again in queue order.
TEST_F(CommandQueueTest, FiltersRunSideBySideInQueueOrderAndAreNotAwaited) {
    Start();
    kernel::Frame();
    j.calls.clear();
    queue().AddFilterCommand(1);
    queue().AddFilterCommand(2);
    queue().AddFilterCommand(3);
    queue().AddShuffleCommand();
    kernel::Frame();
    EXPECT_EQ(Calls(), (List{"filter 1", "filter 2", "filter 3", "shuffle"}));
    kernel::Frame();
    EXPECT_EQ(Calls(), (List{"filter 1", "filter 2", "filter 3", "shuffle", "filter 1 done", "filter 2 done",
                              "filter 3 done"}));
}

// The exception ends only the shuffle's own dispatch: the double behind it still runs in the same
// frame.
TEST_F(CommandQueueTest, ThrowingHandlerLosesOnlyItsOwnCommand) {
    Start();
    kernel::Frame();
    j.calls.clear();
    j.onCall = [](const std::string& call) {
        if (call == "shuffle") throw std::runtime_error("broken shuffle");
    };
    queue().AddShuffleCommand();
    queue().AddDoubleCommand();
    kernel::Frame();
    EXPECT_EQ(Calls(), (List{"shuffle", "double"}));
}

// Nothing is popped while the queue is stopped, so 301 touches pile up and the start's hint makes
// 302. Entry 0 is the press, entry i is move i, and entry 301 is the hint.
TEST_F(CommandQueueTest, ALongBurstKeepsItsOrderThroughTheQueueGrowing) {
    queue().AddTouchCommand(CState::BeganTouch, {0, 0, 10});
    for (int i = 1; i <= 300; ++i) queue().AddTouchCommand(CState::MovedTouch, {float(i), 0, 10});
    Start();
    kernel::Frame();
    List calls = Calls();
    ASSERT_EQ(calls.size(), 302u);
    EXPECT_EQ(calls.front(), "begin 0");
    for (int i = 1; i <= 300; ++i) EXPECT_EQ(calls[size_t(i)], "move " + std::to_string(i));
    EXPECT_EQ(calls.back(), "hit");
}

// Dispose drops both the waiting hint and the double, and removes the start handler, so the later
// Start neither queues a hint nor revives the loop.
TEST_F(CommandQueueTest, DisposalStopsTheLoopAndForgetsTheEvents) {
    Start();
    queue().AddDoubleCommand();
    queue().Dispose();
    kernel::Frames(2);
    Start();
    kernel::Frame();
    EXPECT_TRUE(j.calls.empty());
    EXPECT_EQ(eng::EventBus::Main().HandlerCount(game::events::GameStart::Event), 0u);
    EXPECT_EQ(queue().QueuedCount(), 0u);
}

// The ring may have wrapped: the record brought forward leaves the others in their order, and one
// that is not queued changes nothing.
TEST(CommandRing, BringForwardMovesTheOldestOfAKindToTheFrontKeepingTheRest) {
    struct Case {
        int turned;  // records pushed and popped first, so the ring's head has moved on
        std::vector<int> filters;  // queued filters; 0 stands for a fall
        std::vector<int> after;
    };
    // With two falls queued, as in {1, 0, 2, 0}, only the older one moves and the other stays
    // last, giving {0, 1, 2, 0}.
    const Case cases[] = {
        {0, {1, 2, 0, 3}, {0, 1, 2, 3}},
        {3, {1, 2, 0, 3}, {0, 1, 2, 3}},
        {2, {1, 0, 2, 0}, {0, 1, 2, 0}},
        {1, {0, 1, 2}, {0, 1, 2}},
        {3, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        game::CommandQueue ring(4);
        for (int i = 0; i < c.turned; ++i) {
            ring.Push(game::HitCommand());
            ring.Pop();
        }
        for (int f : c.filters)
            if (f == 0)
                ring.Push(game::FallCommand({{f, f}}));
            else
                ring.Push(game::FilterPropCommand(f));
        // The result says whether a fall was found, not whether anything moved: {0, 1, 2} returns
        // true with its order unchanged.
        bool fallQueued = std::find(c.filters.begin(), c.filters.end(), 0) != c.filters.end();
        EXPECT_EQ(ring.BringForward(CState::Fall), fallQueued);
        std::vector<int> order;
        while (!ring.Empty()) {
            // Popped into a local because get_if returns a pointer into the variant, which has to
            // outlive the read below.
            game::CommandData data = ring.Pop();
            auto* filter = std::get_if<game::FilterPropCommand>(&data);
            order.push_back(filter ? filter->Filter : 0);
        }
        EXPECT_EQ(order, c.after) << "after " << c.turned << " turns";
    }
}

// Every move hands its chain from the touch to the merge and what the merge emptied on to the
// fall: once the first moves have run, chains of any length pass through without the heap.
TEST(CommandRing, AMovesChainsPassThroughWithoutAllocatingOnceWarm) {
    if (!HeapCount::kWorks) GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
    game::CommandQueue ring;
    std::vector<Int2> drawn;
    for (int i = 0; i < 25; ++i) drawn.push_back({i % 5, i / 5});
    size_t handled = 0;
    auto play = [&](int moves) {
        for (int m = 0; m < moves; ++m) {
            // Lengths run from 2 to 25 and repeat every 24 moves, so the longest chain covers all
            // the drawn cells.
            const size_t length = size_t(2 + m % 24);
            ring.Push(game::MergeCommand(game::Croods(drawn.begin(), drawn.begin() + std::ptrdiff_t(length))));
            game::CommandData merge = ring.Pop();
            // Moving takes the cells out of the command instead of copying them, so this step
            // needs no storage of its own.
            game::Croods chain = std::move(std::get<game::MergeCommand>(merge).Croods);
            // The last cell keeps the merged ball, so the fall gets one cell fewer; the shortest
            // chain of 2 still leaves one.
            ring.Push(game::FallCommand(game::Croods(chain.begin(), chain.end() - 1)));
            game::CommandData fall = ring.Pop();
            handled += std::get<game::FallCommand>(fall).Croods.size();
        }
    };
    // One full round meets every length once, including 25. The 48 counted moves are two more
    // rounds and meet no new length.
    play(24);
    EXPECT_EQ(HeapCount::Of([&] { play(48); }), 0u);
    // Each round hands the falls 1 to 24 cells, 300 in total, and the three rounds make 900.
    EXPECT_EQ(handled, size_t(3 * (1 + 24) * 24 / 2));
}
