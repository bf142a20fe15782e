// The save's digest: the published SHA-256 vectors, and OpenSSL's EVP digest at every length
// around the padding's block edges (where a hand-off between the two calls would show).
#include "engine/crypto/Hex.h"
#include "engine/crypto/Sha256.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

namespace {

std::string EvpSha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EXPECT_EQ(EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr), 1);
    return engine::ToHex(digest, length);
}

TEST(Sha256, PublishedVectorsAndEveryLengthAroundTheBlockEdges) {
    EXPECT_EQ(engine::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(engine::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(engine::Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    std::string text;
    for (int n = 0; n <= 200; ++n) {
        EXPECT_EQ(engine::Sha256Hex(text), EvpSha256Hex(text)) << n << " bytes";
        text += static_cast<char>('a' + n % 26);
    }
}

} // namespace
