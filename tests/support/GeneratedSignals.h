/*
 * Seeding a fresh generator on each call makes equal arguments give equal samples with the same
 * standard library, so failures can be repeated.
 */
#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace arvo::test
{
/** Reproducible uniform noise in [-scale, scale]. */
inline std::vector<float> uniformNoise (std::size_t length, unsigned seed = 1, float scale = 1.0f)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-scale, scale);
    std::vector<float> x (length);
    for (auto& v : x)
        v = distribution (generator);
    return x;
}
} // namespace arvo::test
