#pragma once
#include <string_view>

namespace eng {

// True when an OpenGL driver's GL_RENDERER text names a rasteriser that runs on the CPU: Mesa's
// llvmpipe, softpipe and swrast, Google's SwiftShader, and the generic fallbacks of Windows and
// macOS. A virtual GPU that hands its drawing to the host (VMware's SVGA3D, whose text mentions
// LLVM for its vertex stage) is not one.
bool IsCpuRasteriser(std::string_view glRenderer);

// Whether a window should give up the accelerated renderer SDL gave it (`driver`, SDL's name for
// it, with the context's GL_RENDERER text) for SDL's software renderer. A CPU rasteriser behind
// OpenGL keeps every frame in a texture and copies it whole to the back buffer, where the software
// renderer draws in part into the window's surface and shows only the changed rectangles: far
// cheaper on the same CPU. Nothing changes when the renderer was `chosen` (by the environment or
// the game) or when the driver is not OpenGL.
bool SoftwareDrawsCheaper(std::string_view driver, std::string_view glRenderer, bool chosen);

}  // namespace eng
