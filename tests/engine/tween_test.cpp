/*
 * Steps tweens and sequences through simulated frames and checks the values they write, the order
 * of their callbacks and how they end. A test starts a tween on a Box or a Transform, keeps the
 * handle, advances time with kernel::Frame or kernel::Frames, then compares the target with a
 * value worked out by hand. Frames without a given length last 16 ms. Running tweens are shared
 * state outside the test, so each fixture owns a kernel::Fixture, and loops over cases call
 * kernel::Reset between them. Later tests cover tasks that await tweens, targets that die, and
 * allocations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tween.h"
#include "HeapCount.h"
#include "kernel_loop.h"

using namespace eng;

namespace {

// A value owned by something with a life, as a tween target is.
struct Box {
    float value = 0;
    Vec3 vec{};
    // Counts the writes made by Float's setter, which tells a tween that has not started from one
    // that wrote the value already there. Punch does not count.
    int sets = 0;
    Lifetime life;
    // The lambdas capture this, so a Box must stay where it is while a tween runs. The guard from
    // life ties the tween to the Box: after life.End() the setter is not called again.
    Tween Float(float end, float seconds) {
        return Tweens::To(
            life.GetGuard(), [this] { return value; },
            [this](float v) {
                value = v;
                ++sets;
            },
            end, seconds);
    }
    Tween Punch(Vec3 punch, float seconds, int vibrato, float elasticity) {
        return Tweens::Punch(
            life.GetGuard(), [this] { return vec; }, [this](Vec3 v) { vec = v; }, punch, seconds, vibrato,
            elasticity);
    }
};

class TweenTest : public ::testing::Test {
    kernel::Fixture _kernel;
};

TEST_F(TweenTest, EndsExactlyOnItsEndValueForEveryEase) {
    const Ease eases[] = {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InQuad,
                          Ease::OutQuad, Ease::InOutQuad, Ease::InCirc, Ease::OutBounce};
    for (Ease ease : eases) {
        // Each ease gets a fresh loop, so nothing carries over from the Box of the round before,
        // which is already destroyed.
        kernel::Reset();
        Box box;
        box.value = 1.37f;  // 1.37 + (0.2 - 1.37) is not 0.2 in floats
        Tween t = box.Float(0.2f, 0.3f);
        t.SetEase(ease);
        // 0.3 / 0.0173 is about 17.3, so the 18th frame passes the end and the last 12 run with
        // the tween finished. The exact compare holds only if the end value itself is written, not
        // start plus difference.
        kernel::Frames(30, 0.0173);  // steps that do not divide the duration
        EXPECT_EQ(box.value, 0.2f) << int(ease);
        EXPECT_FALSE(t.Active());
    }
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndTheStartIsTakenWhenTheTweenStarts) {
    Box box;
    Tween t = box.Float(10, 1.0f);
    box.value = 2;  // changed before the first frame: this is the start value
    kernel::Frame(0.5);
    // Out-quad at half time is 1 - 0.5 * 0.5 = 0.75, which gives 8. A start taken when the tween
    // was made, at 0, would give 7.5.
    EXPECT_FLOAT_EQ(box.value, 2 + 8 * 0.75f);
    kernel::Frame(0.5);
    EXPECT_EQ(box.value, 10);
}

TEST_F(TweenTest, RunsOnTheScaledClockUnlessUnscaled) {
    Box scaled, unscaled;
    Tween a = scaled.Float(1, 0.1f);
    Tween b = unscaled.Float(1, 0.1f);
    b.SetUnscaled(true);
    Time().timeScale = 0;
    // Ten frames are 160 ms of unscaled time, enough for the 0.1 s tween, while the scaled clock
    // stands still.
    kernel::Frames(10);
    EXPECT_EQ(scaled.value, 0);
    EXPECT_EQ(unscaled.value, 1);
    Time().timeScale = 2;
    kernel::Frames(4);
    EXPECT_EQ(scaled.value, 1) << "4 frames of 32 scaled ms";
}

TEST_F(TweenTest, DelayWaitsBeforeStarting) {
    Box box;
    box.Float(1, 0.1f).SetDelay(0.2f).SetEase(Ease::Linear);
    kernel::Frame(0.1);
    kernel::Frame(0.05);
    box.value = 0.5f;  // still waiting: this becomes the start
    EXPECT_EQ(box.sets, 0);
    // The clock is now at 0.25 s, 0.05 s past the delay. That is half of the tween, so the value
    // is halfway from 0.5 to 1.
    kernel::Frame(0.1);
    EXPECT_FLOAT_EQ(box.value, 0.75f);
}

struct PunchCase {
    const char* name;
    Vec3 start, punch;
    float seconds;
    int vibrato;
    float elasticity;
};

// Each punch is followed in 1 ms steps for 2 s, longer than the longest case of 1.7 s. The fine
// steps sample the peak closely enough for the 2% tolerance.
TEST_F(TweenTest, PunchSwingsAndReturnsExactlyToItsStart) {
    const PunchCase cases[] = {
        {"node fall-in", {1, 1, 1}, {0.2f, 0.2f, 0.2f}, 0.33f, 1, 0},
        {"hint pulse", {1.37f, 1.37f, 1}, {0.1f, 0.1f, 0.1f}, 0.5f, 1, 0},
        {"lock pulse", {0.9f, 0.9f, 0.9f}, {0.2f, 0.2f, 0.2f}, 1, 1, 1},
        {"rotation turn", {0, 13.5f, 0}, {0, 90, 0}, 0.33f, 1, 0},
        {"many swings", {3.3f, -1.1f, 0.7f}, {0, -0.16f, 0}, 1.7f, 10, 0.5f},
        {"no punch", {4, 5, 6}, {0, 0, 0}, 0.4f, 10, 1},
    };
    for (const auto& c : cases) {
        kernel::Reset();
        Box box;
        box.vec = c.start;
        box.Punch(c.punch, c.seconds, c.vibrato, c.elasticity);
        float farthest = 0;   // along the punch
        float backwards = 0;  // against it
        const float length = c.punch.Length();
        for (int i = 0; i < 2000; ++i) {
            kernel::Frame(0.001);
            // A zero punch has no direction, and the projection below would divide by zero. Such a
            // case only has to end at its start.
            if (length == 0) continue;
            Vec3 d = box.vec - c.start;
            // The offset projected on the punch direction: positive on the way out, negative once
            // it swings past the start.
            float along = (d.x * c.punch.x + d.y * c.punch.y + d.z * c.punch.z) / length;
            farthest = std::max(farthest, along);
            backwards = std::min(backwards, along);
        }
        // Compared exactly, so the punch has to finish by writing the start value and not a sum
        // that rounds near it.
        EXPECT_EQ(box.vec, c.start) << c.name;
        if (length == 0) continue;
        EXPECT_NEAR(farthest, length, length * 0.02f) << c.name << " reaches the full punch";
        // With some elasticity but few swings, as in the lock pulse, neither bound is checked.
        if (c.elasticity == 0) {
            EXPECT_GE(backwards, -1e-5f) << c.name << " never swings back past the start";
        } else if (c.vibrato > 2) {
            EXPECT_LT(backwards, -length * 0.1f) << c.name << " swings back";
        }
    }
}

TEST_F(TweenTest, PunchWithVibratoOneGoesOutInAThirdAndBackInTwoThirds) {
    Box box;
    box.vec = {1, 1, 1};
    box.Punch({0.3f, 0, 0}, 0.3f, 1, 0).SetEase(Ease::Linear);
    kernel::Frame(0.1);
    EXPECT_NEAR(box.vec.x, 1.3f, 1e-5f);
    // The way back takes 0.2 s, so this frame is halfway through it: 1.3 falls to 1.15.
    kernel::Frame(0.1);
    EXPECT_NEAR(box.vec.x, 1.15f, 1e-5f);
    kernel::Frame(0.1);
    EXPECT_EQ(box.vec.x, 1.0f);
}

TEST_F(TweenTest, SequencePlacesChildrenByAppendJoinAndInsert) {
    Box a, b, c, d;
    std::vector<std::string> calls;
    // A Tween is a handle, so the copy passed in and the one returned name the same tween.
    auto linear = [](Tween t) { return t.SetEase(Ease::Linear); };
    Sequence s = Tweens::NewSequence();
    // Join starts b together with a, the child appended last, and the shorter b does not move the
    // end. The callback takes no time, so c starts at 0.3 as well. Insert places d by its absolute
    // time.
    s.Append(linear(a.Float(1, 0.2f)))          // 0.0 - 0.2
        .Join(linear(b.Float(1, 0.1f)))         // 0.0 - 0.1
        .AppendInterval(0.1f)                   // 0.2 - 0.3
        .AppendCallback([&] { calls.push_back("at 0.3"); })
        .Append(linear(c.Float(1, 0.2f)))       // 0.3 - 0.5
        .Insert(0.1f, linear(d.Float(1, 0.4f)))  // 0.1 - 0.5
        .InsertCallback(0.45f, [&] { calls.push_back("at 0.45"); });
    EXPECT_FLOAT_EQ(s.Duration(), 0.5f);
    kernel::Frame(0.05);
    EXPECT_FLOAT_EQ(a.value, 0.25f);
    EXPECT_FLOAT_EQ(b.value, 0.5f);
    EXPECT_EQ(d.sets, 0) << "not reached yet";
    kernel::Frame(0.1);  // 0.15
    EXPECT_EQ(b.value, 1);
    // d has run 0.05 s of its 0.4 s: 0.125.
    EXPECT_FLOAT_EQ(d.value, 0.125f);
    kernel::Frame(0.2);  // 0.35
    EXPECT_EQ(a.value, 1);
    EXPECT_FLOAT_EQ(c.value, 0.25f);
    EXPECT_EQ(calls, (std::vector<std::string>{"at 0.3"}));
    kernel::Frame(0.1);  // 0.45
    EXPECT_EQ(calls, (std::vector<std::string>{"at 0.3", "at 0.45"}));
    kernel::Frame(0.1);
    EXPECT_EQ(c.value, 1);
    EXPECT_EQ(d.value, 1);
    EXPECT_FALSE(s.Active());
}

TEST_F(TweenTest, LongFrameGivesEverySkippedChildItsEndOnceInOrder) {
    Box a, b;
    std::vector<std::string> order;
    Sequence s = Tweens::NewSequence();
    s.Append(a.Float(3, 0.1f).OnComplete([&] { order.push_back("a"); }))
        .AppendCallback([&] { order.push_back("callback"); })
        .Append(b.Float(-2, 0.1f).OnComplete([&] { order.push_back("b"); }));
    s.OnComplete([&] { order.push_back("sequence"); });
    // One 10 s frame covers the whole 0.2 s. The callback between the two children must still run
    // after a completes and before b does.
    kernel::Frame(10);
    EXPECT_EQ(a.value, 3);
    EXPECT_EQ(b.value, -2);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "callback", "b", "sequence"}));
    // Further frames must add nothing to the order, so no callback runs twice.
    kernel::Frames(3);
    EXPECT_EQ(order.size(), 4u);
}

TEST_F(TweenTest, SequencedTweensTakeTheirStartWhenReached) {
    Box box;
    Sequence s = Tweens::NewSequence();
    s.Append(box.Float(1, 0.1f).SetEase(Ease::Linear)).Append(box.Float(2, 0.1f).SetEase(Ease::Linear));
    // The second move is half done at 0.15 s. It runs from 1 to 2, so the value is 1.5; a start
    // read while the sequence was built would be 0 and give 1.
    kernel::Frame(0.15);
    EXPECT_FLOAT_EQ(box.value, 1.5f) << "the second move starts where the first ended";
    kernel::Frame(0.1);
    EXPECT_EQ(box.value, 2);
}

TEST_F(TweenTest, RestartLoopsReplayFromTheStart) {
    Box box;
    int completes = 0;
    // SetLoops counts all plays, so this lasts 0.3 s. At 0.15 s and 0.25 s it is halfway through
    // the second and third play, and OnComplete waits for the last one.
    Tween t = box.Float(1, 0.1f).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] { ++completes; });
    kernel::Frame(0.15);
    EXPECT_FLOAT_EQ(box.value, 0.5f);
    kernel::Frame(0.1);
    EXPECT_FLOAT_EQ(box.value, 0.5f);
    EXPECT_TRUE(t.Active());
    kernel::Frame(0.1);
    EXPECT_EQ(box.value, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.Active());
}

TEST_F(TweenTest, EndlessSequenceLoopReplaysChildrenAndCallbacks) {
    Box box;
    box.vec = {1, 1, 1};
    int ticks = 0;
    Sequence s = Tweens::NewSequence();
    s.Insert(0, box.Punch({0.2f, 0.2f, 0.2f}, 1, 1, 1)).InsertCallback(0, [&] { ++ticks; });
    s.SetLoops(-1);
    for (int loop = 0; loop < 5; ++loop) {
        // 0.125 is exact in binary, so eight steps add up to exactly 1 s and each loop ends right
        // on a frame.
        kernel::Frames(8, 0.125);  // exactly one loop
        EXPECT_EQ(box.vec.x, 1.0f) << "each loop ends (and the next begins) at the start scale";
    }
    EXPECT_EQ(ticks, 6) << "the callback at 0 ran for loops starting at 0, 1, 2, 3, 4 and 5 s";
    EXPECT_TRUE(s.Active());
    kernel::Frame(0.2);
    EXPECT_GT(box.vec.x, 1.05f) << "still pulsing";
    // Kill leaves the value where it was in mid-swing; it does not put the start back.
    s.Kill();
    const Vec3 stopped = box.vec;
    kernel::Frames(5);
    EXPECT_EQ(box.vec, stopped);
}

TEST_F(TweenTest, KillStopsWithoutCompletingAndKillCompleteJumpsToTheEnd) {
    Box a, b;
    int aDone = 0, bDone = 0;
    Tween ta = a.Float(1, 1).OnComplete([&] { ++aDone; });
    Tween tb = b.Float(1, 1).OnComplete([&] { ++bDone; });
    kernel::Frame(0.5);
    const float where = a.value;
    ta.Kill();
    // Kill(true) writes the end value and runs OnComplete, and the 100 frames after it must not
    // run it again.
    tb.Kill(true);
    kernel::Frames(100);
    EXPECT_EQ(a.value, where);
    EXPECT_EQ(aDone, 0);
    EXPECT_EQ(b.value, 1);
    EXPECT_EQ(bDone, 1);
    // Killing through a handle whose tween is already dead does nothing.
    ta.Kill();
    Tween().Kill();  // an empty handle: nothing to kill
}

TEST_F(TweenTest, KillByIdTouchesOnlyThatId) {
    Box a, b, c;
    a.Float(1, 1).SetId("RewardAnim");
    Sequence s = Tweens::NewSequence();
    s.Append(b.Float(1, 1));
    s.SetId("RewardAnim");
    Tween other = c.Float(1, 1).SetId("Other");
    kernel::Frame();
    // The sequence counts as one and its child is not counted apart, yet b stops with it.
    EXPECT_EQ(Tweens::Kill("RewardAnim"), 2);
    EXPECT_EQ(Tweens::Kill("RewardAnim"), 0);
    kernel::Frame(1);
    EXPECT_LT(a.value, 1);
    EXPECT_LT(b.value, 1);
    EXPECT_EQ(c.value, 1);
}

TEST_F(TweenTest, TweenDiesWithItsTarget) {
    Box box;
    bool completed = false, cancelled = false, wentOn = false;
    Tween t = box.Float(1, 1).OnComplete([&] { completed = true; });
    // The pointers are parameters and not captures: a coroutine keeps copies of its parameters in
    // its own frame, while captures stay in the lambda object.
    auto waiter = [](Tween tween, bool* cancelled, bool* wentOn) -> Task<> {
        try {
            co_await tween.Await();
            *wentOn = true;
        } catch (const TaskCancelled&) {
            *cancelled = true;
        }
    };
    waiter(t, &cancelled, &wentOn).Forget();
    kernel::Frame();
    EXPECT_EQ(Tweens::ActiveCount(), 1u);
    const int sets = box.sets;
    // Unlike Kill, which lets an awaiting task go on, the end of the target makes the await throw
    // TaskCancelled.
    box.life.End();
    kernel::Frames(100);
    EXPECT_EQ(box.sets, sets) << "no write to a dead target";
    EXPECT_FALSE(completed);
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
    EXPECT_TRUE(cancelled) << "the awaiting task does not go on into the dead target";
    EXPECT_FALSE(wentOn);
}

TEST_F(TweenTest, AwaitCompletesWhenTheTweenCompletesOrIsKilled) {
    Box a, b;
    Tween ta = a.Float(1, 0.1f);
    Tween tb = b.Float(1, 10);
    std::vector<std::string> log;
    auto waiter = [](Tween t, std::string name, std::vector<std::string>* out) -> Task<> {
        co_await t.Await();
        out->push_back(name + " " + std::to_string(Time().frameCount));
    };
    waiter(ta, "a", &log).Forget();
    waiter(tb, "b", &log).Forget();
    // Six frames reach 96 ms and the seventh 112 ms, so the 0.1 s tween completes in frame 7.
    kernel::Frames(7);
    EXPECT_EQ(log, (std::vector<std::string>{"a 7"}));
    // The waiter resumes inside Kill, without another frame, hence the same frame number.
    tb.Kill();
    EXPECT_EQ(log, (std::vector<std::string>{"a 7", "b 7"}));
    Task<> late = ta.Await();
    EXPECT_TRUE(late.Done()) << "a finished tween is awaited at once";
}

TEST_F(TweenTest, TweenIsCompleteBeforeADelayOfTheSameLengthEnds) {
    // The node animations start a tween and then wait its duration; the tween must be at its end
    // by the time the wait resumes.
    Box box;
    float seenAfterWait = -1;
    auto animation = [](Box* b, float* seen) -> Task<> {
        b->Float(1, 0.12f);
        co_await Delay(120);
        *seen = b->value;
    };
    // The update runs every frame, so started keeps the animation to one run. It begins inside a
    // frame, and the tween and the wait then count the same frames.
    FrameUpdates::Main().Add([&, started = false]() mutable {
        if (!started) animation(&box, &seenAfterWait).Forget();
        started = true;
    });
    kernel::Frames(12);
    EXPECT_EQ(seenAfterWait, 1);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweensDuringTheTick) {
    Box a, b, c;
    Tween tc = c.Float(1, 1);
    Tween started;
    // The tween lasts one frame, so its callback runs during the first tick, where it adds one
    // tween and kills another while the tick is still going through them.
    a.Float(1, 0.016f).OnComplete([&] {
        started = b.Float(1, 0.032f);
        tc.Kill();
        Tweens::Kill("nothing");
    });
    kernel::Frame();
    EXPECT_FALSE(tc.Active());
    EXPECT_TRUE(started.Active());
    EXPECT_EQ(b.sets, 0) << "a tween made during the tick starts with the next one";
    kernel::Frames(2);
    EXPECT_EQ(b.value, 1);
}

TEST_F(TweenTest, ThrowingCallbackKillsOnlyThatTween) {
    log::Capture capture;
    Box a, b;
    // The first update throws; the error goes to the log, this tween ends, and b keeps ticking to
    // its end.
    Tween ta = a.Float(1, 1).OnUpdate([] { throw std::runtime_error("update broke"); });
    Tween tb = b.Float(1, 0.1f);
    kernel::Frames(10);
    EXPECT_FALSE(ta.Active());
    EXPECT_EQ(b.value, 1);
    EXPECT_TRUE(capture.Contains("update broke", log::Level::Error));
}

TEST_F(TweenTest, ShutdownDestroysTasksAwaitingTweensSafely) {
    Box box;
    bool resumed = false;
    auto waiter = [](Tween t, bool* out) -> Task<> {
        co_await t.Await();
        *out = true;
    };
    Tween t = box.Float(1, 0.1f);
    waiter(t, &resumed).Forget();
    // The waiting coroutine is destroyed while its tween still runs. When the tween completes
    // during the frames below, it must not resume a frame that is gone.
    DestroyDetachedTasks();
    kernel::Frames(20);
    EXPECT_FALSE(resumed);
    EXPECT_FALSE(t.Active());
}

class TransformTweensTest : public ::testing::Test {
protected:
    ~TransformTweensTest() override {
        // The loop is reset before the scene, so that tweens go before the transforms they write
        // to.
        kernel::Reset();
        SceneManager::Reset();
    }
    // This member shares its name with the namespace, but kernel::Frame still resolves: a name
    // before :: is looked up only among namespaces, types and templates.
    kernel::Fixture kernel;
};

TEST_F(TransformTweensTest, ShortcutsDriveTheirOwnProperty) {
    GameObject& parent = GameObject::Create("Parent");
    parent.transform().SetLocalPosition({10, 0, 0});
    GameObject& node = GameObject::Create("Node", &parent);
    Transform& t = node.transform();
    t.SetLocalPosition({1, 2, 3});
    Tweens::DoLocalMoveX(t, 5, 0.1f);
    Tweens::DoScale(t, 2.0f, 0.1f);
    Tweens::DoLocalRotate(t, {0, 90, 0}, 0.1f);
    kernel::Frames(10);
    EXPECT_EQ(t.LocalPosition(), Vec3(5, 2, 3)) << "only x moves";
    EXPECT_EQ(t.LocalScale(), Vec3(2, 2, 2));
    EXPECT_EQ(t.LocalEulerAngles(), Vec3(0, 90, 0));
    // With the parent at x = 10, world x = 12 means local x = 2.
    Tweens::DoMove(t, {12, 4, 0}, 0.1f);
    kernel::Frames(10);
    EXPECT_NEAR(t.LocalPosition().x, 2, 1e-5f) << "a world move through the parent's offset";
    EXPECT_NEAR(t.Position().y, 4, 1e-5f);
}

TEST_F(TransformTweensTest, PunchesReturnToTheTransformsValues) {
    GameObject& node = GameObject::Create("Node");
    Transform& t = node.transform();
    t.SetLocalScale({1.12f, 1.12f, 1});
    t.SetLocalEulerAngles({0, 10, 0});
    t.SetLocalPosition({0.9f, 2.7f, 10});
    Tweens::DoPunchScale(t, {0.2f, 0.2f, 0.2f}, 0.33f, 1, 0);
    Tweens::DoPunchRotation(t, {0, 90, 0}, 0.33f, 1, 0);
    Tweens::DoPunchPosition(t, {0, -0.16f, 0}, 0.33f, 10, 1);
    // One frame first shows that the punch has moved the scale; otherwise the exact compares below
    // would pass without any tween running.
    kernel::Frame();
    EXPECT_NE(t.LocalScale(), Vec3(1.12f, 1.12f, 1));
    kernel::Frames(30);
    EXPECT_EQ(t.LocalScale(), Vec3(1.12f, 1.12f, 1));
    EXPECT_EQ(t.LocalEulerAngles(), Vec3(0, 10, 0));
    EXPECT_EQ(t.LocalPosition(), Vec3(0.9f, 2.7f, 10));
}

TEST_F(TransformTweensTest, DestroyingTheObjectKillsItsTweens) {
    GameObject& node = GameObject::Create("Node");
    Tween move = Tweens::DoLocalMove(node.transform(), {5, 5, 0}, 1);
    // Endless, so it could not have ended by itself: being inactive later shows that it was
    // killed.
    Tween pulse = Tweens::DoPunchScale(node.transform(), {0.1f, 0.1f, 0.1f}, 0.5f, 1, 0).SetLoops(-1);
    kernel::Frame();
    GameObject::Destroy(node);
    kernel::Frame();
    EXPECT_FALSE(move.Active());
    EXPECT_FALSE(pulse.Active());
    SceneManager::EndFrame();  // frees the object: a live tween would now write into freed memory
    kernel::Frames(100);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

// What a move does with tweens, over and over: moves, scales and punches of a ball, a sequence
// with a pause and a callback, a tween a task awaits.
TEST_F(TransformTweensTest, TweensStartedAgainAndAgainAllocateNothingOnceWarm) {
    if (!HeapCount::kWorks) GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
    GameObject& node = GameObject::Create("Node");
    Transform& t = node.transform();
    Box box;
    int resumed = 0;
    auto waiter = [](Tween tween, int* out) -> Task<> {
        co_await tween.Await();
        ++*out;
    };
    // Starts every kind of tween at once, then runs frames until no tween and no waiting task is
    // left, so the next round finds everything given back.
    auto play = [&](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            Tweens::DoLocalMove(t, {1, 2, 0}, 0.05f).SetEase(Ease::OutBounce);
            Tweens::DoScale(t, 1.2f, 0.04f);
            Tweens::DoPunchScale(t, {0.2f, 0.2f, 0.2f}, 0.05f, 10, 1);
            // The callback sets the value to 0 again, so each round tweens from 0 to 1 and the
            // last one leaves 0.
            Tweens::NewSequence().Append(box.Float(1, 0.03f)).AppendInterval(0.01f).AppendCallback([&box] {
                box.value = 0;
            });
            waiter(box.Punch({0, 1, 0}, 0.06f, 1, 0.5f), &resumed).Forget();
            kernel::FramesUntil([] { return Tweens::ActiveCount() == 0 && DetachedTaskCount() == 0; });
        }
    };
    play(2);  // the first rounds leave their blocks to be used again
    EXPECT_EQ(HeapCount::Of([&] { play(20); }), 0u);
    // 2 warm-up rounds and 20 counted ones, each with one awaited punch.
    EXPECT_EQ(resumed, 22);
    EXPECT_EQ(box.value, 0);
}

}  // namespace
