/*
 * Provides hashing, keyed hashing, hex conversion, comparison of secrets and random text. Sha256
 * is the base: HmacSha256 shortens long keys with it, and SameSecret compares digests instead of
 * the texts. The functions share no changing state of their own, so a call depends on its
 * arguments alone, RandomHex excepted.
 */
#include "server/crypto/Digest.h"

// The one-shot EVP calls look the algorithm up on every call behind a lock shared by all
// threads, which serialises the request threads; the plain SHA-256 functions take no lock.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace sdserver {

Digest Sha256(std::string_view data) {
    Digest d{};
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    SHA256_Update(&ctx, data.data(), data.size());
    SHA256_Final(d.data(), &ctx);
    return d;
}

Digest HmacSha256(std::string_view key, std::string_view data) {
    constexpr std::size_t kBlock = 64;
    std::array<unsigned char, kBlock> k{};
    // HMAC works on a key of exactly one block. A longer key is replaced by its 32-byte digest, a
    // shorter one keeps the zeros that `k` starts with, and one of 64 bytes is used as it is.
    if (key.size() > kBlock) {
        const Digest kd = Sha256(key);
        std::copy(kd.begin(), kd.end(), k.begin());
    } else {
        std::copy(key.begin(), key.end(), k.begin());
    }
    std::array<unsigned char, kBlock> inner{}, outer{};
    for (std::size_t i = 0; i < kBlock; ++i) {
        inner[i] = static_cast<unsigned char>(k[i] ^ 0x36);
        outer[i] = static_cast<unsigned char>(k[i] ^ 0x5c);
    }
    // Two passes: the inner pad and the data are hashed first, then the outer pad and that result.
    // Swapping the pads or the order would give values no other HMAC implementation agrees with.
    Digest innerDigest{}, d{};
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    SHA256_Update(&ctx, inner.data(), inner.size());
    SHA256_Update(&ctx, data.data(), data.size());
    SHA256_Final(innerDigest.data(), &ctx);
    SHA256_Init(&ctx);
    SHA256_Update(&ctx, outer.data(), outer.size());
    SHA256_Update(&ctx, innerDigest.data(), innerDigest.size());
    SHA256_Final(d.data(), &ctx);
    // Wipes the key copy with a call the compiler may not drop, as it could a plain memset before
    // the return.
    OPENSSL_cleanse(k.data(), k.size());
    return d;
}

std::string ToHex(const Digest& d) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    s.reserve(64);
    for (auto b : d) {
        // High half first: the byte 0xaf becomes "af".
        s.push_back(digits[b >> 4]);
        s.push_back(digits[b & 15]);
    }
    return s;
}

// Accepts both letter cases. `out` is filled as the text is read, so after a false return it may
// be partly overwritten and must not be used.
bool FromHex(std::string_view hex, Digest& out) {
    if (hex.size() != 64) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < 32; ++i) {
        int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return true;
}

// CRYPTO_memcmp takes the same time wherever the first difference lies, so timing does not show
// how much of a digest matched.
bool SameDigest(const Digest& a, const Digest& b) { return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0; }

// Hashing first gives both sides 32 bytes, so texts of different lengths can go through the
// fixed-length comparison.
bool SameSecret(std::string_view a, std::string_view b) { return SameDigest(Sha256(a), Sha256(b)); }

// The result is twice as long as `bytes`: 20 gives 40 characters. A generator failure throws, so
// callers never receive predictable text.
std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    if (RAND_bytes(buf.data(), static_cast<int>(buf.size())) != 1)
        throw std::runtime_error("the system's random generator failed");
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (auto b : buf) {
        s.push_back(digits[b >> 4]);
        s.push_back(digits[b & 15]);
    }
    return s;
}

} // namespace sdserver
