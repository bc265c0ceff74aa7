#pragma once
#include <cstdint>

#include "engine/core/Math.h"

namespace eng {

// The one generator every random choice of the game draws from (xoshiro256**), so that a run seeded
// with the same number makes the same choices on every machine and standard library.
class Random {
public:
    Random();  // seeded from the system's entropy source
    explicit Random(uint64_t seed) { Seed(seed); }

    void Seed(uint64_t seed);
    uint64_t SeedValue() const { return _seed; }

    // Uniform in [minIncl, maxExcl); gives minIncl when the range is empty.
    int Range(int minIncl, int maxExcl);
    // Uniform in [minIncl, maxIncl].
    float Range(float minIncl, float maxIncl);
    // Uniform in [0, 1).
    float Value();
    // Uniform over the disc of radius 1.
    Vec2 InsideUnitCircle();

    uint64_t Next();

private:
    uint64_t _state[4];
    uint64_t _seed = 0;
};

Random& Rng();

}  // namespace eng
