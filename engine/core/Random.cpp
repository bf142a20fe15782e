#include "engine/core/Random.h"

namespace engine {
namespace {
struct RandomState {
    std::uint64_t Seed = 12345;
    std::mt19937_64 Gen{12345};
};
RandomState& State() {
    static RandomState s;
    return s;
}
} // namespace

void Random::Seed(std::uint64_t seed) {
    State().Seed = seed;
    State().Gen.seed(seed);
}
std::uint64_t Random::CurrentSeed() { return State().Seed; }
std::mt19937_64& Random::Generator() { return State().Gen; }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(State().Gen);
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
    return d(State().Gen);
}

float Random::Value() { return Range(0.f, 1.f); }

} // namespace engine
