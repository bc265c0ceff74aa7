#include "engine/render/RendererChoice.h"

#include <algorithm>
#include <cctype>

namespace eng {

namespace {
bool ContainsFolded(std::string_view text, std::string_view word) {
    const auto fold = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    return std::search(text.begin(), text.end(), word.begin(), word.end(), fold) != text.end();
}
}  // namespace

bool IsCpuRasteriser(std::string_view glRenderer) {
    // "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer" and "Mesa X11" of the
    // old swrast, "Google SwiftShader", Windows' "GDI Generic", "Apple Software Renderer".
    constexpr std::string_view words[] = {"llvmpipe",   "softpipe",    "swrast",   "software rasterizer",
                                          "mesa x11",   "swiftshader", "gdi generic", "software renderer"};
    return std::any_of(std::begin(words), std::end(words),
                       [glRenderer](std::string_view word) { return ContainsFolded(glRenderer, word); });
}

bool SoftwareDrawsCheaper(std::string_view driver, std::string_view glRenderer, bool chosen) {
    if (chosen) return false;
    const bool gl = driver == "opengl" || driver == "opengles2" || driver == "opengles";
    return gl && IsCpuRasteriser(glRenderer);
}

}  // namespace eng
