#pragma once
// The engine's one random source. Seeded from --seed so runs can be reproduced.
#include <cstdint>
#include <random>

namespace engine {

// The source's state; the run's context owns it.
struct RandomState {
    std::uint64_t Seed = 12345;
    std::mt19937_64 Gen{12345};
};

class Random {
public:
    static void Seed(std::uint64_t seed);
    static std::uint64_t CurrentSeed();
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // Uniform float in [0, 1].
    static float Value();
    static std::mt19937_64& Generator();
};

} // namespace engine
