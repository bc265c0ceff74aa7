#include "engine/render/DrawContext.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Time.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShapeRaster.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {
constexpr int MaxGlowRaster = 160;
constexpr float ToDegrees = 180.f / std::numbers::pi_v<float>;

Uint8 Channel(float v) { return Uint8(std::lround(Clamp01(v) * 255.f)); }
SDL_Color ToSdl(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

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

void DrawContext::Blit(SDL_Texture* texture, SDL_Point source, const Quad& q, Color color) {
    if (!texture || !(color.a > 0.002f)) return;
    Copy(texture, source, q, ToSdl(color));
}

void DrawContext::Copy(SDL_Texture* texture, SDL_Point source, const Quad& q, SDL_Color color) {
    float w = q.width, h = q.height;
    float x = q.center.x - w * 0.5f, y = q.center.y - h * 0.5f;
    // Within a pixel of the drawn part's own size, draw it 1:1 on whole pixels: a plain copy is
    // sharper than a resample, and much cheaper for the software renderer.
    int tw = source.x, th = source.y;
    if (tw == 0 || th == 0) SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    if (std::fabs(w - tw) < 1.f && std::fabs(h - th) < 1.f) {
        w = float(tw);
        h = float(th);
        x = std::round(q.center.x - w * 0.5f);
        y = std::round(q.center.y - h * 0.5f);
    }
    const bool straight = std::fabs(q.angle) < 0.01f && !q.mirrored;
    _renderer.List().Copy(texture, SDL_FRect{x, y, w, h}, straight ? 0.f : q.angle, straight ? false : q.mirrored,
                          color, source);
}

ShapeCache::Drawing DrawContext::Fit(Shape shape, const Quad& q, float paramPixels, float width, float height) {
    ShapeCache::Drawing d{shape, width, height, 0, 0};
    if (shape == Shape::Ring || shape == Shape::RoundedRect)
        d.paramPixels = int(std::lround(std::fmin(paramPixels * width / q.width, 0.5f * std::fmin(width, height))));
    // Every shape looks the same turned by half a turn (and mirrored); round ones at any turn.
    const bool round = width == height && (shape == Shape::Disc || shape == Shape::Ring || shape == Shape::Glow);
    d.degrees = round ? 0 : int(std::lround(q.angle)) % 180;
    if (d.degrees < 0) d.degrees += 180;
    return d;
}

DrawContext::Quad DrawContext::Placed(const Quad& q, const ShapeCache::Drawing& d, const ShapeCache::Raster& r) {
    // The raster is of the drawing's whole-pixel size; stretch it back to the exact one.
    const float sx = q.width / d.width, sy = q.height / d.height;
    Quad out = q;
    out.angle = 0;
    out.mirrored = false;
    if (d.degrees == 0) {
        out.width = r.width * sx;
        out.height = r.height * sy;
    } else {
        const float s = (sx + sy) * 0.5f;
        out.width = r.width * s;
        out.height = r.height * s;
    }
    return out;
}

void DrawContext::DrawShape(Shape shape, const Quad& q, float paramPixels, Color color) {
    const SDL_Color c = ToSdl(color);
    if (c.a == 0) return;
    constexpr SDL_Color Untinted{255, 255, 255, 255};
    ShapeCache& shapes = _renderer.Shapes();
    const uint64_t frame = _renderer.FrameCount(), moment = Time().frameCount;
    int bw = ShapeRaster::Bucket(q.width), bh = ShapeRaster::Bucket(q.height);
    if (shape == Shape::Glow) {
        // A glow has no edge to keep sharp: one that stays is copied on whole pixels, so glows of
        // one size share a raster wherever they are (every ball's shadow); and past a size a
        // small raster stretched up looks the same, where a screen-sized one would cost megabytes.
        if (std::max(bw, bh) > MaxGlowRaster) {
            const float k = float(MaxGlowRaster) / float(std::max(bw, bh));
            bw = std::max(1, int(std::lround(bw * k)));
            bh = std::max(1, int(std::lround(bh * k)));
        } else {
            const ShapeCache::Drawing whole =
                Fit(shape, q, paramPixels, std::fmax(1.f, std::round(q.width)), std::fmax(1.f, std::round(q.height)));
            if (const ShapeCache::Raster r = shapes.Tinted(whole, c, frame, moment); r.texture) {
                Copy(r.texture, r.Source(), Placed(q, whole, r), Untinted);
                return;
            }
        }
    } else {
        // A drawing that stays as it is gets a raster of its own: its exact size, colour and place
        // within the pixel grid, copied as it stands.
        ShapeCache::Drawing exact =
            Fit(shape, q, paramPixels, ShapeRaster::Exact(q.width), ShapeRaster::Exact(q.height));
        const Int2 box = ShapeRaster::RasterSize(exact.width, exact.height, exact.degrees);
        const float left = q.center.x - box.x * 0.5f, top = q.center.y - box.y * 0.5f;
        float x = std::floor(left), y = std::floor(top);
        exact.shiftX8 = int(std::lround((left - x) * 8.f));
        exact.shiftY8 = int(std::lround((top - y) * 8.f));
        if (exact.shiftX8 == 8) exact.shiftX8 = 0, x += 1;
        if (exact.shiftY8 == 8) exact.shiftY8 = 0, y += 1;
        if (DrawStillBar(exact, x, y, c)) return;
        if (const ShapeCache::Raster r = shapes.Tinted(exact, c, frame, moment); r.texture) {
            _renderer.List().Copy(r.texture, SDL_FRect{x, y, float(r.width), float(r.height)}, 0, false, Untinted,
                                  r.Source());
            return;
        }
    }
    // A drawing that moves (or shakes) with its colour and size as they are gets its colour baked
    // into the whole-pixel raster of its size: the software renderer tints many times slower
    // than it copies. Only what changes colour or size from frame to frame is tinted here.
    const ShapeCache::Drawing bucket = Fit(shape, q, paramPixels, float(bw), float(bh));
    if (DrawStretchedBar(q, bucket, c)) return;
    ShapeCache::Raster r = shapes.Tinted(bucket, c, frame, moment);
    const bool baked = r.texture != nullptr;
    if (!baked) r = shapes.Get(bucket, c, frame);
    if (r.texture) Copy(r.texture, r.Source(), Placed(q, bucket, r), baked ? Untinted : c);
}

namespace {
// Columns of a short bar between its ends: enough that two of them lie a pixel inside its straight
// part wherever its ends fall within a pixel.
constexpr int BarStraight = 8;

float BarRadius(const ShapeCache::Drawing& d) {
    const float most = 0.5f * std::fmin(d.width, d.height);
    return d.shape == Shape::Capsule ? most : std::fmin(float(d.paramPixels), most);
}

// A long straight bar, not too tall: the fill of a level bar, a slider.
bool IsBar(const ShapeCache::Drawing& d) {
    return (d.shape == Shape::RoundedRect || d.shape == Shape::Capsule) && d.degrees == 0 && d.height <= 96 &&
           d.width >= 64 && d.width >= 3 * d.height && d.width >= 2 * BarRadius(d) + 2 * BarStraight;
}

// Where a short bar's raster is cut: each end takes the padding, the rounded part and two
// columns; the two columns after the left end are straight, and stretched they are the middle.
int BarEnd(const ShapeCache::Drawing& d) { return ShapeRaster::Padding + int(std::ceil(BarRadius(d))) + 2; }
}  // namespace

void DrawContext::DrawBarParts(const ShapeCache::Raster& r, int end, float x0, float x1, float y, float h,
                               SDL_Color tint) {
    const int right = r.width - end - 2;
    DrawList& list = _renderer.List();
    list.CopyPart(r.texture, {x0, y, float(end), h}, tint, {0, 0, end, r.height});
    list.CopyPart(r.texture, {x0 + end, y, x1 - x0 - float(end + right), h}, tint, {end, 0, 2, r.height});
    list.CopyPart(r.texture, {x1 - right, y, float(right), h}, tint, {end + 2, 0, right, r.height});
}

bool DrawContext::DrawStretchedBar(const Quad& q, const ShapeCache::Drawing& bucket, SDL_Color c) {
    // Every width a bar passes through would be a raster (and a texture) of its own; its ends
    // and middle are the same at any width.
    if (!IsBar(bucket)) return false;
    const ShapeCache::Drawing shortBar{bucket.shape, float(2 * int(std::ceil(BarRadius(bucket))) + BarStraight),
                                       bucket.height, bucket.paramPixels, 0};
    ShapeCache& shapes = _renderer.Shapes();
    const uint64_t frame = _renderer.FrameCount();
    ShapeCache::Raster r = shapes.Tinted(shortBar, c, frame, Time().frameCount);
    const bool baked = r.texture != nullptr;
    if (!baked) r = shapes.Get(shortBar, c, frame);
    if (!r.texture) return true;
    const float outer = q.width + 2 * ShapeRaster::Padding;
    const float x0 = std::round(q.center.x - outer * 0.5f), x1 = std::round(q.center.x + outer * 0.5f);
    float h = float(r.height) * q.height / bucket.height;
    if (std::fabs(h - float(r.height)) < 1.f) h = float(r.height);
    const float y = h == float(r.height) ? std::round(q.center.y - h * 0.5f) : q.center.y - h * 0.5f;
    DrawBarParts(r, BarEnd(shortBar), x0, x1, y, h, baked ? SDL_Color{255, 255, 255, 255} : c);
    return true;
}

bool DrawContext::DrawStillBar(const ShapeCache::Drawing& whole, float x, float y, SDL_Color c) {
    if (!IsBar(whole)) return false;
    // A bar shorter by whole pixels, placed alike, has the very same ends: its left one where the
    // long bar's is, its right one whole pixels to the left of the long bar's.
    ShapeCache::Drawing shortBar = whole;
    shortBar.width = whole.width - std::floor(whole.width - 2 * BarRadius(whole) - BarStraight);
    const ShapeCache::Raster r =
        _renderer.Shapes().Tinted(shortBar, c, _renderer.FrameCount(), Time().frameCount);
    if (!r.texture) return false;
    const int wholeWidth = ShapeRaster::RasterSize(whole.width, whole.height, 0).x + 1;
    DrawBarParts(r, BarEnd(shortBar), x, x + float(wholeWidth), y, float(r.height), SDL_Color{255, 255, 255, 255});
    return true;
}

void DrawContext::DrawSprite(const Sprite& sprite, const Affine& m, Vec2 size, Color color, Vec2 pivot,
                             bool greyscale) {
    Quad q;
    if (!(color.a > 0.002f) || !Project(m, {-pivot.x * size.x, -pivot.y * size.y}, size, q)) return;
    if (sprite.IsTexture()) {
        const TextureCache::Entry& e = _renderer.Textures().Get(sprite.texture, greyscale);
        Blit(greyscale ? e.grey : e.texture, {0, 0}, q, greyscale ? Grey(color) : color);
        return;
    }
    const Color c = greyscale ? Grey(color) : color;
    if (sprite.shape == Shape::Rect && std::fabs(q.angle) < 0.01f) {
        // A straight rectangle needs no texture, and stays crisp where it meets the screen's edges.
        _renderer.List().Fill({q.center.x - q.width * 0.5f, q.center.y - q.height * 0.5f, q.width, q.height}, ToSdl(c));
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

void DrawContext::DrawTexture(SDL_Texture* texture, const Affine& m, Vec2 min, Vec2 size, Color color,
                              SDL_Point source) {
    Quad q;
    if (texture && Project(m, min, size, q)) Blit(texture, source, q, color);
}

}  // namespace eng
