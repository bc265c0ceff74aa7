/*
 * Drives particle systems through the engine's own frame loop and checks how many particles exist,
 * where they are and how they look. Most tests set up the fixture's system, call Play, advance a
 * chosen number of fixed steps through Frames and then compare counts or particle fields with
 * values worked out by hand. The last ones go further out: one draws through a camera and reads
 * pixels back from a saved picture, another builds a system from prefab JSON. Scene and clock are
 * shared by the whole process, so each test ends with a scene reset.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "HeapCount.h"
#include "ScratchDir.h"
#include "engine/scene/AssetError.h"
#include "engine/assets/AssetLoader.h"
#include "engine/assets/EngineComponents.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runner/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

using namespace eng;

namespace {

using Burst = ParticleSystem::Burst;

// Gives each test one particle system on an object of its own. The object belongs to the scene, so
// ps is a plain pointer that must not be used after TearDown.
class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ps = &GameObject::Create("Effect").AddComponent<ParticleSystem>();
        ps->SetStartLifetime(100);  // nothing dies unless a test wants it to
    }
    // The reset also removes the objects a test created itself, so none of them steps in the next
    // test.
    void TearDown() override { SceneManager::Reset(); }
    // Frames on the fixed clock; particle systems step in the frame updates.
    static void Frames(int n, float dt) {
        // The clock moves first because the step reads the frame time from it. The other way
        // round, each step would use the time of the frame before.
        for (int i = 0; i < n; ++i) {
            Time().Advance(dt);
            Engine::StepWithoutWindow();
        }
    }
    ParticleSystem* ps = nullptr;
};

TEST_F(ParticlesTest, EmissionCountsFollowTheClock) {
    // A burst reads as time, count, cycles, interval. {0, 5, 3, 0.2f} fires 5 particles at 0, 0.2
    // and 0.4 s, so one frame of 0.1 s gives 5 and five frames give 15. With a rate of 10, 0.96 s
    // makes 9.6 particles, of which 9 are whole.
    struct Case {
        float rate;
        std::vector<Burst> bursts;
        float dt;
        int frames;
        int expected;
    } cases[] = {
        {10, {}, 0.1f, 5, 5},
        {10, {}, 0.016f, 60, 9},     // 0.96 s
        {62.5f, {}, 0.016f, 10, 10},  // exactly one a frame, no rounding loss
        {100, {}, 0.25f, 8, 100},     // the duration (1 s) ends the emission
        {0, {{0, 30, 1, 0}}, 0.016f, 3, 30},
        {0, {{0.5f, 8, 1, 0}}, 0.1f, 4, 0},
        {0, {{0.5f, 8, 1, 0}}, 0.1f, 6, 8},
        {0, {{0, 5, 3, 0.2f}}, 0.1f, 1, 5},
        {0, {{0, 5, 3, 0.2f}}, 0.1f, 5, 15},
        {5, {{0, 10, 1, 0}}, 0.1f, 10, 15},
    };
    for (const Case& c : cases) {
        // One system serves all cases. Clear drops the particles of the case before and Stop ends
        // its playback, so that Play starts again at time 0.
        ps->Clear();
        ps->Stop();
        ps->SetEmissionRate(c.rate);
        ps->SetBursts(c.bursts);
        ps->Play();
        Frames(c.frames, c.dt);
        EXPECT_EQ(ps->ParticleCount(), c.expected) << "rate " << c.rate << ", " << c.frames << " frames of " << c.dt;
    }
}

TEST_F(ParticlesTest, TheStartDelayHoldsEmissionBack) {
    ps->SetStartDelay(0.5f);
    ps->SetEmissionRate(10);
    ps->Play();
    Frames(5, 0.1f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    // Waiting for the delay counts as alive even without a particle, so code that removes finished
    // effects must not take this one away.
    EXPECT_TRUE(ps->IsAlive());
    Frames(5, 0.1f);
    // The delay used up the first 0.5 s. The 0.5 s after it, at 10 a second, give 5.
    EXPECT_EQ(ps->ParticleCount(), 5);
}

TEST_F(ParticlesTest, ALoopRestartsItsBurstsEveryCycle) {
    ps->SetLooping(true);
    ps->SetDuration(0.5f);
    ps->SetEmissionRate(0);
    ps->SetBursts({{0, 5, 1, 0}});
    ps->Play();
    Frames(16, 0.1f);  // cycles start at 0, 0.5, 1.0 and 1.5 s
    EXPECT_EQ(ps->ParticleCount(), 20);
    Frames(1, 2.0f);  // one long frame still fires each cycle it spans
    // The long frame runs from 1.6 to 3.6 s and spans the cycle starts at 2.0, 2.5, 3.0 and 3.5 s:
    // 4 times 5 more particles.
    EXPECT_EQ(ps->ParticleCount(), 40);
    EXPECT_TRUE(ps->IsEmitting());
}

TEST_F(ParticlesTest, ParticlesDieAtTheEndOfTheirLifetime) {
    ps->SetStartLifetime(0.3f);
    ps->SetDuration(0.2f);
    ps->SetEmissionRate(0);
    ps->SetBursts({{0, 10, 1, 0}});
    ps->Play();
    Frames(1, 0.1f);
    ASSERT_EQ(ps->ParticleCount(), 10);
    Frames(1, 0.1f);
    // The duration of 0.2 s is over, but the particles have a lifetime of 0.3 s. The end of
    // emission must not remove them.
    EXPECT_EQ(ps->ParticleCount(), 10);
    Frames(3, 0.1f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsPlaying()) << "a finished one-shot stops by itself";
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticlesTest, AOneShotPlaysOnWhileItsParticlesLive) {
    ps->SetStartLifetime(2);
    ps->SetEmissionRate(10);
    ps->Play();
    Frames(15, 0.1f);
    // Emission ended at the default duration of 1 s, so 1.5 s give 10 particles and not 15.
    EXPECT_EQ(ps->ParticleCount(), 10);
    EXPECT_FALSE(ps->IsEmitting());
    EXPECT_TRUE(ps->IsPlaying());
    // This reaches 3.5 s. The last particle was born by 1 s and lives for 2 s, so all are gone by
    // then.
    Frames(20, 0.1f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    ps->Play();  // a finished system plays again from the start
    Frames(5, 0.1f);
    EXPECT_EQ(ps->ParticleCount(), 5);
}

TEST_F(ParticlesTest, StopKeepsLiveParticlesAndClearRemovesThem) {
    ps->SetEmissionRate(10);
    ps->Play();
    Frames(3, 0.1f);
    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());
    Frames(5, 0.1f);
    // The lifetime is 100 s here, so the count of 3 can change only through new emission.
    EXPECT_EQ(ps->ParticleCount(), 3) << "stopped: no new particles, the old ones live on";
    EXPECT_TRUE(ps->IsAlive());
    ps->Clear();
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

// Builds a chain of three systems, parent, child and grandchild, to show that a call on the top
// one reaches deeper than its direct children. Passing false limits a call to the system itself.
TEST_F(ParticlesTest, PlayStopAndClearReachTheChildren) {
    GameObject& child = GameObject::Create("Spark", &ps->gameObject());
    auto& spark = child.AddComponent<ParticleSystem>();
    auto& grand = GameObject::Create("Glow", &child).AddComponent<ParticleSystem>();
    for (ParticleSystem* s : {ps, &spark, &grand}) {
        s->SetStartLifetime(100);
        s->SetEmissionRate(10);
    }
    ps->Play();
    Frames(2, 0.1f);
    EXPECT_EQ(spark.ParticleCount(), 2);
    EXPECT_EQ(grand.ParticleCount(), 2);
    ps->Stop();
    // Clears only the top system, so the two below keep the particles that IsAlive then finds.
    ps->Clear(false);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_TRUE(ps->IsAlive()) << "its children still hold particles";
    EXPECT_FALSE(ps->IsAlive(false));
    ps->Clear();
    EXPECT_FALSE(ps->IsAlive());
    // The full Clear has emptied the grandchild, so a count above 0 after more frames would mean
    // that it was still emitting.
    Frames(2, 0.1f);
    EXPECT_EQ(grand.ParticleCount(), 0) << "Stop reached the grandchild";

    ps->Play(false);
    Frames(1, 0.1f);
    EXPECT_EQ(ps->ParticleCount(), 1);
    EXPECT_EQ(spark.ParticleCount(), 0);
}

TEST_F(ParticlesTest, StorageIsCappedAtMaxParticles) {
    ps->SetMaxParticles(50);
    ps->SetEmissionRate(0);
    ps->SetBursts({{0, 500, 1, 0}});
    ps->Play();
    Frames(1, 0.1f);
    EXPECT_EQ(ps->ParticleCount(), 50);
    // The storage itself is checked too: the 450 particles over the cap must not be kept hidden
    // behind a smaller count.
    EXPECT_EQ(ps->Particles().size(), 50u);
}

TEST_F(ParticlesTest, AnInactiveSystemDoesNotStep) {
    ps->SetEmissionRate(10);
    ps->Play();
    ps->gameObject().SetActive(false);
    Frames(5, 0.1f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    ps->gameObject().SetActive(true);
    Frames(5, 0.1f);
    // The 0.5 s spent inactive is not made up for: only the five active frames emit, which gives 5
    // and not 10.
    EXPECT_EQ(ps->ParticleCount(), 5);
}

TEST_F(ParticlesTest, MotionGravityAndSpaces) {
    ps->SetEmissionRate(0);
    ps->SetBursts({{0, 1, 1, 0}});
    ps->SetShapeAngle(0);  // straight up
    ps->SetStartSpeed(2);
    ps->Play();
    Frames(1, 0.5f);  // emitted at the origin
    Frames(1, 0.5f);
    ASSERT_EQ(ps->ParticleCount(), 1);
    // The first frame only emits, and the second moves the particle by 2 units a second for 0.5 s,
    // which is 1 unit.
    EXPECT_NEAR(ps->Particles()[0].position.y, 1.0f, 1e-5);

    // Local space: the particle moves with the system; world space: it stays behind.
    ps->transform().SetLocalPosition({10, 0, 0});
    // The system was moved after the particle was born, and the particle's world position follows
    // it to x = 10.
    EXPECT_NEAR(ps->WorldPosition(ps->Particles()[0]).x, 10, 1e-5);

    auto& trail = GameObject::Create("Trail").AddComponent<ParticleSystem>();
    trail.SetSimulationSpace(ParticleSystem::Space::World);
    trail.SetEmissionRate(0);
    trail.SetBursts({{0, 1, 1, 0}});
    trail.SetStartSpeed(0);
    trail.SetStartLifetime(100);
    trail.SetGravity(4);
    trail.transform().SetLocalPosition({3, 0, 0});
    trail.Play();
    Frames(1, 0.1f);
    // The particle was born at x = 3. In world space it must stay there although its system is now
    // at -3.
    trail.transform().SetLocalPosition({-3, 0, 0});
    Frames(1, 0.5f);
    const auto& p = trail.Particles()[0];
    EXPECT_NEAR(trail.WorldPosition(p).x, 3, 1e-5);
    // Gravity of 4 over the 0.5 s frame changes the speed by 2, downwards.
    EXPECT_NEAR(p.velocity.y, -2, 1e-5) << "gravity pulls down";
}

TEST_F(ParticlesTest, ColourAndSizeOverLifetime) {
    using Gradient = ParticleSystem::Gradient;
    Gradient::Key keys[] = {{1, Color{0, 0, 0, 0}}, {0, Color{1, 1, 1, 1}}, {0.5f, Color{1, 0, 0, 1}}};
    // Sorted, the keys run white at 0, red at 0.5, clear black at 1. At 0.75, halfway between the
    // last two, red and alpha are both 0.5. Times before the first key or after the last take that
    // key's colour.
    Gradient g = Gradient::FromKeys(keys);  // sorted by time
    struct Case {
        float t;
        Color expected;
    } cases[] = {
        {-1, {1, 1, 1, 1}}, {0, {1, 1, 1, 1}}, {0.25f, {1, 0.5f, 0.5f, 1}},
        {0.5f, {1, 0, 0, 1}}, {0.75f, {0.5f, 0, 0, 0.5f}}, {2, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Color got = g.Evaluate(c.t);
        EXPECT_NEAR(got.r, c.expected.r, 1e-5) << c.t;
        EXPECT_NEAR(got.g, c.expected.g, 1e-5) << c.t;
        EXPECT_NEAR(got.a, c.expected.a, 1e-5) << c.t;
    }
    EXPECT_NEAR(Gradient::Linear(Color{0, 0, 0, 1}, Color{1, 1, 1, 0}).Evaluate(0.25f).a, 0.75f, 1e-5);

    ps->SetStartLifetime(1);
    ps->SetStartSize(0.4f);
    ps->SetStartColor(Color{1, 1, 1, 0.5f});
    ps->SetSizeOverLifetime(1, 0);
    ps->SetColorOverLifetime(Gradient::Constant(Color::RGBA8(255, 0, 0)));
    ps->transform().SetLocalScale({2, 2, 2});
    ps->SetEmissionRate(0);
    ps->SetBursts({{0, 1, 1, 0}});
    ps->Play();
    Frames(1, 0.25f);
    Frames(1, 0.25f);
    const auto& p = ps->Particles()[0];
    // The particle is born in the first frame and aged 0.25 s by the second, a quarter of its
    // life. Size runs from 1 to 0, so 0.75 is left, and the object's scale of 2 applies on top:
    // 0.4 * 0.75 * 2 = 0.6.
    EXPECT_NEAR(ps->CurrentSize(p), 0.4f * 0.75f * 2, 1e-5);
    Color c = ps->CurrentColor(p);
    EXPECT_NEAR(c.r, 1, 1e-5);
    EXPECT_NEAR(c.g, 0, 1e-5);
    EXPECT_NEAR(c.a, 0.5f, 1e-5) << "the gradient multiplies the start colour";
}

// A merge effect makes its gradient on every move: keys given out of order come sorted by time,
// those of the same time in the order given, and making one costs no heap allocation.
TEST_F(ParticlesTest, GradientsSortTheirKeysStablyWithoutAllocating) {
    using Gradient = ParticleSystem::Gradient;
    const Color white{1, 1, 1, 1}, red{1, 0, 0, 1}, blue{0, 0, 1, 1}, black{0, 0, 0, 1};
    const Gradient::Key keys[] = {{1, black}, {0.5f, red}, {0.5f, blue}, {0, white}};
    Gradient g = Gradient::FromKeys(keys);
    struct Case {
        float t;
        Color expected;
    };
    // The two keys at 0.5 make a hard step. Exactly there the first one given, red, is returned,
    // and after it the blend starts from blue, so 0.75 is half blue and half black. An unstable
    // sort could swap the two.
    for (const Case& c : {Case{0, white}, Case{0.5f, red}, Case{0.75f, Color{0, 0, 0.5f, 1}}, Case{1, black}}) {
        const Color got = g.Evaluate(c.t);
        EXPECT_NEAR(got.r, c.expected.r, 1e-5) << "at " << c.t;
        EXPECT_NEAR(got.b, c.expected.b, 1e-5) << "at " << c.t;
    }
    // The skip comes after the ordering checks, so those run in every build.
    if (!HeapCount::kWorks) GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
    float sum = 0;
    const auto evaluate = [&] {
        // At 0.25 the colour is halfway from white to red, so green is 0.5 and 50 rounds add up to
        // 25. Building the gradient is inside the counted part on purpose.
        for (int i = 0; i < 50; ++i) sum += Gradient::FromKeys(keys).Evaluate(0.25f).g;
    };
    EXPECT_EQ(HeapCount::Of(evaluate), 0u);
    EXPECT_NEAR(sum, 50 * 0.5f, 1e-3);
}

TEST_F(ParticlesTest, ParticlesAreDrawnByTheCamerasThatSeeThem) {
    ASSERT_TRUE(Renderer::Main().Init(64, 64, true));
    GameObject& eye = GameObject::Create("Camera");
    eye.transform().SetLocalPosition({0, 0, -10});
    auto& camera = eye.AddComponent<Camera>();
    camera.SetOrthographicSize(1);
    camera.SetBackground(Color{0, 0, 0, 1});

    ps->SetSprite(Sprite::Of(Shape::Disc));
    ps->SetStartSpeed(0);
    ps->SetStartSize(1);
    ps->SetStartColor(Color{1, 0, 0, 1});
    ps->SetEmissionRate(0);
    ps->SetBursts({{0, 3, 1, 0}});
    ps->Play();
    Frames(1, 0.1f);

    ScratchDir dir;
    // Saves the current picture and returns its middle pixel: row 32 is 32 times the pitch, column
    // 32 is 32 times 4 bytes. RGBA32 has its bytes in the order r, g, b, a on any machine. The
    // colour is copied out before the surfaces are freed.
    auto centre = [&](const char* name) {
        EXPECT_TRUE(Renderer::Main().SavePng(dir / name));
        SDL_Surface* shot = IMG_Load((dir / name).string().c_str());
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
        const uint8_t* px = static_cast<const uint8_t*>(rgba->pixels) + 32 * rgba->pitch + 32 * 4;
        Color c = Color::RGBA8(px[0], px[1], px[2], px[3]);
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(shot);
        return c;
    };
    Color lit = centre("lit.png");
    EXPECT_GT(lit.r, 0.9f);
    EXPECT_LT(lit.g, 0.1f);
    ps->Clear();
    // No frame is stepped after Clear, so the saved picture has to show the particles as they are
    // now, not as they were at the last step.
    EXPECT_LT(centre("cleared.png").r, 0.1f);
    // The main renderer is shared by the process and TearDown resets only the scene, so the test
    // closes what it opened.
    Renderer::Main().Shutdown();
}

TEST_F(ParticlesTest, PrefabSettings) {
    // Has to come before the load, because the prefab refers to its component by type name.
    RegisterEngineComponents();
    ScratchDir dir;
    ScratchDir::WriteBytes(dir / "Burst.prefab", R"({"components": [{"type": "ParticleSystem",
        "duration": 0.6, "looping": true, "startLifetime": [0.2, 0.4], "startSpeed": 3, "startSize": [0.1, 0.2],
        "startColor": ["#FF0000", "#00FF00"], "gravity": 9.8, "simulationSpace": "world", "maxParticles": 64,
        "playOnAwake": true,
        "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 20}, {"time": 0.1, "count": 4, "cycles": 2, "interval": 0.2}]},
        "shape": {"type": "circle", "radius": 0.5},
        "colorOverLifetime": [{"time": 0, "color": "#FFFFFFFF"}, {"time": 1, "color": "#FFFFFF00"}],
        "sizeOverLifetime": [1, 0.5],
        "renderer": {"sprite": "Tex/spark.png", "sortingLayer": "OverUI", "sortingOrder": 3}}]})");
    AssetLoader loader(dir.Path());
    auto* s = loader.Load("Burst.prefab").Instantiate(nullptr).GetComponent<ParticleSystem>();
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(s->Duration(), 0.6f);
    EXPECT_TRUE(s->Looping());
    // A two-number array becomes the ends of a random range, here 0.2 to 0.4. A single number such
    // as startSpeed also ends up in a range, as its max shows.
    EXPECT_FLOAT_EQ(s->StartLifetime().min, 0.2f);
    EXPECT_FLOAT_EQ(s->StartLifetime().max, 0.4f);
    EXPECT_FLOAT_EQ(s->StartSpeed().max, 3);
    EXPECT_EQ(s->StartColor().max.ToHtmlRGB(), "#00FF00");
    EXPECT_FLOAT_EQ(s->Gravity(), 9.8f);
    EXPECT_EQ(s->SimulationSpace(), ParticleSystem::Space::World);
    EXPECT_EQ(s->MaxParticles(), 64);
    EXPECT_EQ(s->Bursts().size(), 2u);
    EXPECT_EQ(s->Bursts()[1].cycles, 2);
    EXPECT_EQ(s->EmitterShape(), ParticleSystem::Emitter::Circle);
    EXPECT_FLOAT_EQ(s->ShapeRadius(), 0.5f);
    EXPECT_EQ(s->ColorOverLifetime().KeyCount(), 2);
    EXPECT_FLOAT_EQ(s->SizeAtDeath(), 0.5f);
    EXPECT_EQ(s->Sprite().texture, "Tex/spark.png");
    EXPECT_EQ(s->SortingLayer(), "OverUI");
    EXPECT_EQ(s->SortingOrder(), 3);
    EXPECT_TRUE(s->IsPlaying()) << "play on awake";

    // The message must carry the full path to the bad field and the accepted values, so that
    // whoever edits the prefab can find it. An exception of another type would not be caught below
    // and fails the test as well.
    ScratchDir::WriteBytes(dir / "Bad.prefab", R"({"components": [{"type": "ParticleSystem", "shape": {"type": "cube"}}]})");
    try {
        loader.Load("Bad.prefab").Instantiate(nullptr);
        FAIL() << "an unknown shape was accepted";
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("ParticleSystem.shape.type: expected \"cone\" or \"circle\""), std::string::npos)
            << e.what();
    }
}

}  // namespace
