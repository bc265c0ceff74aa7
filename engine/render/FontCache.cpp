/*
 * Hands out font faces by key and pixel size, keeping the open ones in _open and the mapped files
 * in _files. Get looks for an open face first, then has Find map the file, opens a new face over
 * it and closes the least recently used ones until the new one fits. A face borrows its file's
 * bytes and shaping family by reference, so entries of _files stay for the cache's whole life.
 * SDL_ttf's font is opened only when there is no shaper or a caller asks for it.
 */
#include "engine/render/FontCache.h"

#include <SDL_ttf.h>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"

namespace eng {

FontCache::Face::~Face() {
    if (_ttf) TTF_CloseFont(_ttf);
}

bool FontCache::Face::Open() {
    if (_file.family) _shaper = GlyphShaper::Open(*_file.family, _size);
    return _shaper || Ttf();
}

TTF_Font* FontCache::Face::Ttf() {
    // A failed open is remembered, so later calls return null at once and the error is logged once
    // per face.
    if (_ttf || _ttfFailed) return _ttf;
    const std::string_view data = _file.bytes.Bytes();
    // The 1 hands the stream to SDL_ttf to close; the bytes under it are not copied and must stay
    // mapped while the font is open.
    _ttf = TTF_OpenFontRW(SDL_RWFromConstMem(data.data(), int(data.size())), 1, _size);
    if (!_ttf) {
        _ttfFailed = true;
        log::Error("font \"" + _key + "\": " + TTF_GetError());
    }
    return _ttf;
}

int FontCache::Face::Height() {
    if (_shaper) return _shaper->Height();
    return Ttf() ? TTF_FontHeight(_ttf) : _size;
}

int FontCache::Face::LineSkip() {
    if (_shaper) return _shaper->LineSkip();
    return Ttf() ? TTF_FontLineSkip(_ttf) : _size;
}

// Members go in reverse order of declaration, so the faces in _open close before the files in
// _files that they read from.
FontCache::~FontCache() = default;

FontCache::Face::File* FontCache::Find(std::string_view key) {
    auto it = _files.find(std::string(key));
    if (it == _files.end()) {
        MappedFile bytes(Platform::AssetsDir() / std::string(key));
        if (bytes.Empty()) {
            const std::filesystem::path system =
                std::filesystem::path("/usr/share/fonts/truetype/dejavu") / std::filesystem::path(key).filename();
            bytes = MappedFile(system);
            if (bytes.Empty()) log::Error("font \"" + std::string(key) + "\" not found");
        }
        const std::string_view data = bytes.Bytes();
        std::unique_ptr<GlyphShaper::Family> family =
            data.empty() ? nullptr
                         : GlyphShaper::Family::Open(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
        // A missing file is stored too, as an empty entry, so the disk is searched and the error
        // logged once per key.
        it = _files.emplace(std::string(key), Face::File{std::move(bytes), std::move(family)}).first;
    }
    return it->second.bytes.Empty() ? nullptr : &it->second;
}

FontCache::Face* FontCache::Get(std::string_view key, int pixelSize, uint64_t frame) {
    if (pixelSize < 1) pixelSize = 1;
    for (const std::unique_ptr<Face>& f : _open)
        if (f->_size == pixelSize && f->_key == key) {
            f->_lastUsed = frame;
            return f.get();
        }
    Face::File* file = Find(key);
    if (!file && key != DefaultFont) file = Find(DefaultFont);
    if (!file) return nullptr;
    // The face keeps the key asked for even when its file is the default font's, so the next Get
    // for that key finds it in _open.
    auto face = std::make_unique<Face>(std::string(key), pixelSize, *file);
    if (!face->Open()) return nullptr;
    face->_lastUsed = frame;
    const int64_t area = int64_t(pixelSize) * pixelSize;
    // AreaBudget is 221184, so a 471-pixel size (221841) exceeds it alone: everything else is
    // closed and it is opened all the same.
    while (!_open.empty() && (_open.size() >= MaxOpen || OpenArea() + area > AreaBudget)) {
        auto oldest = _open.begin();
        for (auto it = _open.begin(); it != _open.end(); ++it)
            if ((*it)->_lastUsed < (*oldest)->_lastUsed) oldest = it;
        _open.erase(oldest);
    }
    _open.push_back(std::move(face));
    return _open.back().get();
}

int64_t FontCache::OpenArea() const {
    int64_t area = 0;
    for (const std::unique_ptr<Face>& f : _open) area += int64_t(f->_size) * f->_size;
    return area;
}

}  // namespace eng
