// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <random>

namespace ambaro {

// The model's source of chance. Built only on the engine whose output the
// language fixes, so that a seed gives the same traffic on every build.
class Random
{
public:
    explicit Random(std::uint64_t seed);

    // A seed for an independent stream, derived from a seed and a stream number.
    static std::uint64_t derive(std::uint64_t seed, std::uint64_t stream);

    std::uint64_t next();
    double uniform();                        // [0, 1)
    double uniform(double low, double high); // [low, high)
    int integer(int low, int high);          // [low, high]
    double exponential(double mean);
    bool chance(double probability);

private:
    std::mt19937_64 engine_;
};

} // namespace ambaro
