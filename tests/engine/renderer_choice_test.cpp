// A window's renderer: SDL's software renderer takes the place of an OpenGL one that rasterises
// on the CPU, unless a renderer was chosen; a real GPU keeps its renderer.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererChoice.h"

using namespace eng;

namespace {

TEST(RendererChoiceTest, OnlyAnUnchosenOpenGlRendererOnTheCpuGivesWay) {
    struct Case {
        const char* driver;
        const char* glRenderer;
        bool chosen;
        bool software;
    };
    const Case cases[] = {
        {"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", false, true},
        {"opengles2", "llvmpipe (LLVM 15.0.6, 256 bits)", false, true},
        {"opengles", "softpipe", false, true},
        {"opengl", "Software Rasterizer", false, true},
        {"opengl", "Mesa X11", false, true},
        {"opengles2", "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", false, true},
        {"opengles2", "Google SwiftShader", false, true},
        {"opengl", "GDI Generic", false, true},
        {"opengl", "Apple Software Renderer", false, true},
        {"opengl", "LLVMPIPE", false, true},
        // Chosen by the environment or the game: kept, whatever draws it.
        {"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", true, false},
        {"opengles2", "Google SwiftShader", true, false},
        // GPUs, real or virtual with the host's GPU behind them.
        {"opengl", "SVGA3D; build: RELEASE; LLVM;", false, false},
        {"opengles2", "Mali-G78", false, false},
        {"opengl", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false, false},
        {"opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false, false},
        {"opengl", "NVIDIA GeForce RTX 3060/PCIe/SSE2", false, false},
        {"opengl", "virgl (Mesa Intel(R) UHD Graphics 620)", false, false},
        {"opengl", "", false, false},
        // Not OpenGL: nothing to ask, nothing to change.
        {"direct3d11", "llvmpipe", false, false},
        {"metal", "", false, false},
        {"software", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " / \"" + c.glRenderer + "\"" + (c.chosen ? " chosen" : ""));
        EXPECT_EQ(SoftwareDrawsCheaper(c.driver, c.glRenderer, c.chosen), c.software);
    }
}

// The renderer a window gets through the test driver (offscreen, whose EGL is Mesa's llvmpipe on a
// machine without a GPU), with SDL's render-driver hint set to `forced` (nothing when empty), and
// whether a line said why it is not the accelerated one.
struct Opened {
    std::string renderer;
    bool toldWhy = false;
};

Opened OpenWith(const char* forced) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, *forced ? forced : nullptr);
    Opened opened;
    log::Capture lines;
    if (!Renderer::Main().Init(540, 960, false)) {
        std::fprintf(stderr, "no window on this machine\n");
        _exit(0);
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(Renderer::Main().Sdl(), &info);
    opened.renderer = info.name;
    for (const std::string& line : lines.Lines())
        if (line.find("draws on the CPU") != std::string::npos) opened.toldWhy = true;
    Renderer::Main().Shutdown();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
    return opened;
}

// What the machine's OpenGL is, asked through SDL itself: empty when there is none.
std::string MachineGlRenderer() {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    std::string text;
    if (Renderer::Main().Init(540, 960, false)) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(Renderer::Main().Sdl(), &info);
        if (std::string(info.name) == "opengl") {
            using GetString = const unsigned char* (*)(unsigned);
            const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
            constexpr unsigned glRenderer = 0x1F01;
            if (const unsigned char* t = getString ? getString(glRenderer) : nullptr) text = reinterpret_cast<const char*>(t);
        }
        Renderer::Main().Shutdown();
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
    return text;
}

void OpenWindows() {
    // SDL reads the variable before any hint set here; the runs below choose for themselves.
    unsetenv("SDL_RENDER_DRIVER");
    const std::string gl = MachineGlRenderer();
    if (gl.empty()) {
        std::fprintf(stderr, "no OpenGL window on this machine\n");
        _exit(0);
    }
    const bool cpu = IsCpuRasteriser(gl);
    SCOPED_TRACE("OpenGL here: " + gl);
    const Opened unforced = OpenWith("");
    EXPECT_EQ(unforced.renderer == "software", cpu);
    EXPECT_EQ(unforced.toldWhy, cpu);
    const Opened opengl = OpenWith("opengl");
    EXPECT_EQ(opengl.renderer, "opengl");
    EXPECT_FALSE(opengl.toldWhy);
    const Opened software = OpenWith("software");
    EXPECT_EQ(software.renderer, "software");
    EXPECT_FALSE(software.toldWhy);
}

TEST(RendererChoiceTest, AWindowOnACpuRasteriserGetsTheSoftwareRendererUnlessOneWasChosen) {
    // The machine's OpenGL driver keeps allocations to the end of the process, which the leak
    // checker would report as ours: the windows live in a child that ends without that check.
    EXPECT_EXIT(
        {
            OpenWindows();
            std::fflush(nullptr);
            _exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
