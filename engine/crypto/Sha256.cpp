// OpenSSL 3 marks the plain SHA-256 calls as deprecated in favour of EVP, but EVP's first use
// sets up its whole provider machinery (configuration file, name maps, algorithm fetch): about
// 1.6 ms of CPU on the way to the first frame, for one digest of the save. The plain calls are
// the same implementation without that set-up.
#define OPENSSL_API_COMPAT 10101
#include "engine/crypto/Sha256.h"

#include "engine/crypto/Hex.h"

#include <openssl/sha.h>

namespace engine {

std::string Sha256Hex(std::string_view text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256_CTX ctx;
    if (SHA256_Init(&ctx) != 1 || SHA256_Update(&ctx, text.data(), text.size()) != 1 ||
        SHA256_Final(digest, &ctx) != 1)
        return {};
    return ToHex(digest, sizeof digest);
}

} // namespace engine
