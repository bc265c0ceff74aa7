/*
 * Registers handlers on an EventBus, raises events and compares the log the handlers wrote with
 * the expected order of calls. A handler is found again by event, group, owner and method name,
 * and runs only for raises of its own event and group. The later tests change the handler list,
 * raise again or throw from inside a running handler, then raise once more to see what state the
 * bus was left in. Handlers capture the bus and the log by reference, so both must outlive the
 * raises.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/EventBus.h"

using namespace eng;

namespace {

struct LevelUp {
    bool up;
};

// Handlers identified by owner and method, as the game's services register them.
struct Listener {
    // Not owned: several listeners write to one log, which is how the order between them becomes
    // visible.
    std::vector<std::string>* log;
    std::string name;
    void OnEvent(const std::any&) { log->push_back(name); }
    void OnOther(const std::any&) { log->push_back(name + ":other"); }
};

TEST(EventBusTest, DispatchesInRegistrationOrderWithinTheGroup) {
    EventBus bus;
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"}, c{&log, "c"};
    bus.Register("GameStart", &b, &Listener::OnEvent);
    bus.Register("GameStart", &a, &Listener::OnEvent);
    // The same event in another group, so the plain raise below must pass it by.
    bus.Register("GameStart", &c, &Listener::OnEvent, "other");
    bus.Register("GameEnd", &c, &Listener::OnEvent);
    bus.Raise("GameStart");
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
    log.clear();
    bus.Raise("GameStart", {}, "other");
    EXPECT_EQ(log, (std::vector<std::string>{"c"}));
    log.clear();
    bus.Raise("Nobody");
    EXPECT_TRUE(log.empty());
}

TEST(EventBusTest, HandlersTestThePayloadType) {
    EventBus bus;
    std::vector<std::string> seen;
    bus.Register("GameLevelUp", "default", nullptr, "h", [&](const std::any& payload) {
        // As gives a false result both for a payload of another type and for none at all, so the
        // last two raises end in the same branch.
        if (auto e = As<LevelUp>(payload))
            seen.push_back(e->up ? "up" : "bar");
        else
            seen.push_back("ignored");
    });
    bus.Raise("GameLevelUp", LevelUp{true});
    bus.Raise("GameLevelUp", LevelUp{false});
    bus.Raise("GameLevelUp", std::string("wrong type"));
    bus.Raise("GameLevelUp");
    EXPECT_EQ(seen, (std::vector<std::string>{"up", "bar", "ignored", "ignored"}));
}

TEST(EventBusTest, RemovalMatchesOwnerAndMethod) {
    EventBus bus;
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    bus.Register("E", &a, &Listener::OnEvent);
    bus.Register("E", &a, &Listener::OnOther);
    bus.Register("E", &b, &Listener::OnEvent);
    bus.Remove("E", &a, &Listener::OnEvent);
    bus.Remove("E", &b, &Listener::OnEvent, "other");  // wrong group: stays
    bus.Raise("E");
    EXPECT_EQ(log, (std::vector<std::string>{"a:other", "b"}));
    // Takes out OnOther, the one handler of a still there, and leaves the one of b.
    bus.RemoveAll(&a);
    EXPECT_EQ(bus.HandlerCount("E"), 1u);
}

TEST(EventBusTest, ChangesDuringDispatchAreSafeAndTakeEffectAsDocumented) {
    EventBus bus;
    std::vector<std::string> log;
    // Only the addresses serve, as three distinct owners; the values are never read.
    int owners[3];
    bus.Register("E", "default", &owners[0], "first", [&](const std::any&) {
        log.push_back("first");
        bus.Remove("E", "default", &owners[1], "second");  // not yet called: it is not called any more
        bus.Register("E", "default", &owners[2], "late", [&](const std::any&) { log.push_back("late"); });
        // If it stayed, the second raise would log "first" again and register one more "late".
        bus.Remove("E", "default", &owners[0], "first");  // itself, while running
    });
    bus.Register("E", "default", &owners[1], "second", [&](const std::any&) { log.push_back("second"); });
    // These share their owner with "second" but not the method name, so removing "second" must
    // leave them in place.
    for (int i = 0; i < 50; ++i)  // enough entries to force the list to grow if it were appended to
        bus.Register("E", "default", &owners[1], "pad" + std::to_string(i), [](const std::any&) {});
    bus.Raise("E");
    EXPECT_EQ(log, (std::vector<std::string>{"first"})) << "the added handler waits for the next raise";
    log.clear();
    bus.Raise("E");
    EXPECT_EQ(log, (std::vector<std::string>{"late"}));
    // 52 were registered at the start; "first" and "second" went and "late" came: 52 - 2 + 1 = 51.
    EXPECT_EQ(bus.HandlerCount("E"), 51u);
}

TEST(EventBusTest, NestedRaiseIsDispatchedAtOnce) {
    EventBus bus;
    std::vector<std::string> log;
    bus.Register("Outer", "default", nullptr, "o", [&](const std::any&) {
        log.push_back("outer-begin");
        bus.Raise("Inner");
        log.push_back("outer-end");
    });
    bus.Register("Inner", "default", nullptr, "i", [&](const std::any&) { log.push_back("inner"); });
    bus.Raise("Outer");
    EXPECT_EQ(log, (std::vector<std::string>{"outer-begin", "inner", "outer-end"}));
}

TEST(EventBusTest, HandlerExceptionReachesTheRaiserAndLeavesTheBusUsable) {
    EventBus bus;
    std::vector<std::string> log;
    bus.Register("E", "default", nullptr, "bad", [&](const std::any&) {
        // Registered before the throw, so the addition must survive a dispatch that ends in an
        // exception.
        bus.Register("E", "default", nullptr, "added", [&](const std::any&) { log.push_back("added"); });
        throw std::runtime_error("handler failed");
    });
    bus.Register("E", "default", nullptr, "after", [&](const std::any&) { log.push_back("after"); });
    EXPECT_THROW(bus.Raise("E"), std::runtime_error);
    EXPECT_TRUE(log.empty()) << "dispatch stops at the throwing handler";
    // With a null owner the method name alone tells "bad" from the other two handlers.
    bus.Remove("E", "default", nullptr, "bad");
    bus.Raise("E");
    EXPECT_EQ(log, (std::vector<std::string>{"after", "added"}));
}

}  // namespace
