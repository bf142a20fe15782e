/*
 * Draws from the one generator held by the current context, so a seed repeats a run only if the
 * calls come in the same order.
 */
#include "engine/core/Random.h"

#include "engine/core/Context.h"

namespace engine {
namespace {
RandomState& State() { return Context::Current().RandomSource; }
} // namespace

void Random::Seed(std::uint64_t seed) {
    State().Seed = seed;
    State().Gen.seed(seed);
}
std::uint64_t Random::CurrentSeed() { return State().Seed; }
std::mt19937_64& Random::Generator() { return State().Gen; }

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty or reversed range returns without advancing the generator.
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes both ends, hence the minus one: Range(0, 3) yields 0, 1 or 2.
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
