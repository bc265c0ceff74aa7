/*
 * Runs one script against the event bus and the per-frame updates, to hold both to the same rules
 * for subscriptions. A Subscription owns its registration: destroying, resetting or overwriting it
 * ends the callback, even in the middle of a pass. Sources wraps each registry in the same four
 * members, so the test body need not know which one it drives.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/EventBus.h"
#include "engine/app/FrameUpdates.h"

using namespace eng;

namespace {

// The two registries whose callbacks game objects hold through subscriptions, behind one shape.
struct Source {
    const char* name;
    std::function<Subscription(std::function<void()>)> subscribe;
    std::function<void()> pass;
    std::function<size_t()> count;
};

// The lambdas hold both registries by reference, so the returned list must not outlive them.
std::vector<Source> Sources(EventBus& bus, FrameUpdates& updates) {
    return {
        {"event bus", [&](std::function<void()> f) { return bus.Subscribe("E", [f](const std::any&) { f(); }); },
         [&] { bus.Raise("E"); }, [&] { return bus.HandlerCount("E"); }},
        {"frame updates", [&](std::function<void()> f) { return updates.Subscribe(f); }, [&] { updates.Run(); },
         [&] { return updates.Count(); }},
    };
}

TEST(SubscriptionTest, DroppingEndsTheRegistrationEvenDuringItsOwnCall) {
    EventBus bus;
    FrameUpdates updates;
    for (const Source& source : Sources(bus, updates)) {
        SCOPED_TRACE(source.name);
        std::vector<std::string> log;
        auto probe = std::make_shared<int>(7);  // captured by the first callback
        // Optional, so that the callback can destroy its own subscription through a reference to
        // this variable.
        std::optional<Subscription> first;
        Subscription second;
        first = source.subscribe([&, probe] {
            log.push_back("first");
            first.reset();   // itself, while it runs
            second = {};     // a later one of the same pass
            log.push_back(std::to_string(*probe));  // its captures are still alive
        });
        second = source.subscribe([&] { log.push_back("second"); });
        Subscription third = source.subscribe([&] { log.push_back("third"); });
        EXPECT_TRUE(third.Active());
        source.pass();
        // "second" was still due in this pass when it was dropped, so it must be skipped without
        // "third" being lost.
        EXPECT_EQ(log, (std::vector<std::string>{"first", "7", "third"}));
        // The one owner left is the local variable; the copy inside the callback is gone.
        EXPECT_EQ(probe.use_count(), 1) << "released once the pass ended";
        EXPECT_EQ(source.count(), 1u);
        log.clear();
        source.pass();
        EXPECT_EQ(log, std::vector<std::string>{"third"});
        {
            Subscription scoped = source.subscribe([&] { log.push_back("scoped"); });
            Subscription moved = std::move(scoped);
            // The registration moves along with the handle, so the emptied one must not end it
            // when destroyed.
            EXPECT_FALSE(scoped.Active());
            EXPECT_TRUE(moved.Active());
        }
        EXPECT_EQ(source.count(), 1u) << "dropped at the end of its scope";
    }
}

TEST(SubscriptionTest, AMethodSubscriptionCanStillBeRemovedByOwnerAndMethod) {
    struct Listener {
        int calls = 0;
        void On(const std::any&) { ++calls; }
    } listener;
    EventBus bus;
    Subscription s = bus.Subscribe("E", &listener, &Listener::On);
    bus.Raise("E");
    bus.Remove("E", &listener, &Listener::On);
    bus.Raise("E");
    EXPECT_EQ(listener.calls, 1);
    // Removal by owner and method also reaches the handle, which must not go on claiming a live
    // registration.
    EXPECT_FALSE(s.Active());
}

}  // namespace
