/*
 * Gathers rectangles into at most kCapacity, joining those whose union adds little area that
 * neither covers. Add first lets the new rectangle absorb its cheap neighbours, then, while there
 * are too many, joins the pair that wastes least.
 */
#include "engine/render/DamageRegion.h"

#include <algorithm>
#include <limits>

namespace eng {

namespace {

int64_t AreaOf(const SDL_Rect& r) { return int64_t(r.w) * r.h; }

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

int64_t DamageRegion::Waste(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect shared{};
    const int64_t overlap = SDL_IntersectRect(&a, &b, &shared) ? AreaOf(shared) : 0;
    // The overlap was subtracted twice, so it is added back once. Two 10x10 squares at x 0 and 20
    // have a 30x10 union: 300 - 100 - 100 + 0 = 100 wasted.
    return AreaOf(Union(a, b)) - AreaOf(a) - AreaOf(b) + overlap;
}

// The rectangle passed in must not be in the list: measured against itself its waste is 0.
void DamageRegion::Absorb(SDL_Rect& r) {
    // A union reaches further than its parts: look again from the start after each one.
    for (size_t i = 0; i < _count;) {
        if (Waste(_rects[i], r) <= kJoinWaste) {
            r = Union(_rects[i], r);
            RemoveAt(i);
            i = 0;
        } else {
            ++i;
        }
    }
}

void DamageRegion::Add(const SDL_Rect& added) {
    if (added.w <= 0 || added.h <= 0) return;
    SDL_Rect r = added;
    Absorb(r);
    // Stored before the limit is checked, so the array needs room for kCapacity + 1.
    _rects[_count++] = r;
    while (_count > kCapacity) {
        size_t bestI = 0, bestJ = 1;
        int64_t least = std::numeric_limits<int64_t>::max();
        for (size_t i = 0; i < _count; ++i)
            for (size_t j = i + 1; j < _count; ++j) {
                const int64_t waste = Waste(_rects[i], _rects[j]);
                if (waste < least) {
                    least = waste;
                    bestI = i;
                    bestJ = j;
                }
            }
        SDL_Rect joined = Union(_rects[bestI], _rects[bestJ]);
        RemoveAt(bestJ);  // the later one first, so that the earlier keeps its place
        RemoveAt(bestI);
        Absorb(joined);
        _rects[_count++] = joined;
    }
}

// Where two kept rectangles overlap, the shared part counts twice.
int64_t DamageRegion::Area() const {
    int64_t area = 0;
    for (const SDL_Rect& r : *this) area += AreaOf(r);
    return area;
}

}  // namespace eng
