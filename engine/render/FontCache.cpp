#include "engine/render/FontCache.h"

#include <SDL_ttf.h>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"

namespace eng {

FontCache::~FontCache() {
    for (Open& o : _open) TTF_CloseFont(o.font);
}

const MappedFile* FontCache::Bytes(std::string_view key) {
    auto it = _files.find(std::string(key));
    if (it == _files.end()) {
        MappedFile bytes(Platform::AssetsDir() / std::string(key));
        if (bytes.Empty()) {
            const std::filesystem::path system =
                std::filesystem::path("/usr/share/fonts/truetype/dejavu") / std::filesystem::path(key).filename();
            bytes = MappedFile(system);
            if (bytes.Empty()) log::Error("font \"" + std::string(key) + "\" not found");
        }
        it = _files.emplace(std::string(key), std::move(bytes)).first;
    }
    return it->second.Empty() ? nullptr : &it->second;
}

FontCache::Face FontCache::Get(std::string_view key, int pixelSize, uint64_t frame) {
    if (pixelSize < 1) pixelSize = 1;
    for (Open& o : _open)
        if (o.size == pixelSize && o.key == key) {
            o.lastUsed = frame;
            return Face{o.font, o.shaper.get()};
        }
    const MappedFile* bytes = Bytes(key);
    std::string_view used = key;
    if (!bytes && key != DefaultFont) {
        bytes = Bytes(DefaultFont);
        used = DefaultFont;
    }
    if (!bytes) return Face{};
    TTF_Font* font = TTF_OpenFontRW(SDL_RWFromConstMem(bytes->Bytes().data(), int(bytes->Bytes().size())), 1, pixelSize);
    if (!font) {
        log::Error("font \"" + std::string(used) + "\": " + TTF_GetError());
        return Face{};
    }
    const std::string_view data = bytes->Bytes();
    std::unique_ptr<GlyphShaper> shaper =
        GlyphShaper::Open(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()), pixelSize);
    const int64_t area = int64_t(pixelSize) * pixelSize;
    while (!_open.empty() && (_open.size() >= MaxOpen || OpenArea() + area > AreaBudget)) {
        auto oldest = _open.begin();
        for (auto it = _open.begin(); it != _open.end(); ++it)
            if (it->lastUsed < oldest->lastUsed) oldest = it;
        TTF_CloseFont(oldest->font);
        _open.erase(oldest);
    }
    _open.push_back(Open{std::string(key), pixelSize, font, std::move(shaper), frame});
    return Face{font, _open.back().shaper.get()};
}

int64_t FontCache::OpenArea() const {
    int64_t area = 0;
    for (const Open& o : _open) area += int64_t(o.size) * o.size;
    return area;
}

}  // namespace eng
