#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace eng {

// Image textures by asset key (a path under the assets folder), each loaded once; a greyscale
// copy is made the first time one is asked for. A key that cannot be loaded is reported once and
// then draws nothing.
class TextureCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        SDL_Texture* grey = nullptr;
        int width = 0, height = 0;
    };

    explicit TextureCache(SDL_Renderer* sdl) : _sdl(sdl) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    const Entry& Get(std::string_view key, bool greyscale);

private:
    SDL_Texture* Greyscale(SDL_Surface* s);
    // Looked up by string_view every frame: no key string is built for a lookup.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    SDL_Renderer* _sdl;
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> _entries;
};

}  // namespace eng
