#pragma once
#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace eng {

// The part of the screen a frame draws again: a few rectangles, so that two small changes far
// apart cost their own pixels and not the box that spans both. Two rectangles are joined when
// their union draws at most kJoinWaste pixels that neither holds; otherwise they stay apart, even
// overlapping (two balls of a chain touching at a corner): each rectangle is drawn from the still
// layer up, so a pixel they share is drawn twice to the same value, far cheaper than the corners
// a union would draw. At most kCapacity rectangles are kept, in place (a frame never allocates
// for them); one more joins the pair whose union wastes the fewest pixels.
class DamageRegion {
public:
    static constexpr size_t kCapacity = 8;
    // A rectangle of its own costs about this many pixels drawn: a pass over the frame's
    // commands, a clip, a rectangle more to present.
    static constexpr int64_t kJoinWaste = 4096;

    // The pixels the union of `a` and `b` covers that neither of them does.
    static int64_t Waste(const SDL_Rect& a, const SDL_Rect& b);

    // Adds a rectangle (an empty one adds nothing), joined with those its union wastes little with.
    void Add(const SDL_Rect& r);
    bool Empty() const { return _count == 0; }
    size_t Size() const { return _count; }
    const SDL_Rect* begin() const { return _rects.data(); }
    const SDL_Rect* end() const { return _rects.data() + _count; }
    const SDL_Rect& operator[](size_t i) const { return _rects[i]; }
    // The pixels drawn: the rectangles' areas added up (a pixel two of them share counts twice).
    int64_t Area() const;

private:
    // Takes every rectangle that joins `r` out of the set and into `r`.
    void Absorb(SDL_Rect& r);
    void RemoveAt(size_t i) { _rects[i] = _rects[--_count]; }

    // One place more than the capacity: a rectangle is put in first, then a pair joined.
    std::array<SDL_Rect, kCapacity + 1> _rects{};
    size_t _count = 0;
};

}  // namespace eng
