// The desktop window, through the SDL driver the tests run on (offscreen): resizing fits the game's
// screen to the nearest shape it lays out for, pointers follow the screen, and the window's place
// and size are kept for the next start.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

#include "ScratchDir.h"
#include "engine/app/EventBus.h"
#include "engine/core/Platform.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/runner/Engine.h"

using namespace eng;

namespace {

Options Windowed(bool screenGiven) {
    Options o;
    o.fixedDtMs = 16;
    o.screenGiven = screenGiven;
    return o;
}

void Press(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
}

void ResizeAndRestart() {
    // SDL's own drawing, not a GL driver of the machine's: the test is about the fit, not the driver.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    ScratchDir dir;
    const std::filesystem::path saved = Platform::DataDir();
    ASSERT_TRUE(Platform::SetDataDir(dir.Path()));
    {
        Engine engine(Windowed(true));
        if (auto error = engine.Init()) {
            std::fprintf(stderr, "no window on this machine: %s\n", error->c_str());
            _exit(0);
        }
        ASSERT_NE(Renderer::Main().Window(), nullptr);
        EXPECT_EQ(Platform::ScreenSize(), (Int2{540, 960}));
        int resized = 0;
        EventBus::Main().Register(ScreenResizedEvent, EventBus::DefaultGroup, &resized, "test",
                                  [&resized](const std::any&) { ++resized; });
        struct Case {
            Int2 window, screen, origin;
        };
        const Case cases[] = {{{1000, 700}, {525, 700}, {237, 0}},
                              {{400, 1000}, {400, 933}, {0, 33}},
                              {{600, 1000}, {563, 1000}, {18, 0}}};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.window.x) + " x " + std::to_string(c.window.y));
            SDL_SetWindowSize(Renderer::Main().Window(), c.window.x, c.window.y);
            engine.RunFrame();
            EXPECT_EQ(Platform::ScreenSize(), c.screen);
            EXPECT_EQ(Renderer::Main().Fit().origin, c.origin);
            // A click at the window's centre is at the screen's centre.
            Press(c.window.x / 2, c.window.y / 2);
            engine.RunFrame();
            EXPECT_NEAR(Input::PointerPosition().x, c.screen.x / 2.f, 1.f);
            EXPECT_NEAR(Input::PointerPosition().y, c.screen.y / 2.f, 1.f);
        }
        EXPECT_EQ(resized, 3);
        EventBus::Main().RemoveAll(&resized);
        SDL_SetWindowPosition(Renderer::Main().Window(), 40, 30);
        engine.Shutdown();
    }
    auto sizeAtStart = [] {
        Engine next(Windowed(false));
        EXPECT_FALSE(next.Init());
        Int2 size;
        SDL_GetWindowSize(Renderer::Main().Window(), &size.x, &size.y);
        SDL_Rect usable{};
        SDL_GetDisplayUsableBounds(0, &usable);
        next.Shutdown();
        return std::pair{size, Int2{usable.w, usable.h}};
    };
    // 600 x 1000 is taller than the test driver's display: it comes back as large as the display
    // allows, in the same shape.
    auto [shrunk, usable] = sizeAtStart();
    if (usable.y < 1000) {
        EXPECT_EQ(shrunk, (Int2{600 * usable.y / 1000, usable.y}));
    } else {
        EXPECT_EQ(shrunk, (Int2{600, 1000}));
    }
    // The size it came back at fits, and is kept as it is.
    EXPECT_EQ(sizeAtStart().first, shrunk);
    Platform::SetDataDir(saved);
}

TEST(WindowTest, AResizedWindowFitsTheScreenAndTheWindowIsKeptForTheNextStart) {
    // The system's window libraries keep allocations to the end of the process, which the leak
    // checker would report as ours: the windows live in a child that ends without that check.
    EXPECT_EXIT(
        {
            ResizeAndRestart();
            std::fflush(nullptr);
            _exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
