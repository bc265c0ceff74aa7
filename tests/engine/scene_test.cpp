/*
 * Checks the tree of game objects and the scenes that own its roots. Components write their
 * notifications into the fixture's journal, and tests compare it with a full expected list, so a
 * missing, repeated or misplaced call fails. Create hands out references to objects the scene
 * owns; after Destroy they stay usable until Frame ends the frame, and must not be touched later.
 * Frame also lets a pending scene load swap. Scenes are static state, which the fixture resets
 * after each test.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kernel_loop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

using namespace eng;

namespace {

// Writes every lifecycle call into a shared journal as "name:Event".
struct Recorder : Component {
    // Not owned. The journal must outlive the component, because OnDestroy still writes through
    // it.
    std::vector<std::string>* journal;
    std::string name;
    Recorder(std::vector<std::string>* j, std::string n) : journal(j), name(std::move(n)) {}
    void Awake() override { journal->push_back(name + ":Awake"); }
    void OnEnable() override { journal->push_back(name + ":OnEnable"); }
    void OnDisable() override { journal->push_back(name + ":OnDisable"); }
    void OnDestroy() override { journal->push_back(name + ":OnDestroy"); }
};

class SceneTest : public ::testing::Test {
protected:
    kernel::Fixture kernel;
    std::vector<std::string> journal;
    // TearDown runs before the fixture's members are destroyed, so the kernel and the journal
    // still exist while the scenes are taken down.
    void TearDown() override { SceneManager::Reset(); }
    // Runs one frame of the main loop as far as scenes are concerned.
    void Frame() {
        // After the two calls a pending load has swapped and destroyed objects have left the
        // scene's roots; tests rely on both, so the pair belongs together.
        kernel::Frame();
        SceneManager::EndFrame();
    }
};

TEST_F(SceneTest, ActiveInHierarchyFollowsEveryAncestor) {
    GameObject& root = GameObject::Create("Root");
    GameObject& mid = GameObject::Create("Mid", &root);
    GameObject& leaf = GameObject::Create("Leaf", &mid);
    EXPECT_TRUE(leaf.ActiveInHierarchy());
    // The change reaches the leaf through Mid, while the leaf's own flag stays on.
    root.SetActive(false);
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    EXPECT_TRUE(leaf.ActiveSelf());
    // The leaf is switched off while its root is off already. When the root comes back, Mid
    // returns with it, but the leaf keeps its own answer.
    leaf.SetActive(false);
    root.SetActive(true);
    EXPECT_TRUE(mid.ActiveInHierarchy());
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    // Moving under an inactive parent deactivates; moving out activates again.
    leaf.SetActive(true);
    GameObject& off = GameObject::Create("Off");
    off.SetActive(false);
    leaf.SetParent(&off);
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    leaf.SetParent(nullptr);
    EXPECT_TRUE(leaf.ActiveInHierarchy());
}

// What a component sees of its object's activity from inside its own notifications: the change
// that caused them is already visible (a destroyed object still looks alive while its subtree is
// disabled, and is inactive by the time it is destroyed).
TEST_F(SceneTest, ActivitySeenFromNotificationsIsTheNewOne) {
    struct Watcher : Component {
        std::vector<std::string>* journal;
        explicit Watcher(std::vector<std::string>* j) : journal(j) {}
        // Reads the activity inside the call itself; a look from outside afterwards could not tell
        // whether the change came before or after the notification.
        void Note(const char* event) {
            journal->push_back(std::string(event) + (gameObject().ActiveInHierarchy() ? " active" : " inactive"));
        }
        void OnEnable() override { Note("OnEnable"); }
        void OnDisable() override { Note("OnDisable"); }
        void OnDestroy() override { Note("OnDestroy"); }
    };
    GameObject& root = GameObject::Create("Root");
    GameObject& child = GameObject::Create("Child", &root);
    child.AddComponent<Watcher>(&journal);
    GameObject& off = GameObject::Create("Off");
    off.SetActive(false);
    root.SetActive(false);
    root.SetActive(true);
    child.SetParent(&off);
    child.SetParent(&root);
    GameObject::Destroy(root);
    // In order: adding the component, root off, root on, the move under Off, the move back, and
    // Destroy, which gives the last two entries. Awake is missing because Watcher does not record
    // it.
    const std::vector<std::string> expected = {"OnEnable active",  "OnDisable inactive", "OnEnable active",
                                               "OnDisable inactive", "OnEnable active",  "OnDisable active",
                                               "OnDestroy inactive"};
    EXPECT_EQ(journal, expected);
}

TEST_F(SceneTest, LifecycleRunsInOrderAndNeverRepeatsANotification) {
    GameObject& root = GameObject::Create("Root");
    GameObject& child = GameObject::Create("Child", &root);
    child.AddComponent<Recorder>(&journal, "c");
    root.SetActive(false);
    root.SetActive(false);  // no change, no call
    // The child is inactive through its root already, so its own switch adds no entry.
    child.SetActive(false);
    root.SetActive(true);   // the child is still off by itself
    child.SetActive(true);
    auto& c = *child.GetComponent<Recorder>();
    c.SetEnabled(false);
    root.SetActive(false);
    root.SetActive(true);   // a disabled component stays quiet
    c.SetEnabled(true);
    GameObject::Destroy(root);
    GameObject::Destroy(root);  // the second destroy does nothing
    // Awake and the first OnEnable come from AddComponent. Then one OnDisable and OnEnable pair
    // belongs to the object's activity and one to SetEnabled, and Destroy adds the last two
    // entries.
    const std::vector<std::string> expected = {
        "c:Awake",     "c:OnEnable",  "c:OnDisable", "c:OnEnable",  "c:OnDisable",
        "c:OnEnable",  "c:OnDisable", "c:OnDestroy"};
    EXPECT_EQ(journal, expected);
}

TEST_F(SceneTest, ComponentAddedToAnInactiveObjectAwakesButIsNotEnabledUntilActive) {
    GameObject& o = GameObject::Create("O");
    o.SetActive(false);
    o.AddComponent<Recorder>(&journal, "r");
    EXPECT_EQ(journal, std::vector<std::string>{"r:Awake"});
    // Awake has had its turn and is not repeated; activation adds OnEnable alone.
    o.SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
}

TEST_F(SceneTest, AwakeAllWakesTheWholeSubtreeBeforeEnablingAny) {
    GameObject& root = GameObject::Create("Root");
    GameObject& child = GameObject::Create("Child", &root);
    // Attached this way a component stays asleep, so a whole tree can be put together before its
    // code runs. AwakeAll then makes two passes, parents first in each: b is awake before a's
    // OnEnable, which may therefore rely on it.
    root.AttachWithoutAwake(std::make_unique<Recorder>(&journal, "a"));
    child.AttachWithoutAwake(std::make_unique<Recorder>(&journal, "b"));
    EXPECT_TRUE(journal.empty());
    root.AwakeAll();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:Awake", "b:Awake", "a:OnEnable", "b:OnEnable"}));
    root.AwakeAll();  // nothing left asleep
    EXPECT_EQ(journal.size(), 4u);
}

TEST_F(SceneTest, DestroyDisablesTheSubtreeBeforeDestroyingItAndKillsGuardsAtOnce) {
    GameObject& root = GameObject::Create("Root");
    GameObject& child = GameObject::Create("Child", &root);
    root.AddComponent<Recorder>(&journal, "p");
    child.AddComponent<Recorder>(&journal, "c");
    // Drops the Awake and OnEnable entries from the setup, leaving just what Destroy causes.
    journal.clear();
    // Both guards are taken while the objects live. Only the root is destroyed below, so they also
    // show that the end reaches a child and its component.
    const Guard objectGuard = child.GetGuard();
    const Guard componentGuard = child.GetComponent<Recorder>()->GetGuard();
    GameObject::Destroy(root);
    EXPECT_EQ(journal, (std::vector<std::string>{"p:OnDisable", "c:OnDisable", "p:OnDestroy", "c:OnDestroy"}));
    EXPECT_FALSE(objectGuard.Alive());
    EXPECT_FALSE(componentGuard.Alive());
    // Still in memory (and listed) until the end of the frame, but gone for every search.
    EXPECT_TRUE(child.Destroyed());
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_EQ(GameObject::Find("Child"), nullptr);
    EXPECT_EQ(SceneManager::ActiveScene().Roots().size(), 1u);
    Frame();
    EXPECT_TRUE(SceneManager::ActiveScene().Roots().empty());
}

TEST_F(SceneTest, DestroyingAChildAndThenItsParentInOneFrameFreesBothOnce) {
    GameObject& root = GameObject::Create("Root");
    GameObject& child = GameObject::Create("Child", &root);
    GameObject& other = GameObject::Create("Other");
    child.AddComponent<Recorder>(&journal, "c");
    GameObject::Destroy(child);
    GameObject::Destroy(root);
    // The reverse order too: a parent first, then a child that is already gone.
    GameObject& a = GameObject::Create("A");
    GameObject& b = GameObject::Create("B", &a);
    GameObject::Destroy(a);
    GameObject::Destroy(b);
    Frame();  // under AddressSanitizer a double free or a stale pointer would show here
    // Fatal, because the next line reads the first root. Other is the one object never destroyed,
    // so it must be what remains.
    ASSERT_EQ(SceneManager::ActiveScene().Roots().size(), 1u);
    EXPECT_EQ(SceneManager::ActiveScene().Roots()[0].get(), &other);
    // Destroying the root must not notify a child that has had its OnDestroy already.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "c:OnDestroy"), 1);
}

TEST_F(SceneTest, FindsByNameDepthFirstAndByPathInTheSceneAndAmongSurvivors) {
    GameObject& ui = GameObject::Create("GameUI");
    GameObject& top = GameObject::Create("TopInfo", &ui);
    GameObject& pause = GameObject::Create("PauseBtn", &top);
    GameObject& keep = GameObject::Create("ZavSdk");
    GameObject& icon = GameObject::Create("Icon", &keep);
    // Takes the object and the Icon below it out of the active scene and in among the survivors,
    // which Find must search as well.
    keep.DontDestroyOnLoad();
    GameObject::Create("Icon", &ui);  // the same name in the active scene, which is searched first

    struct Case { const char* query; GameObject* expected; };
    const Case cases[] = {
        {"PauseBtn", &pause},
        {"GameUI/TopInfo/PauseBtn", &pause},
        {"GameUI/TopInfo", &top},
        {"ZavSdk/Icon", &icon},
        {"GameUI/PauseBtn", nullptr},  // a path names direct children at each step
        {"Missing", nullptr},
        {"GameUI/TopInfo/PauseBtn/Deeper", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(GameObject::Find(c.query), c.expected) << c.query;
    EXPECT_EQ(top.FindChild("PauseBtn"), &pause);
    // PauseBtn is a grandchild of GameUI, so this search has to go below the first level.
    EXPECT_EQ(ui.FindDeep("PauseBtn"), &pause);
    // Two objects bear this name; the parent tells which one was found.
    EXPECT_EQ(GameObject::Find("Icon")->Parent(), &ui);
}

TEST_F(SceneTest, InstanceIdsAreUniqueAcrossCreationAndDestruction) {
    std::set<int> ids;
    for (int round = 0; round < 3; ++round) {
        std::vector<GameObject*> made;
        for (int i = 0; i < 50; ++i) made.push_back(&GameObject::Create("N"));
        for (GameObject* o : made) {
            // insert reports false in `second` for an id seen before. The set lives across the
            // rounds, so the 150 ids are compared with one another and not just within one round.
            EXPECT_TRUE(ids.insert(o->InstanceID()).second);
            GameObject::Destroy(*o);
        }
        Frame();  // freed memory may be reused; the ids must not be
    }
}

TEST_F(SceneTest, SetParentRefusesACycle) {
    GameObject& a = GameObject::Create("A");
    GameObject& b = GameObject::Create("B", &a);
    // B hangs below A already, so this would close a loop with no root. Both links must stay as
    // they were.
    a.SetParent(&b);
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_EQ(b.Parent(), &a);
}

TEST_F(SceneTest, LoadingASceneReplacesItsRootsKeepsSurvivorsAndReportsProgress) {
    // The function given to Register builds the scene's objects. It runs when the load swaps, not
    // here.
    SceneManager::Register(0, "Boot", [] { GameObject::Create("BootRoot"); });
    SceneManager::Register(1, "Game", [] { GameObject::Create("GameRoot"); });
    std::vector<float> progress;
    // Progress 0 is reported inside the call, before a frame has run; 1 follows with the swap.
    auto first = SceneManager::LoadSceneAsync(0, [&](float p) { progress.push_back(p); });
    EXPECT_EQ(progress, std::vector<float>{0.f});
    Frame();
    EXPECT_TRUE(first.Done());
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
    GameObject& keep = GameObject::Create("Keep");
    keep.AddComponent<Recorder>(&journal, "keep");
    keep.DontDestroyOnLoad();
    GameObject* bootRoot = GameObject::Find("BootRoot");
    ASSERT_NE(bootRoot, nullptr);
    // A recorder on an object that stays behind is the counterpart to the one on Keep: after the
    // second load the first must have been destroyed and the second not.
    bootRoot->AddComponent<Recorder>(&journal, "boot");

    auto second = SceneManager::LoadSceneAsync(1, [&](float p) { progress.push_back(p); });
    Frame();
    EXPECT_TRUE(second.Done());
    // Both loads report into the same vector, 0 at the start and 1 at the end of each.
    EXPECT_EQ(progress, (std::vector<float>{0.f, 1.f, 0.f, 1.f}));
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
    EXPECT_EQ(SceneManager::ActiveScene().Name(), "Game");
    EXPECT_EQ(GameObject::Find("BootRoot"), nullptr);
    EXPECT_NE(GameObject::Find("GameRoot"), nullptr);
    EXPECT_EQ(GameObject::Find("Keep"), &keep);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "boot:OnDestroy"), journal.end());
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "keep:OnDestroy"), journal.end());
}

TEST_F(SceneTest, ALaterLoadSupersedesOneThatHasNotSwappedYet) {
    int builtA = 0, builtB = 0;
    SceneManager::Register(3, "A", [&] { ++builtA; });
    SceneManager::Register(4, "B", [&] { ++builtB; });
    auto a = SceneManager::LoadSceneAsync(3);
    auto b = SceneManager::LoadSceneAsync(4);
    Frame();
    // The superseded load counts as done too, so code awaiting it does not hang, though its scene
    // was never built.
    EXPECT_TRUE(a.Done());
    EXPECT_TRUE(b.Done());
    EXPECT_EQ(builtA, 0);
    EXPECT_EQ(builtB, 1);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 4);
}

TEST_F(SceneTest, ALoadAwaitsItsFrameUntilItSwapsIsSupersededOrIsDropped) {
    SceneManager::Register(3, "A", [] {});
    SceneManager::Register(4, "B", [] {});
    EXPECT_FALSE(SceneManager::LoadAwaitsFrame());
    {
        // The inner scope ends both tasks before the next part starts a load that nobody holds.
        auto a = SceneManager::LoadSceneAsync(3);
        auto b = SceneManager::LoadSceneAsync(4);
        EXPECT_TRUE(SceneManager::LoadAwaitsFrame());
        Frame();
        ASSERT_TRUE(a.Done() && b.Done());
        EXPECT_FALSE(SceneManager::LoadAwaitsFrame()) << "both the swapped and the superseded load are over";
    }
    SceneManager::LoadSceneAsync(3).Forget();
    EXPECT_TRUE(SceneManager::LoadAwaitsFrame()) << "a load nobody awaits runs on";
    // A load destroyed before its frame (the application ends) must not keep the loop from its pace.
    kernel::Reset();
    EXPECT_FALSE(SceneManager::LoadAwaitsFrame());
    // The dropped load was for scene 3; it never swapped, so scene 4 from the first part is still
    // the active one.
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 4);
}

TEST_F(SceneTest, LoadingAnUnknownSceneFailsTheTask) {
    auto t = SceneManager::LoadSceneAsync(42);
    // The failure needs no frame: the task is over as soon as the call returns, and the exception
    // waits in it until somebody awaits it.
    ASSERT_TRUE(t.Done());
    // The task is moved in as a parameter, which the coroutine keeps in its own frame. The lambda
    // has no captures, so it does not matter that it is a temporary, gone after this statement.
    auto waiter = [](Task<> inner) -> Task<bool> {
        try {
            co_await inner;
        } catch (const std::out_of_range&) {
            co_return true;
        }
        co_return false;
    }(std::move(t));
    ASSERT_TRUE(waiter.Done());
    // The waiter has finished, so its result can be taken directly, without a coroutine around it;
    // true means that out_of_range came through co_await.
    EXPECT_TRUE(waiter.await_resume());
    // -1 stands for no scene: the failed load must not have changed the active one.
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), -1);
}

}  // namespace
