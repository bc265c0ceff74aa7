// Frames drawn only where and when something changed, and shapes drawn from rasters with their
// colour baked in: the picture must be the one a full, tinted drawing gives.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ScratchDir.h"
#include "StillScene.h"
#include "engine/core/Platform.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShapeCache.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's hook registration (its header does not come with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#define LINKFALL_COUNTS_ALLOCATIONS 1
#endif

using namespace eng;

namespace {

#if LINKFALL_COUNTS_ALLOCATIONS
// Every heap allocation of the process while counting, malloc from C libraries (SDL) included:
// the sanitizer's allocator calls these hooks for all of them.
std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_allocations{0};
void CountMalloc(const volatile void*, size_t) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
}
void IgnoreFree(const volatile void*) {}
#endif

struct Surface {
    struct Free {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    std::unique_ptr<SDL_Surface, Free> s;

    explicit Surface(const std::filesystem::path& file) {
        if (SDL_Surface* loaded = IMG_Load(file.c_str())) {
            s.reset(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0));
            SDL_FreeSurface(loaded);
        }
    }
    // The largest channel difference from `other` anywhere.
    int LargestDifference(const Surface& other) const {
        int largest = 0;
        for (int y = 0; y < s->h; ++y) {
            const auto* a = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
            const auto* b = static_cast<const uint8_t*>(other.s->pixels) + y * other.s->pitch;
            for (int i = 0; i < s->w * 4; ++i) largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
        }
        return largest;
    }
    const uint8_t* At(int x, int y) const { return static_cast<const uint8_t*>(s->pixels) + y * s->pitch + 4 * x; }
    // How much the picture differs from `background`, summed over every channel of every pixel.
    double Ink(const Surface& background) const {
        double ink = 0;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                for (int k = 0; k < 3; ++k) ink += std::abs(int(At(x, y)[k]) - int(background.At(x, y)[k]));
        return ink;
    }
};

class FrameDrawingTest : public ::testing::Test {
protected:
    ScratchDir dir;

    void SetUp() override {
        Time() = FrameTime{};
        ASSERT_TRUE(Renderer::Main().Init(540, 960, true));
        still_scene::AddCamera();
    }
    void TearDown() override {
        Tweens::Clear();
        SceneManager::Reset();
        Renderer::Main().Shutdown();
        Time() = FrameTime{};
    }
    static SpriteRenderer& Add(Shape shape, Vec2 size, Color color, Vec3 at) {
        return still_scene::AddShape(shape, size, color, at);
    }
    // One frame of the game's clock, drawn; true when it was drawn.
    static bool Frame(float seconds = 0.016f) {
        Time().Advance(seconds);
        Tweens::Tick();
        return Renderer::Main().RenderFrame();
    }
    Surface Shot(const std::string& name) {
        EXPECT_TRUE(Renderer::Main().SavePng(dir / name));
        return Surface(dir / name);
    }
    // The same moment drawn in full from nothing.
    Surface FullShot(const std::string& name) {
        Renderer::Main().Invalidate();
        return Shot(name);
    }
};

TEST_F(FrameDrawingTest, AFrameIsDrawnOnlyWhenSomethingOnScreenChanged) {
    SpriteRenderer& disc = Add(Shape::Disc, {1, 1}, {0.9f, 0.3f, 0.2f, 1}, {-1, 0, 0});
    SpriteRenderer& panel = Add(Shape::RoundedRect, {3, 1}, {0.2f, 0.6f, 0.9f, 0.8f}, {0, 2, 0});
    const still_scene::Change changes[] = {
        {"a move", [&] { disc.transform().SetPosition({-0.5f, 0, 0}); }},
        {"a colour", [&] { disc.SetColor({0.2f, 0.9f, 0.3f, 1}); }},
        {"an alpha", [&] { panel.SetColor({0.2f, 0.6f, 0.9f, 0.5f}); }},
        {"a size", [&] { panel.SetSize({3.2f, 1}); }},
        {"a new sprite", [&] { Add(Shape::Ring, {1, 1}, {1, 1, 1, 1}, {1, -2, 0}); }},
        {"a hidden sprite", [&] { disc.gameObject().SetActive(false); }},
    };
    EXPECT_TRUE(Frame());
    Frame();
    EXPECT_FALSE(Frame());
    for (const still_scene::Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        EXPECT_TRUE(Frame());
        // Again at the next moment: rasters made for what stays are the same picture.
        Frame();
        EXPECT_FALSE(Frame());
        EXPECT_FALSE(Frame());
    }
}

TEST_F(FrameDrawingTest, ATweenDrawsEveryFrameWhileItRunsAndNotAfter) {
    SpriteRenderer& disc = Add(Shape::Disc, {1, 1}, {1, 1, 1, 1}, {0, 0, 0});
    Frame();
    const uint64_t before = Renderer::Main().DrawnFrames();
    Tweens::DoLocalMoveX(disc.transform(), 2, 0.5f);
    int frames = 0;
    while (Tweens::ActiveCount() > 0 && frames < 100) {
        Frame();
        ++frames;
    }
    // Its last steps may move the disc by less than the eighth of a pixel drawings are placed to.
    EXPECT_GT(frames, 25);
    EXPECT_GE(Renderer::Main().DrawnFrames() - before, uint64_t(frames - 3));
    Frame();
    const uint64_t after = Renderer::Main().DrawnFrames();
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_LE(Renderer::Main().DrawnFrames() - after, 1u);
}

TEST_F(FrameDrawingTest, AFrameDrawnInPartIsTheFrameDrawnInFull) {
    // Shapes of every kind, overlapping, some translucent; one small one moves and fades.
    Add(Shape::Rect, {6, 10}, {0.3f, 0.3f, 0.3f, 1}, {0, 0, 0});
    Add(Shape::RoundedRect, {4, 3}, {0.2f, 0.6f, 0.9f, 0.7f}, {0, 1, 0});
    Add(Shape::Glow, {3, 3}, {1, 0.9f, 0.5f, 0.6f}, {0.5f, 0.5f, 0});
    Add(Shape::Ring, {1.5f, 1.5f}, {1, 1, 1, 1}, {-1, -1, 0});
    SpriteRenderer& moving = Add(Shape::Disc, {0.8f, 0.8f}, {0.9f, 0.3f, 0.2f, 1}, {-1, 0.8f, 0});
    Frame();
    Frame();
    for (int step = 1; step < 7; ++step) {
        SCOPED_TRACE(step);
        moving.transform().SetPosition({-1 + 0.137f * step, 0.8f - 0.05f * step, 0});
        moving.SetColor({0.9f, 0.3f, 0.2f, 1 - 0.1f * step});
        ASSERT_TRUE(Frame());
        EXPECT_LT(Renderer::Main().LastDrawnPixels(), 540 * 960 / 4);
        const Surface part = Shot("part.png");
        const Surface full = FullShot("full.png");
        // A stretched raster (the large glow) is scaled whole and clipped after: the same pixels.
        EXPECT_EQ(part.LargestDifference(full), 0);
    }
}

// The still shapes under a moving disc come from one cached layer once they have settled: every
// frame drawn over it, in part or whole, is the frame drawn whole from nothing; and after a theme
// switch or a resize the very next frame already shows the new state, not the old layer.
TEST_F(FrameDrawingTest, FramesOverTheStillLayerAreTheFramesDrawnWhole) {
    still_scene::Board board(*Camera::All().front());
    constexpr size_t stillRun = still_scene::Board::kStillRun;
    auto move = [&] {
        board.Step();
        return Frame();
    };
    auto expectWhole = [&](const char* when) {
        SCOPED_TRACE(when);
        const Surface layered = Shot("layered.png");
        const Surface whole = FullShot("whole.png");
        EXPECT_EQ(layered.LargestDifference(whole), 0);
    };
    const still_scene::Change changes[] = {
        {"nothing but the disc", [] {}},
        {"a theme switch", [&] { board.SwitchTheme(); }},
        // Large enough that the panel and the glow are scaled past the stretch buffer.
        {"a resize", [] { ASSERT_TRUE(Renderer::Main().Init(1080, 2340, true)); }},
        {"a resize to a smaller screen", [] { ASSERT_TRUE(Renderer::Main().Init(360, 640, true)); }},
    };
    for (const still_scene::Change& change : changes) {
        SCOPED_TRACE(change.what);
        for (int i = 0; i < 20; ++i) move();
        ASSERT_EQ(Renderer::Main().LastLayerCommands(), stillRun);
        change.apply();
        ASSERT_TRUE(move());
        expectWhole("the frame after the change");
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(move());
        EXPECT_EQ(Renderer::Main().LastLayerCommands(), stillRun);
        expectWhole("over the layer composed again");
    }
}

// Steady frames, still and animated, draw without a single heap allocation on the software
// renderer: scaled copies (a pulsing glow, a stretched panel), a fading panel, a moving disc and
// text, one shape drawn opaque and translucent.
TEST_F(FrameDrawingTest, SteadyFramesAllocateNothing) {
#if !LINKFALL_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
#else
    Add(Shape::Rect, {6, 10}, {0.3f, 0.3f, 0.3f, 1}, {0, 0, 0});
    SpriteRenderer& pulse = Add(Shape::Glow, {2.5f, 2.5f}, {1, 0.9f, 0.5f, 0.6f}, {0.5f, 0.5f, 0});
    SpriteRenderer& disc = Add(Shape::Disc, {1.4f, 1.4f}, {0.9f, 0.3f, 0.2f, 1}, {-1, -2, 0});
    Add(Shape::Disc, {1.4f, 1.4f}, {0, 0, 0, 0.3f}, {1, -2, 0});
    SpriteRenderer& panel = Add(Shape::RoundedRect, {3, 1}, {0.2f, 0.6f, 0.9f, 0.8f}, {0, 2, 0});
    GameObject& label = GameObject::Create("Label");
    auto& mesh = label.AddComponent<TextMesh>();
    mesh.SetText("2048");
    mesh.SetColor({1, 0.8f, 0.2f, 1});
    Tweens::DoScale(pulse.transform(), 1.3f, 0.256f).SetLoops(-1);
    Tweens::DoLocalMoveX(label.transform(), 2, 0.256f).SetLoops(-1);
    Tweens::DoLocalMoveX(disc.transform(), 1, 0.256f).SetLoops(-1);
    int frame = 0;
    auto step = [&] {
        // The panel fades in and out in steps that repeat.
        panel.SetColor({0.2f, 0.6f, 0.9f, 0.5f + 0.02f * float(frame % 16)});
        ++frame;
        return Frame();
    };
    struct Phase {
        const char* what;
        bool animated;
    };
    for (const Phase phase : {Phase{"animated", true}, Phase{"still", false}}) {
        SCOPED_TRACE(phase.what);
        if (!phase.animated) Tweens::Clear();
        // A few loops make every raster and buffer the frames need.
        for (int i = 0; i < 64; ++i) step();
        __sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree);
        g_allocations = 0;
        g_counting = true;
        int drawn = 0;
        for (int i = 0; i < 48; ++i) drawn += step() ? 1 : 0;
        g_counting = false;
        EXPECT_EQ(g_allocations.load(), 0u);
        EXPECT_GT(drawn, 0);
    }
#endif
}

// Rasters made in steady play, once a few were made and dropped, allocate nothing: balls of one
// size come and go in new colours and places all through a move. Here a disc in a new colour
// every frame stays two frames (so it gets its colour baked in), in a cache with room for 16.
TEST_F(FrameDrawingTest, RastersMadeInSteadyPlayAllocateNothing) {
#if !LINKFALL_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
#else
    const ShapeCache::Drawing disc{Shape::Disc, 90, 90, 0, 0};
    constexpr size_t raster = 94 * 94 * 4;
    ShapeCache cache(Renderer::Main().Sdl(), 16 * raster);
    auto colour = [](uint64_t k) { return SDL_Color{Uint8(k * 37), Uint8(k * 11), Uint8(255 - k), 255}; };
    auto step = [&](uint64_t frame) {
        for (const uint64_t k : {frame, frame - 1}) cache.Tinted(disc, colour(k), frame, frame);
        cache.Trim(frame);
    };
    uint64_t frame = 1;
    for (; frame < 48; ++frame) step(frame);
    const uint64_t made = cache.Rasterisations();
    __sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree);
    g_allocations = 0;
    g_counting = true;
    for (const uint64_t end = frame + 40; frame < end; ++frame) step(frame);
    g_counting = false;
    EXPECT_EQ(cache.Rasterisations() - made, 40u);
    EXPECT_EQ(g_allocations.load(), 0u);
    // Within a quarter past the budget, and an eighth of it in spare textures.
    EXPECT_LE(cache.Bytes(), 16 * raster + 4 * raster + 2 * raster);
#endif
}

// A text that changes gets a new texture in the same place: the frame is drawn again, in part,
// and shows the new text.
TEST_F(FrameDrawingTest, ATextRedrawnInANewTextureIsDrawnAgain) {
    GameObject& label = GameObject::Create("Label");
    auto& mesh = label.AddComponent<TextMesh>();
    mesh.SetText("1");
    Frame();
    Frame();
    const Surface one = Shot("one.png");
    for (const char* text : {"7", "4", "1"}) {
        SCOPED_TRACE(text);
        mesh.SetText(text);
        ASSERT_TRUE(Frame());
        const Surface part = Shot("part.png");
        const Surface full = FullShot("full.png");
        EXPECT_EQ(part.LargestDifference(full), 0);
        EXPECT_EQ(part.LargestDifference(one) == 0, std::string(text) == "1");
    }
}

// A counter whose text changes keeps drawing from the texture it has while the text fits in it,
// and shows the text it has now: the same picture as a label made with that text from the start.
TEST_F(FrameDrawingTest, ATextThatChangesReusesItsTextureAndShowsTheNewText) {
    GameObject& counter = GameObject::Create("Counter");
    auto& mesh = counter.AddComponent<TextMesh>();
    mesh.SetFont("Fonts/DejaVuSans-Bold.ttf");
    mesh.SetText("10,000");
    Frame();
    SDL_Texture* const kept = mesh.Raster().Texture();
    ASSERT_NE(kept, nullptr);
    const struct {
        const char* text;
        bool fits;  // within the texture of "10,000"
    } steps[] = {{"9", true}, {"10", true}, {"4,711", true}, {"8", true}, {"12,345.67", false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text);
        mesh.SetText(step.text);
        ASSERT_TRUE(Frame());
        EXPECT_EQ(mesh.Raster().Texture() == kept, step.fits);
        const Surface changed = Shot("changed.png");
        EXPECT_EQ(changed.LargestDifference(FullShot("full.png")), 0);
        counter.SetActive(false);
        GameObject& fresh = GameObject::Create("Fresh");
        auto& made = fresh.AddComponent<TextMesh>();
        made.SetFont("Fonts/DejaVuSans-Bold.ttf");
        made.SetText(step.text);
        Frame();
        EXPECT_EQ(changed.LargestDifference(FullShot("fresh.png")), 0);
        fresh.SetActive(false);
        GameObject::Destroy(fresh);
        counter.SetActive(true);
        Frame();
    }
}

// A drawing that stays gets a raster with its colour baked in and its exact size and place; it
// must show the same colour and cover the same area as the white raster tinted while copied.
TEST_F(FrameDrawingTest, ShapesWithTheirColourBakedInLookAsTintedOnes) {
    struct Case {
        const char* what;
        Shape shape;
        Vec2 size;
        Color color;
        float turn;
        int probeX, probeY;  // a pixel well inside the shape
    };
    const Case cases[] = {
        {"an opaque disc", Shape::Disc, {0.93f, 0.93f}, {0.95f, 0.35f, 0.62f, 1}, 0, 271, 444},
        {"a translucent rounded panel", Shape::RoundedRect, {5.43f, 2.1f}, {0.25f, 0.3f, 0.4f, 0.55f}, 0, 400, 444},
        {"a ring", Shape::Ring, {2.2f, 2.2f}, {0.1f, 0.55f, 0.9f, 1}, 0, 361, 444},
        {"a soft glow", Shape::Glow, {1.1f, 0.8f}, {1, 1, 1, 0.35f}, 0, 271, 444},
        {"a turned capsule", Shape::Capsule, {2.5f, 0.6f}, {0.4f, 0.8f, 0.3f, 0.9f}, 25, 271, 444},
    };
    Frame();
    const Surface background = FullShot("background.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteRenderer& s = Add(c.shape, c.size, c.color, {0.013f, 0.37f, 0});
        s.transform().SetLocalEulerAngles({0, 0, c.turn});
        // At its first moment a drawing is tinted while it is copied; at the next one it stays,
        // and gets a raster of its own.
        const size_t rasters = Renderer::Main().Shapes().Count();
        Time().Advance(0.016f);
        const Surface tinted = FullShot("tinted.png");
        Time().Advance(0.016f);
        const Surface baked = FullShot("baked.png");
        EXPECT_EQ(Renderer::Main().Shapes().Count(), rasters + 2);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(baked.At(c.probeX, c.probeY)[k], tinted.At(c.probeX, c.probeY)[k], 2) << "channel " << k;
        const double ink = tinted.Ink(background);
        EXPECT_GT(ink, 0);
        EXPECT_NEAR(baked.Ink(background), ink, 0.03 * ink);
        s.gameObject().SetActive(false);
    }
}

// Shapes that keep their colour and size are copied from rasters with the colour baked in, as
// they stand, whether they stay or move: the software renderer tints many times slower than it
// copies. Only a colour or a size that changes from frame to frame is tinted while copied.
TEST_F(FrameDrawingTest, ShapesThatKeepTheirColourAreCopiedWithoutATint) {
    struct Case {
        const char* what;
        int count;    // shapes, one colour each, side by side
        Shape shape;
        float step;   // world units moved every frame
        bool fades;
        bool tinted;  // copied with a tint in the end
    } cases[] = {
        {"twelve still discs of one size", 12, Shape::Disc, 0, false, false},
        {"discs moving by fractions of a pixel", 3, Shape::Disc, 0.0137f, false, false},
        {"a moving shadow", 1, Shape::Glow, 0.0211f, false, false},
        {"a fading disc", 1, Shape::Disc, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SpriteRenderer*> shapes;
        for (int i = 0; i < c.count; ++i)
            shapes.push_back(&Add(c.shape, {0.5f, 0.5f}, {0.1f + 0.07f * float(i), 0.8f - 0.05f * float(i), 0.4f, 1},
                                  {-2.5f + 0.45f * float(i % 12), 1.f - float(i / 12), 0}));
        for (int frame = 1; frame <= 4; ++frame) {
            for (SpriteRenderer* s : shapes) {
                s->transform().SetPosition(s->transform().Position() + Vec3{c.step, c.step * 0.6f, 0});
                if (c.fades) s->SetColor({0.9f, 0.3f, 0.2f, 1.f - 0.1f * float(frame)});
            }
            Frame();
        }
        int copies = 0, tinted = 0;
        for (const DrawList::Command& k : Renderer::Main().Drawn().Commands()) {
            if (k.kind != DrawList::Command::Kind::Copy) continue;
            ++copies;
            if ((k.r & k.g & k.b & k.a) != 0xFF) ++tinted;
        }
        EXPECT_EQ(copies, c.count);
        EXPECT_EQ(tinted, c.tinted ? c.count : 0);
        for (SpriteRenderer* s : shapes) s->gameObject().SetActive(false);
    }
}

TEST(DrawListDamage, CoversWhatChangedAndForgetsDestroyedTextures) {
    // Stand-ins: the list only compares texture pointers, it never draws here.
    char a = 0, b = 0;
    auto* first = reinterpret_cast<SDL_Texture*>(&a);
    auto* second = reinterpret_cast<SDL_Texture*>(&b);
    auto fill = [&](DrawList& list, float x, SDL_Texture* moving) {
        list.Reset();
        list.Clear({0, 0, 0, 255});
        list.Fill({10, 10, 100, 100}, {255, 0, 0, 255});
        list.Copy(first, {200, 300, 40, 40}, 0, false, {255, 255, 255, 255});
        list.Copy(moving, {x, 500, 20, 20}, 0, false, {255, 255, 255, 128});
    };
    const SDL_Point screen{540, 960};
    DrawList before, now;
    fill(before, 50, second);
    fill(now, 50, second);
    ASSERT_TRUE(now.Damage(before, screen));
    EXPECT_TRUE(now.Damage(before, screen)->Empty());

    // A move: the old and the new place, with a margin, and nothing else.
    fill(now, 60, second);
    const auto movedRegion = now.Damage(before, screen);
    ASSERT_TRUE(movedRegion);
    ASSERT_EQ(movedRegion->Size(), 1u);
    const SDL_Rect* moved = movedRegion->begin();
    EXPECT_LE(moved->x, 50);
    EXPECT_GE(moved->x + moved->w, 80);
    EXPECT_LE(moved->y, 500);
    EXPECT_GE(moved->y + moved->h, 520);
    EXPECT_LT(moved->w * moved->h, 40 * 30);

    // The shown list forgets a destroyed texture: an equal pointer in a later frame is another one.
    fill(now, 50, second);
    before.Forget(first);
    const auto forgottenRegion = now.Damage(before, screen);
    ASSERT_TRUE(forgottenRegion);
    ASSERT_EQ(forgottenRegion->Size(), 1u);
    const SDL_Rect* forgotten = forgottenRegion->begin();
    EXPECT_LE(forgotten->x, 200);
    EXPECT_GE(forgotten->x + forgotten->w, 240);

    // A command put in, or taken out: where it reaches, and nothing else.
    fill(before, 50, second);
    fill(now, 50, second);
    now.Fill({300, 700, 5, 5}, {0, 0, 0, 255});
    for (const auto& [a, b] : {std::pair{&now, &before}, std::pair{&before, &now}}) {
        const auto added = a->Damage(*b, screen);
        ASSERT_TRUE(added);
        ASSERT_EQ(added->Size(), 1u);
        const SDL_Rect r = *added->begin();
        EXPECT_LE(r.x, 300);
        EXPECT_LE(r.y, 700);
        EXPECT_GE(r.x + r.w, 305);
        EXPECT_GE(r.y + r.h, 705);
        EXPECT_LE(added->Area(), 13 * 13);
    }
    // A changed clear: everything changed.
    fill(now, 50, second);
    now.Reset();
    now.Clear({1, 0, 0, 255});
    now.Fill({10, 10, 100, 100}, {255, 0, 0, 255});
    now.Copy(first, {200, 300, 40, 40}, 0, false, {255, 255, 255, 255});
    now.Copy(second, {50, 500, 20, 20}, 0, false, {255, 255, 255, 128});
    EXPECT_FALSE(now.Damage(before, screen));
}

}  // namespace

// A fill bar on its way through widths is drawn from the ends and middle of one short bar of its
// height, where every width would be a raster (and a texture) of its own; once it stays, from a
// short bar with its ends placed as its own are. At a whole-pixel width and place the two are the
// same pixels.
TEST_F(FrameDrawingTest, ABarGrowingThroughWidthsIsDrawnFromOneShortBar) {
    Add(Shape::Rect, {6, 10}, {0.3f, 0.3f, 0.3f, 1}, {0, 0, 0});
    for (Shape shape : {Shape::Capsule, Shape::RoundedRect}) {
        SCOPED_TRACE(int(shape));
        // Half a pixel past whole ones: the bar that stays at first has other ends than at the last.
        SpriteRenderer& bar = Add(shape, {1.5f + 0.5f / 96, 0.25f}, {0.95f, 0.75f, 0.2f, 1}, {0, -3, 0});
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Frame());
        const uint64_t made = Renderer::Main().Shapes().Rasterisations();
        for (int i = 1; i <= 40; ++i) {
            bar.SetSize({1.5f + 0.5f / 96 + 0.03f * float(i), 0.25f});  // 96 pixels a unit: 2.88 a frame
            ASSERT_TRUE(Frame());
        }
        EXPECT_LE(Renderer::Main().Shapes().Rasterisations() - made, 2u);

        bar.SetSize({3, 0.25f});  // 288 x 24 pixels, on whole pixels
        ASSERT_TRUE(Frame());
        const Surface onItsWay = Shot("on-its-way.png");
        // The next frame finds it staying.
        ASSERT_TRUE(Frame());
        const Surface still = Shot("still.png");
        EXPECT_EQ(onItsWay.LargestDifference(still), 0);
        bar.gameObject().SetActive(false);
    }
}
