// Frames in a real window (through the SDL video driver the tests run on) are drawn in part over
// the still layer, as headless ones are, with the software renderer and with an accelerated one
// where the machine has it: what the window shows must be, pixel for pixel, the frame drawn whole.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

#include "StillScene.h"

#if defined(__SANITIZE_ADDRESS__)
// The leak checker's switch (its header does not come with every compiler).
extern "C" void __lsan_disable();
extern "C" void __lsan_enable();
#endif

using namespace eng;

namespace {

// The machine's OpenGL driver keeps allocations of its own to the end of the process; they are
// not the game's. Our drawing code is the same with every renderer, and the software one runs
// with the leak checker on.
void IgnoreDriverLeaks(bool ignore) {
#if defined(__SANITIZE_ADDRESS__)
    if (ignore)
        __lsan_disable();
    else
        __lsan_enable();
#else
    (void)ignore;
#endif
}

// The screen's pixels as the window shows them, read from the target presented.
std::vector<uint8_t> ReadScreen() {
    const Int2 size = Renderer::Main().ScreenSize();
    std::vector<uint8_t> pixels(size_t(size.x) * size.y * 4);
    SDL_RenderFlush(Renderer::Main().Sdl());
    EXPECT_EQ(SDL_RenderReadPixels(Renderer::Main().Sdl(), nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), size.x * 4), 0)
        << SDL_GetError();
    return pixels;
}

int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return 256;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

class WindowFrameTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        Time() = FrameTime{};
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, GetParam());
        _accelerated = std::string(GetParam()) != "software";
        if (_accelerated) IgnoreDriverLeaks(true);
        if (!Renderer::Main().Init(540, 960, false)) GTEST_SKIP() << "no window on this machine";
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(Renderer::Main().Sdl(), &info);
        if (std::string(info.name) != GetParam()) GTEST_SKIP() << "no " << GetParam() << " renderer here";
        still_scene::AddCamera();
    }
    void TearDown() override {
        SceneManager::Reset();
        Renderer::Main().Shutdown();
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
        if (_accelerated) IgnoreDriverLeaks(false);
        Time() = FrameTime{};
    }
    bool _accelerated = false;

    // Presents the frame. SDL leaves an accelerated window's back buffer undefined after a
    // present; some drivers keep it, so here it is spoilt on purpose, as others would.
    void PresentAndSpoil() const {
        Renderer::Main().Present();
        if (!_accelerated) return;
        SDL_SetRenderDrawColor(Renderer::Main().Sdl(), 255, 0, 255, 255);
        SDL_RenderClear(Renderer::Main().Sdl());
    }
};

// A disc moves over still shapes; the table changes what lies under it. Each frame drawn in part
// (read back before it is presented) must equal the same moment drawn whole, both right after the
// change and once the layer of what stays still has been composed again.
TEST_P(WindowFrameTest, AFrameDrawnInPartInAWindowIsTheFrameDrawnWhole) {
    still_scene::Board board(*Camera::All().front());
    constexpr size_t stillRun = still_scene::Board::kStillRun;
    auto move = [&] {
        board.Step();
        board.moving.SetColor({0.9f, 0.3f, 0.2f, 1 - 0.05f * float(board.step % 5)});
        Time().Advance(0.016f);
        return Renderer::Main().RenderFrame();
    };
    // `inPart`: the frame must have been drawn in part (right after a change, the still shapes
    // may get rasters of their own and take a larger part of the screen).
    auto expectWhole = [&](const char* when, bool inPart) {
        SCOPED_TRACE(when);
        const Int2 size = Renderer::Main().ScreenSize();
        if (inPart) EXPECT_LT(Renderer::Main().LastDrawnPixels(), int64_t(size.x) * size.y / 4) << "drawn whole";
        const std::vector<uint8_t> part = ReadScreen();
        PresentAndSpoil();
        // The same moment drawn whole from nothing (a drawing that stays is drawn from another
        // raster at the next moment).
        Renderer::Main().Invalidate();
        ASSERT_TRUE(Renderer::Main().RenderFrame());
        EXPECT_EQ(LargestDifference(part, ReadScreen()), 0);
    };
    auto resize = [](int w, int h) {
        SDL_SetWindowSize(Renderer::Main().Window(), w, h);
        // As the main loop does on the window's size event.
        SDL_PumpEvents();
        Renderer::Main().Refit();
        Renderer::Main().Invalidate();
    };
    const still_scene::Change changes[] = {
        {"nothing but the disc", [] {}},
        {"a theme switch", [&] { board.SwitchTheme(); }},
        {"a resize to a wider window, with bars", [&] { resize(800, 900); }},
        {"a resize to a smaller window", [&] { resize(360, 640); }},
    };
    for (const still_scene::Change& change : changes) {
        SCOPED_TRACE(change.what);
        for (int i = 0; i < 20; ++i) move();
        PresentAndSpoil();
        ASSERT_EQ(Renderer::Main().LastLayerCommands(), stillRun);
        change.apply();
        ASSERT_TRUE(move());
        PresentAndSpoil();
        ASSERT_TRUE(move());
        expectWhole("the frame after the change", false);
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(move());
            PresentAndSpoil();
        }
        ASSERT_TRUE(move());
        EXPECT_EQ(Renderer::Main().LastLayerCommands(), stillRun);
        expectWhole("over the layer composed again", true);
    }
}

// Several changes at once, each redrawn in a rectangle of its own over the still layer: far
// apart, overlapping, side by side, one crossing another's place, more of them than the
// rectangles kept, a shape that comes and goes among them, and a translucent shape drawn over two
// of them. Every frame drawn in part lands on the frame before,
// so a pixel drawn wrong in any of them (a shape blended twice, a rectangle not shown) stays
// until the moment compared with the frame drawn whole.
TEST_P(WindowFrameTest, SeveralChangesDrawnInPartInAWindowAreTheFrameDrawnWhole) {
    struct Mover {
        Shape shape;
        Vec2 size;
        Vec3 at;
        Vec3 step;  // world units a frame, over a path of 40 frames that starts again
        float alpha;
    };
    struct Case {
        const char* what;
        std::vector<Mover> movers;
        bool coveredOver;  // a translucent panel drawn over the middle of the screen, above them
        double share;      // of the screen, at most drawn again a frame
        bool blinks = false;  // a translucent ring among them shows three frames in seven, a still
                              // shape after it
    };
    const std::vector<Mover> grid = [] {
        std::vector<Mover> discs;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column)
                discs.push_back({Shape::Disc, {0.4f, 0.4f}, {-2 + 2.f * float(column), -3.5f + 2.5f * float(row), 0},
                                 {0.004f * float(column + 1), 0.003f * float(row + 1), 0}, 1});
        return discs;
    }();
    const Case cases[] = {
        {"two changes far apart",
         {{Shape::Disc, {0.6f, 0.6f}, {-2, 4, 0}, {0.03f, 0, 0}, 1},
          {Shape::Glow, {0.7f, 0.7f}, {2, -4, 0}, {-0.03f, 0.01f, 0}, 0.8f}},
         false, 0.05},
        {"overlapping changes",
         {{Shape::Disc, {0.8f, 0.8f}, {0, 0, 0}, {0.02f, 0, 0}, 0.9f},
          {Shape::Glow, {1, 1}, {0.2f, 0.1f, 0}, {0, 0.02f, 0}, 0.6f}},
         false, 0.1},
        // Their rectangles overlap at a corner and stay apart: the corner is drawn twice.
        {"two translucent changes side by side at a corner",
         {{Shape::Disc, {1, 1}, {0, -1, 0}, {0.01f, 0, 0}, 0.8f},
          {Shape::Disc, {1, 1}, {0.97f, -0.03f, 0}, {0, 0.01f, 0}, 0.7f}},
         false, 0.06},
        {"a change that crosses another's rectangle",
         {{Shape::Rect, {5, 0.15f}, {0, 1.8f, 0}, {0, -0.12f, 0}, 0.7f},
          {Shape::Disc, {0.7f, 0.7f}, {1, -0.6f, 0}, {0.01f, 0, 0}, 1},
          {Shape::Ring, {0.6f, 0.6f}, {-2, -4, 0}, {0.01f, 0, 0}, 1}},
         false, 0.1},
        {"more changes than the rectangles kept", grid, false, 0.15},
        {"a shape that comes and goes among them",
         {{Shape::Disc, {0.6f, 0.6f}, {-2, 4, 0}, {0.03f, 0, 0}, 1},
          {Shape::Glow, {0.7f, 0.7f}, {2, -4, 0}, {-0.03f, 0.01f, 0}, 0.8f}},
         false, 0.06, true},
        {"a translucent shape over two of them",
         {{Shape::Disc, {0.6f, 0.6f}, {-1.5f, 2, 0}, {0.02f, 0, 0}, 1},
          {Shape::Disc, {0.6f, 0.6f}, {1.5f, -2, 0}, {-0.02f, 0, 0}, 0.8f}},
         true, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        still_scene::AddShape(Shape::Rect, {6, 10}, {0.3f, 0.3f, 0.3f, 1}, {0, 0, 0});
        still_scene::AddShape(Shape::RoundedRect, {4, 3}, {0.2f, 0.6f, 0.9f, 0.7f}, {0, 1, 0});
        constexpr size_t stillRun = 3;  // the clear and the two shapes above
        std::vector<SpriteRenderer*> movers;
        SpriteRenderer* blinker = nullptr;
        for (const Mover& m : c.movers) {
            movers.push_back(&still_scene::AddShape(m.shape, m.size, {0.9f, 0.3f, 0.2f, m.alpha}, m.at));
            if (c.blinks && !blinker) {
                blinker = &still_scene::AddShape(Shape::Ring, {0.8f, 0.8f}, {1, 1, 1, 0.6f}, {0.5f, -2.5f, 0});
                // A still shape drawn after it: the lists before and after it match again there.
                still_scene::AddShape(Shape::RoundedRect, {1.2f, 0.5f}, {0.1f, 0.8f, 0.3f, 0.9f}, {-1, -3, 0});
            }
        }
        if (c.coveredOver)
            still_scene::AddShape(Shape::RoundedRect, {5, 6}, {1, 1, 0.9f, 0.5f}, {0, 0, 0}).SetSortingOrder(1);
        int step = 0;
        auto move = [&] {
            ++step;
            for (size_t i = 0; i < movers.size(); ++i)
                movers[i]->transform().SetPosition(c.movers[i].at + c.movers[i].step * float(step % 40));
            if (blinker) blinker->gameObject().SetActive(step % 7 < 3);
            Time().Advance(0.016f);
            return Renderer::Main().RenderFrame();
        };
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            for (int i = 0; i < 20; ++i) {
                ASSERT_TRUE(move());
                PresentAndSpoil();
            }
            ASSERT_TRUE(move());
            ASSERT_EQ(Renderer::Main().LastLayerCommands(), stillRun);
            const Int2 size = Renderer::Main().ScreenSize();
            EXPECT_LT(Renderer::Main().LastDrawnPixels(), int64_t(c.share * size.x * size.y)) << "drawn whole";
            const std::vector<uint8_t> part = ReadScreen();
            PresentAndSpoil();
            Renderer::Main().Invalidate();
            ASSERT_TRUE(Renderer::Main().RenderFrame());
            EXPECT_EQ(LargestDifference(part, ReadScreen()), 0);
            PresentAndSpoil();
        }
        SceneManager::Reset();
        still_scene::AddCamera();
        Renderer::Main().Invalidate();
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, WindowFrameTest, ::testing::Values("software", "opengl", "opengles2"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

}  // namespace
