/*
 * Computes the keyed digest in one OpenSSL call and spells out as many bytes as it reports; a null
 * return becomes an empty string.
 */
#include "engine/crypto/HmacSha256.h"

#include "engine/crypto/Hex.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace engine {

std::string HmacSha256Hex(std::string_view key, std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, &length))
        return {};
    return ToHex(digest, length);
}

} // namespace engine
