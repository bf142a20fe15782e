#include "engine/crypto/HmacSha256.h"

#include "engine/crypto/Hex.h"
#include "engine/crypto/Sha256.h"

#include <algorithm>

namespace engine {

std::string HmacSha256Hex(std::string_view key, std::string_view text) {
    // A key longer than a block is replaced by its digest; a shorter one is padded with zeros.
    unsigned char block[Sha256::BlockSize] = {};
    if (key.size() > Sha256::BlockSize) {
        Sha256 keyHash;
        keyHash.Update(key);
        const Sha256::Digest digest = keyHash.Finish();
        std::copy(digest.begin(), digest.end(), block);
    } else {
        std::copy(key.begin(), key.end(), block);
    }
    auto padded = [&](unsigned char pad) {
        std::string out(Sha256::BlockSize, '\0');
        for (std::size_t i = 0; i < Sha256::BlockSize; ++i) out[i] = static_cast<char>(block[i] ^ pad);
        return out;
    };
    Sha256 inner;
    inner.Update(padded(0x36));
    inner.Update(text);
    const Sha256::Digest innerDigest = inner.Finish();
    Sha256 outer;
    outer.Update(padded(0x5c));
    outer.Update(std::string_view(reinterpret_cast<const char*>(innerDigest.data()), innerDigest.size()));
    const Sha256::Digest digest = outer.Finish();
    return ToHex(digest.data(), digest.size());
}

} // namespace engine
