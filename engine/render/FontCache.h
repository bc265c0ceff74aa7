#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace eng {

// Fonts by asset key ("Fonts/DejaVuSans.ttf") and pixel size. Each file is read once and opened
// at the sizes asked for; the least recently used sizes are closed past a small limit. A missing
// font falls back to the default face, then to the system's DejaVu Sans.
class FontCache {
public:
    static constexpr std::string_view DefaultFont = "Fonts/DejaVuSans.ttf";

    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // Null only when no font at all can be found.
    TTF_Font* Get(std::string_view key, int pixelSize, uint64_t frame);

private:
    const std::string* Bytes(std::string_view key);
    struct Open {
        std::string key;
        int size;
        TTF_Font* font;
        uint64_t lastUsed;
    };
    std::unordered_map<std::string, std::string> _files;  // key -> file contents ("" = missing)
    std::vector<Open> _open;
};

}  // namespace eng
