// The server's hashing against published test vectors.
#include "server/crypto/Digest.h"

#include <gtest/gtest.h>

using namespace sdserver;

TEST(DigestTest, Sha256AndHmacMatchTheStandardVectors) {
    EXPECT_EQ(ToHex(Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ToHex(Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // RFC 4231 cases 2 and 6 (a key longer than the block is hashed first).
    EXPECT_EQ(ToHex(HmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(ToHex(HmacSha256(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First")),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
    Digest d{};
    EXPECT_TRUE(FromHex("5BDCC146BF60754E6A042426089575C75A003F089D2739839DEC58B964EC3843", d));
    EXPECT_TRUE(SameDigest(d, HmacSha256("Jefe", "what do ya want for nothing?")));
    EXPECT_FALSE(FromHex("5bdc", d));
    EXPECT_FALSE(FromHex(std::string(64, 'g'), d));
    EXPECT_TRUE(SameSecret("token", "token"));
    EXPECT_FALSE(SameSecret("token", "token2"));
}
