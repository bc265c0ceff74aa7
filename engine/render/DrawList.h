#pragma once
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/render/DamageRegion.h"

namespace eng {

class StretchBuffer;
class PixelCompositor;

// One frame's drawing, recorded before any pixel is touched. Comparing it with the frame before
// tells what changed on screen: nothing (the frame need not be drawn at all), a few rectangles
// (only they are drawn again), or too much (all of it is). Textures are referred to by pointer;
// whoever destroys one calls Renderer::Forget() first, so that a new texture made at the freed
// one's address is never taken for it.
class DrawList {
public:
    struct Command {
        enum class Kind : uint8_t { Clear, Fill, Copy };
        SDL_Texture* texture;
        SDL_FRect dst;
        float angle;  // degrees clockwise, about the centre of dst
        uint8_t r, g, b, a;
        Kind kind;
        bool mirrored;
        // A copy of the texture's sw x sh pixels from (sx, sy); 0 x 0 for all of it. A texture made
        // a little larger serves drawings of many sizes, and one drawing's parts serve another's.
        uint16_t sw = 0, sh = 0, sx = 0, sy = 0;

        bool operator==(const Command& o) const {
            return texture == o.texture && dst.x == o.dst.x && dst.y == o.dst.y && dst.w == o.dst.w &&
                   dst.h == o.dst.h && angle == o.angle && r == o.r && g == o.g && b == o.b && a == o.a &&
                   kind == o.kind && mirrored == o.mirrored && sw == o.sw && sh == o.sh && sx == o.sx &&
                   sy == o.sy;
        }
        // The pixels of the texture copied (with the texture's own size when it is all of it).
        SDL_Rect Source() const {
            int w = sw, h = sh;
            if (w == 0 || h == 0) {
                SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
                return {0, 0, w, h};
            }
            return {sx, sy, w, h};
        }
    };

    explicit DrawList(size_t reserve = 1024) { _commands.reserve(reserve); }

    void Reset() { _commands.clear(); }
    // The whole target in one colour, whatever was there (also within a redraw's clip).
    void Clear(SDL_Color c) { _commands.push_back({nullptr, {}, 0, c.r, c.g, c.b, c.a, Command::Kind::Clear, false}); }
    // A rectangle: an opaque colour replaces what is under it, a translucent one blends.
    void Fill(const SDL_FRect& dst, SDL_Color c) {
        _commands.push_back({nullptr, dst, 0, c.r, c.g, c.b, c.a, Command::Kind::Fill, false});
    }
    // A texture over dst, modulated by the colour (white and opaque leave it as it is): all of it,
    // or the top-left `source` (width, height) of it.
    void Copy(SDL_Texture* texture, const SDL_FRect& dst, float angle, bool mirrored, SDL_Color c,
              SDL_Point source = {0, 0}) {
        _commands.push_back({texture, dst, angle, c.r, c.g, c.b, c.a, Command::Kind::Copy, mirrored,
                             uint16_t(source.x), uint16_t(source.y)});
    }
    // The `source` part of a texture, straight over dst.
    void CopyPart(SDL_Texture* texture, const SDL_FRect& dst, SDL_Color c, const SDL_Rect& source) {
        _commands.push_back({texture, dst, 0, c.r, c.g, c.b, c.a, Command::Kind::Copy, false, uint16_t(source.w),
                             uint16_t(source.h), uint16_t(source.x), uint16_t(source.y)});
    }

    // Copies of `texture` no longer match any later command: it is about to be destroyed.
    void Forget(const SDL_Texture* texture);

    size_t Size() const { return _commands.size(); }
    const std::vector<Command>& Commands() const { return _commands; }

    // The pixels that differ between this list drawn and `before` drawn, as a few rectangles
    // within the screen: where commands changed, and where commands were put in or taken out;
    // an empty region when nothing differs, nullopt when a clear changed (everything did).
    std::optional<DamageRegion> Damage(const DrawList& before, SDL_Point screen) const;
    // Whether a command from `first` on is a copy scaled past what a stretch buffer takes that
    // crosses the edge of `clip`: drawn within that clip, it would not give the pixels it gives
    // drawn whole.
    bool StretchesAcross(const SDL_Rect& clip, size_t first) const;
    // How many opening commands this list and `before` have alike.
    size_t SameOpening(const DrawList& before) const;
    // Draws the commands from `first` up to (not including) `last`, all of them by default; with
    // a clip, only the pixels inside it change. With `stretch` (the software renderer), scaled
    // copies go through it; with `pixels`, what it can draw into the target's own pixels is drawn
    // there, the rest by SDL.
    void Execute(SDL_Renderer* sdl, const SDL_Rect* clip, StretchBuffer* stretch = nullptr, size_t first = 0,
                 size_t last = SIZE_MAX, PixelCompositor* pixels = nullptr) const;

private:
    std::vector<Command> _commands;
};

}  // namespace eng
