/*
 * Decodes an image file into a surface of one fixed pixel format, whose owner frees it on
 * destruction and reads its size from it.
 */
#include "engine/render/TextureAsset.h"

#include <SDL.h>
#include <SDL_image.h>

#include <stdexcept>
#include <string>

namespace eng {

std::unique_ptr<TextureAsset> TextureAsset::Load(const std::filesystem::path& file) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) throw std::runtime_error(std::string("cannot decode image: ") + IMG_GetError());
    // One pixel layout for every image keeps the renderer's upload and tinting code single-path.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // The conversion made a separate copy, so the decoded original goes before the check and a
    // failed conversion does not leak it.
    SDL_FreeSurface(loaded);
    if (!rgba) throw std::runtime_error(std::string("cannot convert image: ") + SDL_GetError());
    return std::make_unique<TextureAsset>(rgba);
}

TextureAsset::~TextureAsset() { SDL_FreeSurface(_surface); }

// Needs a non-null surface: Load guarantees one, the constructor does not check.
int TextureAsset::Width() const { return _surface->w; }
int TextureAsset::Height() const { return _surface->h; }

}  // namespace eng
