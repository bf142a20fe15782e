#pragma once
// Random bytes from the system's secure source (OpenSSL), for identifiers that must differ
// from device to device whatever the game's own seeded random source (--seed) does.
#include <cstddef>
#include <optional>
#include <string>

namespace engine {

// 2 * `bytes` lower-case hexadecimal digits; nullopt when the system has no randomness to give.
[[nodiscard]] std::optional<std::string> SecureRandomHex(std::size_t bytes);

} // namespace engine
