// The engine's SHA-256 and HMAC-SHA256: the published test vectors, and OpenSSL's answer for
// every length around the padding's block edges (a save hashed by either must verify).
#include "engine/crypto/HmacSha256.h"
#include "engine/crypto/SecureRandom.h"
#include "engine/crypto/Sha256.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <random>
#include <set>
#include <string>

namespace {

std::string Hex(const unsigned char* bytes, unsigned length) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xf];
    }
    return out;
}

std::string OpenSslSha256(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    return Hex(digest, length);
}

std::string OpenSslHmac(const std::string& key, const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), digest, &length);
    return Hex(digest, length);
}

std::string RandomBytes(std::mt19937& random, std::size_t length) {
    std::string out(length, '\0');
    for (char& c : out) c = static_cast<char>(random() & 0xff);
    return out;
}

TEST(Sha256, GivesThePublishedDigests) {
    const struct {
        std::string Text, Digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::Sha256Hex(c.Text), c.Digest) << c.Text.size() << " bytes";
}

TEST(Sha256, AgreesWithOpenSslAtEveryLengthAndHowEverTheBytesArrive) {
    std::mt19937 random(7);
    for (std::size_t length = 0; length <= 300; ++length) {
        const std::string text = RandomBytes(random, length);
        const std::string expected = OpenSslSha256(text);
        EXPECT_EQ(engine::Sha256Hex(text), expected) << length << " bytes";
        // In uneven pieces, as a stream would give them.
        engine::Sha256 pieces;
        for (std::size_t at = 0; at < length;) {
            const std::size_t take = std::min<std::size_t>(length - at, 1 + random() % 70);
            pieces.Update(std::string_view(text).substr(at, take));
            at += take;
        }
        const auto digest = pieces.Finish();
        EXPECT_EQ(Hex(digest.data(), digest.size()), expected) << length << " bytes in pieces";
    }
}

TEST(HmacSha256, GivesThePublishedTagsAndOpenSslsForKeysOfEveryLength) {
    // RFC 4231 cases 1, 2 and 6 (a key longer than a block is hashed first).
    EXPECT_EQ(engine::HmacSha256Hex(std::string(20, '\x0b'), "Hi There"),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(engine::HmacSha256Hex("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(engine::HmacSha256Hex(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First"),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
    std::mt19937 random(11);
    for (std::size_t keyLength : {0, 1, 32, 63, 64, 65, 200}) {
        const std::string key = RandomBytes(random, keyLength), body = RandomBytes(random, 1 + random() % 500);
        EXPECT_EQ(engine::HmacSha256Hex(key, body), OpenSslHmac(key, body)) << keyLength << "-byte key";
    }
}

TEST(SecureRandom, GivesTwoHexDigitsAByteAndNeverTheSameTwice) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const auto id = engine::SecureRandomHex(16);
        ASSERT_TRUE(id);
        EXPECT_EQ(id->size(), 32u);
        EXPECT_EQ(id->find_first_not_of("0123456789abcdef"), std::string::npos);
        seen.insert(*id);
    }
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_EQ(engine::SecureRandomHex(0), "");
}

} // namespace
