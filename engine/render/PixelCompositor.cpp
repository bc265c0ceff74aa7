#include "engine/render/PixelCompositor.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/render/StretchBuffer.h"

namespace eng {

namespace {

// Pixels are 32-bit words, alpha (or the unused byte) on top, then red, green, blue.
constexpr uint32_t ColourBits = 0x00FFFFFF;

uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// An unmodulated texel over a pixel as SDL's per-pixel-alpha blitter does it: shifts by 8 where
// a division by 255 would be exact, so a half-covered pixel ends a little darker; a clear texel
// leaves the pixel as it was and an opaque one replaces it whole.
uint32_t Over(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 0xFF) return s;
    uint32_t out = (((a * 0xFF) >> 8) + ((Channel(d, 24) * (0xFF - a)) >> 8)) << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= (((Channel(s, shift) * a) >> 8) + ((Channel(d, shift) * (0xFF - a)) >> 8)) << shift;
    return out;
}

// Red and blue trade places: an ABGR8888 texel read as ARGB8888.
uint32_t Swapped(uint32_t p) { return (p & 0xFF00FF00) | (p >> 16 & 0xFF) | (p & 0xFF) << 16; }

// An unmodulated ABGR8888 texel over a pixel, as SDL's blitter for swapped channels does it: red
// and blue blended together in one word, each moved towards the texel by alpha >> 8 of the gap.
uint32_t OverSwapped(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    const uint32_t s1 = Swapped(s) & 0xFF00FF, s0 = s & 0xFF00;
    if (a == 0xFF) return 0xFF000000 | s0 | s1;
    const uint32_t d1 = d & 0xFF00FF, d0 = d & 0xFF00;
    const uint32_t redBlue = (d1 + ((s1 - d1) * a >> 8)) & 0xFF00FF;
    const uint32_t green = (d0 + ((s0 - d0) * a >> 8)) & 0xFF00;
    return redBlue | green | (a + ((d >> 24) * (a ^ 0xFF) >> 8)) << 24;
}

// The modulation of a texel by colour and alpha, then its blend, as SDL's generic blitter does it
// (exact divisions by 255, colour premultiplied by the modulated alpha). `m` holds the modulation
// as a pixel; `keep` is the target's alpha mask (the generic blitter writes 0 where it has none).
uint32_t Modulated(uint32_t s, uint32_t d, uint32_t m, uint32_t keep) {
    const uint32_t a = Channel(s, 24) * Channel(m, 24) / 0xFF;
    uint32_t out = ((a + (0xFF - a) * Channel(d, 24) / 0xFF) << 24) & keep;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = Channel(s, shift) * Channel(m, shift) / 0xFF * a / 0xFF;
        out |= (c + (0xFF - a) * Channel(d, shift) / 0xFF) << shift;
    }
    return out;
}

// A translucent fill: `p` is the colour premultiplied by its alpha, with that alpha on top.
uint32_t Faded(uint32_t d, uint32_t p, uint32_t inverse, uint32_t keep) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= (inverse * Channel(d, shift) / 0xFF + Channel(p, shift)) << shift;
    return out & (keep | ColourBits);
}

#ifdef __SSE2__
// Exact x / 255 for every 16-bit x.
__m128i Div255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(short(0x8081))), 7); }

// Each pixel's top byte in all four of its 16-bit lanes (two pixels a register).
__m128i SpreadAlpha(__m128i v) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// 255 in the top lane of each pixel, 0 in the others.
__m128i AlphaLanes() { return _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0); }

__m128i OverHalf(__m128i s, __m128i d) {
    const __m128i a = SpreadAlpha(s);
    const __m128i inverse = _mm_xor_si128(a, _mm_set1_epi16(0xFF));
    const __m128i top = _mm_srli_epi16(_mm_mullo_epi16(s, _mm_or_si128(a, AlphaLanes())), 8);
    return _mm_add_epi16(top, _mm_srli_epi16(_mm_mullo_epi16(d, inverse), 8));
}

__m128i Over4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i blended = _mm_packus_epi16(OverHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                             OverHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
    const __m128i alpha = _mm_srli_epi32(s, 24);
    const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
    const __m128i opaque = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(0xFF));
    const __m128i out = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, blended));
    return _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
}

__m128i ModulatedHalf(__m128i s, __m128i d, __m128i m) {
    const __m128i tinted = Div255(_mm_mullo_epi16(s, m));
    const __m128i a = SpreadAlpha(tinted);
    const __m128i premultiplied = Div255(_mm_mullo_epi16(tinted, _mm_or_si128(a, AlphaLanes())));
    const __m128i inverse = _mm_xor_si128(a, _mm_set1_epi16(0xFF));
    return _mm_add_epi16(premultiplied, Div255(_mm_mullo_epi16(d, inverse)));
}

__m128i Modulated4(__m128i s, __m128i d, __m128i m16, __m128i keep) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i out =
        _mm_packus_epi16(ModulatedHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), m16),
                         ModulatedHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), m16));
    return _mm_and_si128(out, keep);
}

__m128i Faded4(__m128i d, __m128i p16, __m128i inverse, __m128i keep) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_add_epi16(Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inverse)), p16);
    const __m128i hi = _mm_add_epi16(Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inverse)), p16);
    return _mm_and_si128(_mm_packus_epi16(lo, hi), keep);
}

__m128i Swapped4(__m128i v) {
    const __m128i low = _mm_set1_epi32(0xFF);
    return _mm_or_si128(_mm_and_si128(v, _mm_set1_epi32(int(0xFF00FF00))),
                        _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), low), _mm_slli_epi32(_mm_and_si128(v, low), 16)));
}

__m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// A pixel spread over the four 16-bit lanes of each half of a register.
__m128i Lanes(uint32_t p) { return _mm_unpacklo_epi8(_mm_set1_epi32(int(p)), _mm_setzero_si128()); }
#endif

void OverRow(const uint32_t* s, uint32_t* d, int n) {
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(0xFF);
    for (; i + 4 <= n; i += 4) {
        // Most of a raster is clear around its shape and opaque inside it.
        const __m128i texels = Load(s + i), alpha = _mm_srli_epi32(texels, 24);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, opaque)) == 0xFFFF)
            Store(d + i, texels);
        else
            Store(d + i, Over4(texels, Load(d + i)));
    }
#endif
    for (; i < n; ++i) d[i] = Over(s[i], d[i]);
}

void OverSwappedRow(const uint32_t* s, uint32_t* d, int n) {
    for (int i = 0; i < n; ++i) d[i] = OverSwapped(s[i], d[i]);
}

template <bool Swap>
void ModulatedRow(const uint32_t* s, uint32_t* d, int n, uint32_t m, uint32_t keep) {
    int i = 0;
#ifdef __SSE2__
    const __m128i m16 = Lanes(m), keep4 = _mm_set1_epi32(int(keep | ColourBits));
    for (; i + 4 <= n; i += 4) {
        const __m128i texels = Swap ? Swapped4(Load(s + i)) : Load(s + i);
        Store(d + i, Modulated4(texels, Load(d + i), m16, keep4));
    }
#endif
    for (; i < n; ++i) d[i] = Modulated(Swap ? Swapped(s[i]) : s[i], d[i], m, keep);
}

void FadedRow(uint32_t* d, int n, uint32_t p, uint32_t inverse, uint32_t keep) {
    int i = 0;
#ifdef __SSE2__
    const __m128i p16 = Lanes(p), inverse16 = _mm_set1_epi16(short(inverse));
    const __m128i keep4 = _mm_set1_epi32(int(keep | ColourBits));
    for (; i + 4 <= n; i += 4) Store(d + i, Faded4(Load(d + i), p16, inverse16, keep4));
#endif
    for (; i < n; ++i) d[i] = Faded(d[i], p, inverse, keep);
}

// SDL's bilinear stretch in 16.16 fixed point, fractions in 7 bits: where on one axis each
// drawn pixel takes its source from. Pixels before the first source pixel's centre repeat it,
// as do those past the last one's.
constexpr int FractionBits = 7, WholeFraction = 1 << FractionBits;

struct Axis {
    int start = 0, step = 0, before = 0, after = 0;
    int source = 0, drawn = 0;

    Axis(int from, int to) : source(from), drawn(to) {
        step = int((uint32_t(from) << 16) / uint32_t(to));
        // Centre of the first drawn pixel, rounded as SDL rounds it, back at the pixel's origin.
        start = int((int64_t(step) * 0x8000 + 0x8000) >> 16) - 0x8000;
        int at = start;
        for (int i = 0; i < to; ++i, at += step) {
            if (at < 0)
                ++before;
            else if (int(uint32_t(at) >> 16) > from - 2)
                ++after;
        }
    }
    // The first of the two source pixels drawn pixel i blends, and the weight of the second.
    void At(int i, int& index, int& weight) const {
        const int at = start + i * step;
        if (i < before) {
            index = 0, weight = 0;
        } else if (i >= drawn - after) {
            index = source - 2, weight = WholeFraction;
        } else {
            index = int(uint32_t(at) >> 16), weight = int(uint32_t(at >> (16 - FractionBits)) & (WholeFraction - 1));
        }
    }
};

// One stretched pixel: the two rows blended by `down` first, kept at full precision, then the two
// columns by `right`; as SDL's SSE2 path does it (its plain path rounds between the two steps).
#ifdef __SSE2__
uint32_t Bilinear(const uint32_t* top, const uint32_t* bottom, int index, int right, int down) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i upper = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + index)), zero);
    const __m128i lower = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + index)), zero);
    // The near column's channels in the low half, the far one's in the high half.
    const __m128i rows = _mm_add_epi16(_mm_mullo_epi16(upper, _mm_set1_epi16(short(WholeFraction - down))),
                                       _mm_mullo_epi16(lower, _mm_set1_epi16(short(down))));
    const __m128i pairs = _mm_unpackhi_epi16(_mm_slli_si128(rows, 8), rows);
    const __m128i weights = _mm_set1_epi32(int(uint32_t(right) << 16 | uint32_t(WholeFraction - right)));
    const __m128i sums = _mm_srli_epi32(_mm_madd_epi16(pairs, weights), 2 * FractionBits);
    const __m128i words = _mm_packs_epi32(sums, sums);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}
#else
uint32_t Bilinear(const uint32_t* top, const uint32_t* bottom, int index, int right, int down) {
    const uint32_t up = uint32_t(WholeFraction - down), left = uint32_t(WholeFraction - right);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t near = Channel(top[index], shift) * up + Channel(bottom[index], shift) * uint32_t(down);
        const uint32_t far = Channel(top[index + 1], shift) * up + Channel(bottom[index + 1], shift) * uint32_t(down);
        out |= ((near * left + far * uint32_t(right)) >> (2 * FractionBits)) << shift;
    }
    return out;
}
#endif

}  // namespace

SDL_TextureAccess PixelCompositor::ReadableAccess(SDL_Renderer* sdl) {
    SDL_RendererInfo info{};
    const bool software = sdl && SDL_GetRendererInfo(sdl, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    return software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
}

bool PixelCompositor::Begin(const SDL_Rect* clip) {
    _target = nullptr;
    if (SDL_GetRenderTarget(_sdl)) return false;
    // What SDL has queued lands first; after a resize this also lets the renderer take the
    // window's new surface before it is asked for here.
    SDL_RenderFlush(_sdl);
    SDL_Surface* surface = _surface ? _surface : _window ? SDL_GetWindowSurface(_window) : nullptr;
    if (!surface || SDL_MUSTLOCK(surface) || !surface->pixels) return false;
    const uint32_t format = surface->format->format;
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return false;
    SDL_Rect viewport{};
    SDL_RenderGetViewport(_sdl, &viewport);
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    SDL_Rect area{};
    if (!SDL_IntersectRect(&viewport, &whole, &area)) area = {0, 0, 0, 0};
    if (clip) {
        const SDL_Rect moved{clip->x + viewport.x, clip->y + viewport.y, clip->w, clip->h};
        if (!SDL_IntersectRect(&moved, &area, &area)) area = {0, 0, 0, 0};
    }
    _target = surface;
    _alpha = format == SDL_PIXELFORMAT_ARGB8888;
    _origin = {viewport.x, viewport.y};
    _size = {viewport.w, viewport.h};
    _clip = area;
    return true;
}

bool PixelCompositor::Place(SDL_Rect& r) const {
    r.x += _origin.x;
    r.y += _origin.y;
    return SDL_IntersectRect(&r, &_clip, &r) == SDL_TRUE;
}

void PixelCompositor::Fill(const SDL_FRect* dst, SDL_Color c, bool blend) {
    // Whole pixels as SDL's renderer takes them: truncated, at least one.
    SDL_Rect r = dst ? SDL_Rect{int(dst->x), int(dst->y), std::max(int(dst->w), 1), std::max(int(dst->h), 1)}
                     : SDL_Rect{0, 0, _size.x, _size.y};
    if (!Place(r)) return;
    SDL_RenderFlush(_sdl);
    const uint32_t keep = _alpha ? 0xFF000000 : 0;
    const uint32_t rgb = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    if (!blend) {
        const uint32_t colour = (uint32_t(c.a) << 24 & keep) | rgb;
        for (int y = r.y; y < r.y + r.h; ++y) std::fill_n(Row(r.x, y), r.w, colour);
        return;
    }
    const uint32_t premultiplied = uint32_t(c.a) << 24 | (uint32_t(c.r) * c.a / 0xFF) << 16 |
                                   (uint32_t(c.g) * c.a / 0xFF) << 8 | uint32_t(c.b) * c.a / 0xFF;
    for (int y = r.y; y < r.y + r.h; ++y) FadedRow(Row(r.x, y), r.w, premultiplied, 0xFFu - c.a, keep);
}

bool PixelCompositor::Copy(SDL_Texture* texture, const SDL_FRect& dst, SDL_Color c, SDL_Rect part) {
    uint32_t format = 0;
    int access = 0, w = 0, h = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 ||
        (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_ABGR8888) || access != SDL_TEXTUREACCESS_STREAMING || SDL_GetTextureBlendMode(texture, &blend) != 0 ||
        blend != SDL_BLENDMODE_BLEND)
        return false;
    if (part.w > 0 && part.h > 0) {
        if (part.x < 0 || part.y < 0 || part.x + part.w > w || part.y + part.h > h) return false;
        w = part.w, h = part.h;
    } else {
        part.x = part.y = 0;
    }
    SDL_Rect r{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};
    const SDL_Point size{r.w, r.h};
    const bool scaled = size.x != w || size.y != h;
    // Scaled as the stretch buffer scales: the whole drawing first, then clipped. Larger copies
    // SDL clips before it scales, which gives other pixels along the clip; those stay with SDL.
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    if (scaled && (!StretchBuffer::Takes(size.x, size.y) || w < 2 || h < 2 ||
                   SDL_GetTextureScaleMode(texture, &mode) != 0 || mode == SDL_ScaleModeNearest))
        return false;
    const SDL_Point at{r.x + _origin.x, r.y + _origin.y};
    if (!Place(r)) return true;
    void* pixels = nullptr;
    int pitch = 0;
    // Locking a streaming texture of the software renderer hands over its own surface's pixels.
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
    SDL_RenderFlush(_sdl);
    const auto source = [&](int row) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) + ptrdiff_t(row + part.y) * pitch) +
               part.x;
    };
    const Axis across(w, size.x), down(h, size.y);
    if (scaled) {
        if (_columns.size() < size_t(r.w)) _columns.resize(size_t(r.w));
        if (_row.size() < size_t(r.w)) _row.resize(size_t(r.w));
        for (int x = 0; x < r.w; ++x) across.At(r.x - at.x + x, _columns[size_t(x)].index, _columns[size_t(x)].weight);
    }
    const bool tinted = (c.r & c.g & c.b) != 0xFF || c.a != 0xFF;
    const bool swapped = format == SDL_PIXELFORMAT_ABGR8888;
    const uint32_t m = uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    const uint32_t keep = _alpha ? 0xFF000000 : 0;
    for (int y = r.y; y < r.y + r.h; ++y) {
        const uint32_t* from = source(y - at.y) + (r.x - at.x);
        if (scaled) {
            int index = 0, weight = 0;
            down.At(y - at.y, index, weight);
            // A row past either end repeats the end row alone.
            const bool inside = y - at.y >= down.before && y - at.y < size.y - down.after;
            const uint32_t* top = source(inside ? index : y - at.y < down.before ? 0 : h - 1);
            const uint32_t* bottom = inside ? top + pitch / 4 : top;
            for (int x = 0; x < r.w; ++x)
                _row[size_t(x)] = Bilinear(top, bottom, _columns[size_t(x)].index, _columns[size_t(x)].weight,
                                           inside ? weight : 0);
            from = _row.data();
        }
        if (!tinted)
            (swapped ? OverSwappedRow : OverRow)(from, Row(r.x, y), r.w);
        else
            (swapped ? ModulatedRow<true> : ModulatedRow<false>)(from, Row(r.x, y), r.w, m, keep);
    }
    SDL_UnlockTexture(texture);
    return true;
}

}  // namespace eng
