#pragma once
// Hashing for the server: signatures are kept only as SHA-256, analytics batches are signed
// with HMAC-SHA256, and secrets are compared in constant time.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sdserver {

using Digest = std::array<std::uint8_t, 32>;

Digest Sha256(std::string_view data);
Digest HmacSha256(std::string_view key, std::string_view data);
std::string ToHex(const Digest& d);
// Reads 64 hex digits (either case); false for anything else.
bool FromHex(std::string_view hex, Digest& out);
// Equal digests, compared without an early exit.
bool SameDigest(const Digest& a, const Digest& b);
// Compares two secrets of any length in constant time (through their digests).
bool SameSecret(std::string_view a, std::string_view b);
// `bytes` random bytes from the system's generator, as lower-case hex.
std::string RandomHex(std::size_t bytes);

} // namespace sdserver
