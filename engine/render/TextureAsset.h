#pragma once
#include <filesystem>
#include <memory>

struct SDL_Surface;

namespace eng {

// A decoded image (PNG, JPEG, BMP) in RGBA32, ready for the renderer to upload as a texture.
class TextureAsset {
public:
    // Throws std::runtime_error with SDL_image's reason when the file cannot be decoded.
    static std::unique_ptr<TextureAsset> Load(const std::filesystem::path& file);
    explicit TextureAsset(SDL_Surface* surface) : _surface(surface) {}
    ~TextureAsset();
    TextureAsset(const TextureAsset&) = delete;
    TextureAsset& operator=(const TextureAsset&) = delete;

    SDL_Surface* Surface() const { return _surface; }
    int Width() const;
    int Height() const;

private:
    SDL_Surface* _surface;  // owned
};

}  // namespace eng
