#pragma once
#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace eng {

// The part of the screen a frame draws again: a few rectangles that neither overlap nor nearly
// touch, so that two small changes far apart cost their own pixels and not the box that spans
// both. It holds at most kCapacity of them in place (a frame never allocates for it); one more
// joins the pair whose union draws the fewest pixels that did not change.
class DamageRegion {
public:
    static constexpr size_t kCapacity = 8;
    // Rectangles closer than this are one: a rectangle more costs more than such a seam.
    static constexpr int kNear = 8;

    // Adds a rectangle (an empty one adds nothing), joining those it overlaps or nearly touches.
    void Add(const SDL_Rect& r);
    bool Empty() const { return _count == 0; }
    size_t Size() const { return _count; }
    const SDL_Rect* begin() const { return _rects.data(); }
    const SDL_Rect* end() const { return _rects.data() + _count; }
    const SDL_Rect& operator[](size_t i) const { return _rects[i]; }
    // The pixels covered, each counted once (the rectangles never overlap).
    int64_t Area() const;

private:
    // Takes every rectangle that `r` overlaps or nearly touches out of the set and into `r`.
    void Absorb(SDL_Rect& r);
    void RemoveAt(size_t i) { _rects[i] = _rects[--_count]; }

    // One place more than the capacity: a rectangle is put in first, then a pair joined.
    std::array<SDL_Rect, kCapacity + 1> _rects{};
    size_t _count = 0;
};

}  // namespace eng
