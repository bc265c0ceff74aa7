#include "engine/render/DrawContext.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/Renderer.h"
#include "engine/render/ShapeCache.h"
#include "engine/render/ShapeRaster.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {
constexpr int MaxGlowRaster = 160;
constexpr float ToDegrees = 180.f / std::numbers::pi_v<float>;

Uint8 Channel(float v) { return Uint8(std::lround(Clamp01(v) * 255.f)); }

Color Grey(Color c) {
    const float l = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    return {l, l, l, c.a};
}
}  // namespace

bool DrawContext::Project(const Affine& m, Vec2 min, Vec2 size, Quad& q) const {
    const float ppu = _view.pixelsPerUnit;
    const Vec3 centre = m.Point({min.x + size.x * 0.5f, min.y + size.y * 0.5f, 0});
    const Vec3 ax = m.Column(0) * size.x, ay = m.Column(1) * size.y;
    const Vec2 axp{ax.x * ppu, -ax.y * ppu}, ayp{ay.x * ppu, -ay.y * ppu};
    q.center = _view.ToPixel(centre);
    q.width = axp.Length();
    q.height = ayp.Length();
    if (!(q.width >= 0.25f) || !(q.height >= 0.25f)) return false;  // also false for NaN
    const float reach = (q.width + q.height) * 0.5f + 4.f;
    if (q.center.x + reach < 0 || q.center.y + reach < 0 || q.center.x - reach > _view.screen.x ||
        q.center.y - reach > _view.screen.y)
        return false;
    q.angle = std::atan2(axp.y, axp.x) * ToDegrees;
    q.mirrored = axp.x * ayp.y - axp.y * ayp.x > 0;
    return true;
}

void DrawContext::Blit(SDL_Texture* texture, const Quad& q, float padX, float padY, Color color) {
    if (!texture || !(color.a > 0.002f)) return;
    SDL_SetTextureColorMod(texture, Channel(color.r), Channel(color.g), Channel(color.b));
    SDL_SetTextureAlphaMod(texture, Channel(color.a));
    float w = q.width + 2 * padX, h = q.height + 2 * padY;
    float x = q.center.x - w * 0.5f, y = q.center.y - h * 0.5f;
    // Within a pixel of the texture's own size, draw it 1:1 on whole pixels: a plain copy is
    // sharper than a resample, and much cheaper for the software renderer.
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    if (std::fabs(w - tw) < 1.f && std::fabs(h - th) < 1.f) {
        w = float(tw);
        h = float(th);
        x = std::round(q.center.x - w * 0.5f);
        y = std::round(q.center.y - h * 0.5f);
    }
    const SDL_FRect dst{x, y, w, h};
    if (std::fabs(q.angle) < 0.01f && !q.mirrored)
        SDL_RenderCopyF(_renderer.Sdl(), texture, nullptr, &dst);
    else
        SDL_RenderCopyExF(_renderer.Sdl(), texture, nullptr, &dst, q.angle, nullptr,
                          q.mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
}

void DrawContext::DrawShape(Shape shape, const Quad& q, float paramPixels, Color color) {
    int bw = ShapeRaster::Bucket(q.width), bh = ShapeRaster::Bucket(q.height);
    if (shape == Shape::Glow && std::max(bw, bh) > MaxGlowRaster) {
        // A glow has no edge to keep sharp: a small raster stretched up looks the same, and a
        // screen-sized one would cost megabytes.
        const float k = float(MaxGlowRaster) / float(std::max(bw, bh));
        bw = std::max(1, int(std::lround(bw * k)));
        bh = std::max(1, int(std::lround(bh * k)));
    }
    int param = 0;
    if (shape == Shape::Ring || shape == Shape::RoundedRect)
        param = int(std::lround(std::fmin(paramPixels * bw / q.width, 0.5f * std::fmin(bw, bh))));
    // Every shape looks the same turned by half a turn (and mirrored); round ones at any turn.
    const bool round = bw == bh && (shape == Shape::Disc || shape == Shape::Ring || shape == Shape::Glow);
    int degrees = round ? 0 : int(std::lround(q.angle)) % 180;
    if (degrees < 0) degrees += 180;
    const ShapeCache::Raster r = _renderer.Shapes().Get(shape, bw, bh, param, degrees, _renderer.FrameCount());
    // The raster is of the bucketed size; stretch it back to the exact one.
    const float sx = q.width / bw, sy = q.height / bh;
    Quad out = q;
    out.angle = 0;
    out.mirrored = false;
    if (degrees == 0) {
        out.width = r.width * sx;
        out.height = r.height * sy;
    } else {
        const float s = (sx + sy) * 0.5f;
        out.width = r.width * s;
        out.height = r.height * s;
    }
    Blit(r.texture, out, 0, 0, color);
}

void DrawContext::DrawSprite(const Sprite& sprite, const Affine& m, Vec2 size, Color color, Vec2 pivot,
                             bool greyscale) {
    Quad q;
    if (!(color.a > 0.002f) || !Project(m, {-pivot.x * size.x, -pivot.y * size.y}, size, q)) return;
    if (sprite.IsTexture()) {
        const TextureCache::Entry& e = _renderer.Textures().Get(sprite.texture, greyscale);
        Blit(greyscale ? e.grey : e.texture, q, 0, 0, greyscale ? Grey(color) : color);
        return;
    }
    const Color c = greyscale ? Grey(color) : color;
    if (sprite.shape == Shape::Rect && std::fabs(q.angle) < 0.01f) {
        // A straight rectangle needs no texture, and stays crisp where it meets the screen's edges.
        SDL_SetRenderDrawColor(_renderer.Sdl(), Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a));
        const SDL_FRect r{q.center.x - q.width * 0.5f, q.center.y - q.height * 0.5f, q.width, q.height};
        SDL_RenderFillRectF(_renderer.Sdl(), &r);
        return;
    }
    float paramPixels = 0;
    if (sprite.shape == Shape::Ring)
        paramPixels = sprite.param * 0.5f * std::fmin(q.width, q.height);
    else if (sprite.shape == Shape::RoundedRect && size.x != 0 && size.y != 0)
        paramPixels = sprite.param * std::fmin(q.width / std::fabs(size.x), q.height / std::fabs(size.y));
    DrawShape(sprite.shape, q, paramPixels, c);
}

void DrawContext::DrawSprite(const Sprite& sprite, Vec3 center, Vec2 size, float angleDegrees, Color color) {
    DrawSprite(sprite, Affine::TRS(center, {0, 0, angleDegrees}, Vec3::One()), size, color);
}

void DrawContext::DrawTexture(SDL_Texture* texture, const Affine& m, Vec2 min, Vec2 size, Color color) {
    Quad q;
    if (texture && Project(m, min, size, q)) Blit(texture, q, 0, 0, color);
}

}  // namespace eng
