/*
 * A xoshiro256** generator with helpers that shape its 64-bit output into ranges, fractions and
 * points. Every helper draws through Next(), so the order of calls is part of what a seed
 * reproduces: one extra draw shifts all later results.
 */
#include "engine/core/Random.h"

#include <random>

namespace eng {

namespace {

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

Random::Random() {
    std::random_device device;
    Seed((uint64_t(device()) << 32) ^ device());
}

void Random::Seed(uint64_t seed) {
    _seed = seed;
    uint64_t x = seed;
    // SplitMix spreads the seed over all four words; an all-zero state would yield zeros forever,
    // and this cannot produce one, even from seed 0.
    for (auto& s : _state) s = SplitMix(x);
}

uint64_t Random::Next() {
    uint64_t result = Rotl(_state[1] * 5, 7) * 9;
    uint64_t t = _state[1] << 17;
    _state[2] ^= _state[0];
    _state[3] ^= _state[1];
    _state[1] ^= _state[2];
    _state[0] ^= _state[3];
    _state[2] ^= t;
    _state[3] = Rotl(_state[3], 45);
    return result;
}

int Random::Range(int minIncl, int maxExcl) {
    if (maxExcl <= minIncl) return minIncl;
    uint64_t span = uint64_t(int64_t(maxExcl) - int64_t(minIncl));
    // Lemire's multiply-and-reject: unbiased for every span.
    unsigned __int128 m = (unsigned __int128)Next() * span;
    uint64_t low = uint64_t(m);
    if (low < span) {
        // This is 2^64 mod span, for example 4 for a span of 6; redrawing products below it
        // removes the bias.
        uint64_t threshold = (0 - span) % span;
        while (low < threshold) {
            m = (unsigned __int128)Next() * span;
            low = uint64_t(m);
        }
    }
    return int(int64_t(minIncl) + int64_t(m >> 64));
}

float Random::Value() { return float(Next() >> 40) * (1.0f / 16777216.0f); }

float Random::Range(float minIncl, float maxIncl) {
    // Dividing by 2^24 - 1 lets the largest draw reach 1, unlike Value().
    float unit = float(Next() >> 40) * (1.0f / 16777215.0f);
    return minIncl + (maxIncl - minIncl) * unit;
}

Vec2 Random::InsideUnitCircle() {
    // Points in the square's corners are redrawn, so the number of draws varies.
    for (;;) {
        float x = Value() * 2 - 1;
        float y = Value() * 2 - 1;
        if (x * x + y * y <= 1) return {x, y};
    }
}

Random& Rng() {
    static Random generator;
    return generator;
}

}  // namespace eng
