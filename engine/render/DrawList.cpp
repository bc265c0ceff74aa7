#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

#include "engine/render/PixelCompositor.h"
#include "engine/render/StretchBuffer.h"

namespace eng {

namespace {

// The pixels a command other than a clear can touch: its rectangle, turned about its centre,
// plus a pixel for the renderer's rounding and the soft edge of a resampled texture.
SDL_Rect Reach(const DrawList::Command& c) {
    float halfW = c.dst.w * 0.5f, halfH = c.dst.h * 0.5f;
    if (c.angle != 0) halfW = halfH = std::sqrt(halfW * halfW + halfH * halfH);
    const float cx = c.dst.x + c.dst.w * 0.5f, cy = c.dst.y + c.dst.h * 0.5f;
    const int x0 = int(std::floor(cx - halfW)) - 2, y0 = int(std::floor(cy - halfH)) - 2;
    const int x1 = int(std::ceil(cx + halfW)) + 2, y1 = int(std::ceil(cy + halfH)) + 2;
    return {x0, y0, x1 - x0, y1 - y0};
}

// A straight copy drawn at a size other than its texture's, through `stretch`; false when it is
// drawn at its own size (or cannot be stretched here), and is copied as it is.
bool CopyScaled(StretchBuffer& stretch, const DrawList::Command& c, const SDL_Rect* clip) {
    const SDL_Rect source = c.Source();
    // Whole pixels as SDL's own copy takes them: truncated.
    const SDL_Rect dst{int(c.dst.x), int(c.dst.y), int(c.dst.w), int(c.dst.h)};
    if (dst.w == source.w && dst.h == source.h) return false;
    if (dst.w <= 0 || dst.h <= 0) return true;
    // Outside a redraw's clip there is nothing to stretch.
    if (clip && !SDL_HasIntersection(&dst, clip)) return true;
    return stretch.Copy(c.texture, source, dst, SDL_Color{c.r, c.g, c.b, c.a});
}

}  // namespace

void DrawList::Forget(const SDL_Texture* texture) {
    // A texture no live one can have the address of; never drawn, only compared.
    static char gone;
    for (Command& c : _commands)
        if (c.texture == texture) c.texture = reinterpret_cast<SDL_Texture*>(&gone);
}

std::optional<DamageRegion> DrawList::Damage(const DrawList& before, SDL_Point screen) const {
    // Commands matched in order between the two lists are drawn alike; every other command of
    // either list, put in, taken out or changed, is damage where it reaches. A shape that
    // appears or goes (a ball of a merge) is found again a few commands on.
    constexpr size_t Lookahead = 8;
    const std::vector<Command>& now = _commands;
    const std::vector<Command>& then = before._commands;
    const SDL_Rect all{0, 0, screen.x, screen.y};
    DamageRegion damage;
    bool clearChanged = false;
    auto add = [&](const Command& c) {
        if (c.kind == Command::Kind::Clear) clearChanged = true;
        const SDL_Rect reach = Reach(c);
        SDL_Rect onScreen{};
        if (SDL_IntersectRect(&reach, &all, &onScreen)) damage.Add(onScreen);
    };
    size_t i = 0, j = 0;
    while (i < now.size() && j < then.size() && !clearChanged) {
        if (now[i] == then[j]) {
            ++i;
            ++j;
            continue;
        }
        size_t put = 0, taken = 0;
        for (size_t k = 1; k <= Lookahead && !put && !taken; ++k) {
            if (i + k < now.size() && now[i + k] == then[j])
                put = k;
            else if (j + k < then.size() && now[i] == then[j + k])
                taken = k;
        }
        if (put) {
            for (; put > 0; --put) add(now[i++]);
        } else if (taken) {
            for (; taken > 0; --taken) add(then[j++]);
        } else {
            add(now[i++]);
            add(then[j++]);
        }
    }
    for (; i < now.size() && !clearChanged; ++i) add(now[i]);
    for (; j < then.size() && !clearChanged; ++j) add(then[j]);
    // A clear that changed repaints everything under it.
    if (clearChanged) return std::nullopt;
    return damage;
}

bool DrawList::StretchesAcross(const SDL_Rect& clip, size_t first) const {
    for (size_t i = first; i < _commands.size(); ++i) {
        const Command& c = _commands[i];
        if (c.kind != Command::Kind::Copy || c.angle != 0 || c.mirrored) continue;
        const SDL_Rect dst{int(c.dst.x), int(c.dst.y), int(c.dst.w), int(c.dst.h)};
        if (StretchBuffer::Takes(dst.w, dst.h)) continue;
        const SDL_Rect source = c.Source();
        if (dst.w == source.w && dst.h == source.h) continue;
        SDL_Rect inside{};
        if (SDL_IntersectRect(&dst, &clip, &inside) && !(inside.w == dst.w && inside.h == dst.h)) return true;
    }
    return false;
}

size_t DrawList::SameOpening(const DrawList& before) const {
    const size_t n = std::min(_commands.size(), before._commands.size());
    size_t i = 0;
    while (i < n && _commands[i] == before._commands[i]) ++i;
    return i;
}

void DrawList::Execute(SDL_Renderer* sdl, const SDL_Rect* clip, StretchBuffer* stretch, size_t first,
                       size_t last, PixelCompositor* pixels) const {
    SDL_RenderSetClipRect(sdl, clip);
    if (pixels && !pixels->Begin(clip)) pixels = nullptr;
    last = std::min(last, _commands.size());
    for (size_t i = first; i < last; ++i) {
        const Command& c = _commands[i];
        // Within a redraw's clip, a command that reaches none of it is not sent at all: an
        // accelerated renderer would still set it up and bin it, only to scissor it away.
        if (clip && c.kind != Command::Kind::Clear) {
            const SDL_Rect reach = Reach(c);
            if (!SDL_HasIntersection(&reach, clip)) continue;
        }
        switch (c.kind) {
            case Command::Kind::Clear:
                if (pixels) {
                    pixels->Fill(nullptr, {c.r, c.g, c.b, c.a}, false);
                    break;
                }
                // As a rectangle over everything, so that it stays inside a redraw's clip.
                SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
                SDL_RenderFillRect(sdl, nullptr);
                break;
            case Command::Kind::Fill:
                if (pixels) {
                    pixels->Fill(&c.dst, {c.r, c.g, c.b, c.a}, c.a != 255);
                    break;
                }
                // An opaque rectangle replaces the pixels under it: without blending, the software
                // renderer fills it many times faster.
                SDL_SetRenderDrawBlendMode(sdl, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
                SDL_RenderFillRectF(sdl, &c.dst);
                break;
            case Command::Kind::Copy: {
                const SDL_Rect part{c.sx, c.sy, c.sw, c.sh};
                if (pixels && c.angle == 0 && !c.mirrored && pixels->Copy(c.texture, c.dst, {c.r, c.g, c.b, c.a}, part))
                    break;
                if (stretch && c.angle == 0 && !c.mirrored && CopyScaled(*stretch, c, clip)) break;
                SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(c.texture, c.a);
                const SDL_Rect* from = c.sw && c.sh ? &part : nullptr;
                if (c.angle == 0 && !c.mirrored)
                    SDL_RenderCopyF(sdl, c.texture, from, &c.dst);
                else
                    SDL_RenderCopyExF(sdl, c.texture, from, &c.dst, c.angle, nullptr,
                                      c.mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
                break;
            }
        }
    }
    SDL_RenderSetClipRect(sdl, nullptr);
}

}  // namespace eng
