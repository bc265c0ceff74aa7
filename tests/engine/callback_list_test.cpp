/*
 * Checks what a callback list does when its entries add, remove or clear entries while a pass over
 * it is running. Rig drives the list and keeps the record: a Probe adds its letter to one string
 * when visited and to another when destroyed, and a destruction during a visit is counted. The
 * table states for each case the letters expected from two passes and from the destructions up to
 * the end of the first. Two further tests cover removals outside a pass and a visit that throws.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/CallbackList.h"

using namespace eng;

namespace {

struct Rig;

// A value that records its visits and its destruction; destroying it while some visit is still
// running is the fault the list exists to prevent.
struct Probe {
    Rig* rig;
    char name;
    std::function<void(Rig&)> onVisit;
    std::function<void(Rig&)> onDestroy;
    // False once the probe has been moved from, so only the object that now holds the value
    // records a destruction, not the empty shells the list leaves behind when it moves entries.
    bool live = true;

    Probe(Rig* r, char n, std::function<void(Rig&)> visit = {}, std::function<void(Rig&)> destroy = {})
        : rig(r), name(n), onVisit(std::move(visit)), onDestroy(std::move(destroy)) {}
    Probe(Probe&& o) noexcept
        : rig(o.rig), name(o.name), onVisit(std::move(o.onVisit)), onDestroy(std::move(o.onDestroy)),
          live(std::exchange(o.live, false)) {}
    Probe& operator=(Probe&& o) noexcept {
        rig = o.rig;
        name = o.name;
        onVisit = std::move(o.onVisit);
        onDestroy = std::move(o.onDestroy);
        live = std::exchange(o.live, false);
        return *this;
    }
    // Defined after Rig, because it uses Rig's members and the type is still incomplete here.
    ~Probe();
};

struct Rig {
    CallbackList<Probe> list;
    std::string visits;
    std::string destroyed;
    // A depth, not a flag: a pass started inside a visit raises it to 2.
    int visiting = 0;
    int destroyedWhileVisiting = 0;
    std::vector<CallbackList<Probe>::Id> ids;

    CallbackList<Probe>::Id Add(char name, std::function<void(Rig&)> visit = {},
                                std::function<void(Rig&)> destroy = {}, int order = 0) {
        auto id = list.Add(Probe(this, name, std::move(visit), std::move(destroy)), order);
        // Kept in the order of adding, whatever the order argument says, so ids[1] is b even if a
        // later entry is visited before it.
        ids.push_back(id);
        return id;
    }
    // What this pass visited (a nested pass's visits included).
    std::string Pass() {
        // Earlier passes stay in the log, so only what is added from this length on belongs to
        // this pass.
        const size_t from = visits.size();
        list.ForEach([this](Probe& p) {
            ++visiting;
            visits += p.name;
            if (p.onVisit) {
                // The local also keeps the action alive while it runs, even when it removes its
                // own entry.
                auto once = std::move(p.onVisit);  // each action runs in the first pass only
                once(*this);
            }
            --visiting;
        });
        return visits.substr(from);
    }
};

Probe::~Probe() {
    if (!live) return;
    rig->destroyed += name;
    if (rig->visiting > 0) ++rig->destroyedWhileVisiting;
    // Runs after the letter is recorded, so chained destructions read in order: when a's removal
    // takes b along, the record says "ab".
    if (onDestroy) onDestroy(*rig);
}

struct Case {
    const char* name;
    // Entries a, b, c are added first; `action` runs when `a` is visited in the first pass.
    std::function<void(Rig&)> action;
    std::function<void(Rig&)> destroyOfB;  // what b's destructor does
    // In the nested case a removes c and starts an inner pass, which visits a and b; the outer
    // pass then goes on to b. That makes "a", "ab" and "b", together "aabb".
    const char* firstPass;
    const char* secondPass;
    const char* destroyedAfterFirst;
};

// ids[0..2] are a, b, c.
const Case kCases[] = {
    {"nothing changes", nullptr, nullptr, "abc", "abc", ""},
    {"a removes b: not visited later in the same pass", [](Rig& r) { r.list.Remove(r.ids[1]); }, nullptr, "ac",
     "ac", "b"},
    {"a removes itself while it runs", [](Rig& r) { r.list.Remove(r.ids[0]); }, nullptr, "abc", "bc", "a"},
    {"a adds d: visited from the next pass", [](Rig& r) { r.Add('d'); }, nullptr, "abc", "abcd", ""},
    {"an addition takes its place by order", [](Rig& r) { r.Add('d', {}, {}, -1); }, nullptr, "abc", "dabc", ""},
    {"a adds d and removes it again", [](Rig& r) { r.list.Remove(r.Add('d')); }, nullptr, "abc", "abc", "d"},
    {"a clears the list", [](Rig& r) { r.list.Clear(); }, nullptr, "a", "", "abc"},
    {"a clears the list, then adds d", [](Rig& r) { r.list.Clear(), r.Add('d'); }, nullptr, "a", "d", "abc"},
    {"a removes b whose destruction removes c", [](Rig& r) { r.list.Remove(r.ids[1]); },
     [](Rig& r) { r.list.Remove(r.ids[2]); }, "ac", "a", "bc"},
    {"a removes b whose destruction adds e", [](Rig& r) { r.list.Remove(r.ids[1]); },
     [](Rig& r) { r.Add('e'); }, "ac", "ace", "b"},
    {"a removes c and runs a nested pass", [](Rig& r) { r.list.Remove(r.ids[2]), r.Pass(); }, nullptr, "aabb",
     "ab", "c"},
};

class CallbackListCases : public ::testing::TestWithParam<Case> {};

TEST_P(CallbackListCases, ChangesDuringAPassFollowTheRules) {
    const Case& c = GetParam();
    Rig rig;
    rig.Add('a', c.action);
    rig.Add('b', {}, c.destroyOfB);
    rig.Add('c');
    EXPECT_EQ(rig.Pass(), c.firstPass);
    // Read after the pass, when entries removed during it must already be destroyed.
    EXPECT_EQ(rig.destroyed, c.destroyedAfterFirst);
    EXPECT_EQ(rig.Pass(), c.secondPass);
    EXPECT_EQ(rig.destroyedWhileVisiting, 0);
    // Nothing changes in the second pass and each entry left is visited once, so its letters count
    // the list.
    EXPECT_EQ(rig.list.Count(), std::string(c.secondPass).size());
}

INSTANTIATE_TEST_SUITE_P(Table, CallbackListCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string n;
                             // Test names may hold only letters, digits and underscores, so
                             // "nothing changes" becomes "nothing_changes". The cast matters
                             // because isalnum is undefined for negative values.
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

TEST(CallbackListTest, OutsideAPassARemovalDestroysAtOnceAndChainsSafely) {
    Rig rig;
    rig.Add('a', {}, [](Rig& r) { r.list.Remove(r.ids[1]); });
    rig.Add('b', {}, [](Rig& r) { r.Add('c'); });
    // One call sets off the whole chain: a's destruction removes b, and b's adds c, so only c is
    // left.
    EXPECT_TRUE(rig.list.Remove(rig.ids[0]));
    EXPECT_EQ(rig.destroyed, "ab");
    EXPECT_FALSE(rig.list.Remove(rig.ids[0]));
    EXPECT_EQ(rig.Pass(), "c");
    EXPECT_FALSE(rig.list.Contains(rig.ids[1]));
    EXPECT_TRUE(rig.list.Contains(rig.ids[2]));
}

TEST(CallbackListTest, AnExceptionEndsThePassAndLeavesTheListConsistent) {
    Rig rig;
    rig.Add('a', [](Rig& r) {
        r.list.Remove(r.ids[0]);
        r.Add('d');
        throw std::runtime_error("visit broke");
    });
    rig.Add('b');
    EXPECT_THROW(rig.Pass(), std::runtime_error);
    rig.visiting = 0;  // the throwing visit never got to leave
    EXPECT_EQ(rig.destroyed, "a");
    EXPECT_FALSE(rig.list.Running());
    // The first pass ended at a and never reached b, yet the removal of a and the addition of d
    // both took effect.
    EXPECT_EQ(rig.Pass(), "bd");
}

}  // namespace
