/*
 * Fills a buffer with random bytes and writes each as two digits, high half first, so 0x3f becomes
 * 3f; zero bytes gives an empty string.
 */
#include "engine/crypto/SecureRandom.h"

#include <openssl/rand.h>

#include <vector>

namespace engine {

std::optional<std::string> SecureRandomHex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    if (bytes && RAND_bytes(raw.data(), static_cast<int>(bytes)) != 1) return std::nullopt;
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char b : raw) {
        out += hex[b >> 4];
        out += hex[b & 0xf];
    }
    return out;
}

} // namespace engine
