#pragma once
// SHA-256 (FIPS 180-4) written out in the engine. The save file carries the digest of its
// content and is read at every start; the game used to take it from OpenSSL, whose loading
// and first-use set-up (configuration file, name maps, providers) cost more of a headless
// start than everything else the game does before its first frame. The digest is the
// standard one, so saves hashed either way verify the same.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Sha256 {
public:
    static constexpr std::size_t DigestSize = 32;
    static constexpr std::size_t BlockSize = 64;
    using Digest = std::array<unsigned char, DigestSize>;

    Sha256();
    void Update(std::string_view bytes);
    // The digest of everything given so far; the object is spent afterwards.
    Digest Finish();

private:
    void Compress(const unsigned char* block);

    std::array<std::uint32_t, 8> State;
    std::array<unsigned char, BlockSize> Pending{};
    std::size_t PendingSize = 0;
    std::uint64_t TotalBytes = 0;
};

// 64 lower-case hexadecimal digits of the digest of the bytes of `text`.
std::string Sha256Hex(std::string_view text);

} // namespace engine
