#pragma once
// Small numbers for types, counted from 1 within each family as each type is first named, so
// that a lookup by type is an index into a short table instead of a search by type name.
// Numbers are only good within one program: never store or send them.
#include <atomic>
#include <cstdint>

namespace engine::detail {

template <typename Family>
inline std::atomic<std::uint32_t> TypeNumbersGiven{0};

// The number of T among the types of `Family`.
template <typename Family, typename T>
std::uint32_t TypeNumber() {
    static const std::uint32_t number = TypeNumbersGiven<Family>.fetch_add(1, std::memory_order_relaxed) + 1;
    return number;
}

} // namespace engine::detail
