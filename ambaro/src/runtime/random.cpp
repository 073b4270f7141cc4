// SPDX-License-Identifier: Apache-2.0
#include "runtime/random.h"

#include <cmath>

namespace ambaro {

// The engine holds all the state there is, so the sequence depends on the seed and on the order
// and number of the draws.
Random::Random(std::uint64_t seed) : engine_(seed) {}

std::uint64_t Random::derive(std::uint64_t seed, std::uint64_t stream)
{
    // splitmix64 finaliser: neighbouring seeds give unrelated streams.
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL * (stream + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t Random::next()
{
    return engine_();
}

double Random::uniform()
{
    // The shift keeps 53 bits, as many as a double holds exactly, so the largest draw scales to
    // just under 1.
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

double Random::uniform(double low, double high)
{
    return low + (high - low) * uniform();
}

int Random::integer(int low, int high)
{
    // Widened first, so that the full range of int, 2^32 values, does not overflow. A high of low
    // - 1 would make the span 0 and the remainder undefined.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low + 1);
    return static_cast<int>(low + static_cast<std::int64_t>(engine_() % span));
}

double Random::exponential(double mean)
{
    return -mean * std::log1p(-uniform());
}

bool Random::chance(double probability)
{
    return uniform() < probability;
}

} // namespace ambaro
