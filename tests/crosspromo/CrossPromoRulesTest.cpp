// What the house-ad engine accepts from the server before it touches the disk or opens a link.
#include "support/GameProcess.h"

#include "engine/render/ImageDecode.h"
#include "game/crosspromo/CrossPromoRules.h"

#include <gtest/gtest.h>

using namespace Halcyra::TamselAds;
using Halcyra::Shared::AdTypes;
using Halcyra::Shared::Platforms;

// Each row hands a link, a project number and an ad kind to CheckFileLink, which returns an empty
// string for a link it accepts and text otherwise. The refused rows cover a folder that is not
// exactly the project's number, a path that climbs or nests, a bad name or extension, and an
// extension that does not suit the kind.
TEST(CrossPromoRules, AFileLinkIsAPlainFileInItsOwnProjectsFolder) {
    struct Case {
        const char* Link;
        int Project;
        AdTypes Type;
        bool Ok;
    } cases[] = {
        {"1022/pillowbrawl_icon_v1.png", 1022, AdTypes::ICON, true},
        {"1022/pillow-brawl_2.jpeg", 1022, AdTypes::INTERSTITIAL, true},
        {"1022/clip.webm", 1022, AdTypes::VIDEO, true},
        {"1022/clip.mp4", 1022, AdTypes::NATIVE, true}, // other kinds are kept as any ad file
        {"../SavedGame.json", 1022, AdTypes::ICON, false},
        {"/etc/passwd.png", 1022, AdTypes::ICON, false},
        {"1022/../../x.png", 1022, AdTypes::ICON, false},
        {"1022/../1023/x.png", 1022, AdTypes::ICON, false},
        {"1023/x.png", 1022, AdTypes::ICON, false},          // another project's folder
        {"01022/x.png", 1022, AdTypes::ICON, false},
        {"1022/sub/x.png", 1022, AdTypes::ICON, false},
        {"1022/x.png.part", 1022, AdTypes::ICON, false},
        {"1022/.png", 1022, AdTypes::ICON, false},
        {"1022/x y.png", 1022, AdTypes::ICON, false},
        {"1022/x.PNG", 1022, AdTypes::ICON, false},
        {"1022/x.json", 1022, AdTypes::ICON, false},
        {"1022/icon.mp4", 1022, AdTypes::ICON, false},       // an icon must be an image
        {"1022/clip.png", 1022, AdTypes::VIDEO, false},      // a video must be a video
        {"0/x.png", 0, AdTypes::ICON, false},
        {"-5/x.png", -5, AdTypes::ICON, false},
        {"1022/", 1022, AdTypes::ICON, false},
        {"1022", 1022, AdTypes::ICON, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckFileLink(c.Link, c.Project, static_cast<int>(c.Type)).empty(), c.Ok) << c.Link;
    // Both sides of the length limit: 64 characters before the extension pass and 65 fail. The two
    // links are otherwise the same, so only the length can decide.
    const std::string longest = "1022/" + std::string(64, 'a') + ".png";
    EXPECT_TRUE(CheckFileLink(longest, 1022, 1).empty());
    EXPECT_FALSE(CheckFileLink("1022/" + std::string(65, 'a') + ".png", 1022, 1).empty());
}

TEST(CrossPromoRules, AFileLinkIsEncodedPieceByPieceKeepingItsSlashes) {
    // Encoding works byte by byte: letters, digits and the marks - . _ ~ stay, slashes stay even
    // when doubled, and the other bytes become a percent sign with two upper-case hex digits. A
    // percent sign itself turns into %25, so a link that is already encoded would be encoded
    // twice.
    const std::pair<std::string_view, std::string_view> rows[] = {
        {"7/icon_1.png", "7/icon_1.png"},
        {"7/a b~c-d.e.png", "7/a%20b~c-d.e.png"},
        {"7//x?#%.mp4", "7//x%3F%23%25.mp4"},
        {"7/\xC3\xA9t\xC3\xA9.jpg", "7/%C3%A9t%C3%A9.jpg"},
        {"", ""},
        {"/", "/"},
    };
    for (const auto& [link, encoded] : rows) EXPECT_EQ(EncodePath(link), encoded) << link;
}

TEST(CrossPromoRules, ABodyMustBeOfItsKindAndWithinItsCap) {
    // The lengths are spelled out because the mp4 sample starts with zero bytes, which would end a
    // C string at once. Its literal is split after \x18 because the f of ftyp is a hex digit and
    // would be read as part of the escape.
    const std::string png("\x89PNG\r\n\x1a\n rest", 13), jpg("\xFF\xD8\xFF\xE0 rest", 8);
    const std::string mp4("\0\0\0\x18" "ftypisom", 12), webm("\x1A\x45\xDF\xA3 rest", 9);
    EXPECT_EQ(CheckFileBody("1/a.png", png), "");
    EXPECT_EQ(CheckFileBody("1/a.jpg", jpg), "");
    EXPECT_EQ(CheckFileBody("1/a.mp4", mp4), "");
    EXPECT_EQ(CheckFileBody("1/a.webm", webm), "");
    EXPECT_NE(CheckFileBody("1/a.png", "<html><body>Not here</body></html>"), "");
    EXPECT_NE(CheckFileBody("1/a.png", jpg), "");
    EXPECT_NE(CheckFileBody("1/a.mp4", png), "");
    EXPECT_NE(CheckFileBody("1/a.png", ""), "");
    // The signature is good, so only the size can fail this: 13 bytes plus MaxImageBytes.
    EXPECT_NE(CheckFileBody("1/a.png", png + std::string(MaxImageBytes, 'x')), "");
    EXPECT_EQ(CheckFileBody("1/a.mp4", mp4 + std::string(MaxImageBytes, 'x')), ""); // videos may be larger
}

TEST(CrossPromoRules, OnlyWholeProjectNumbersNameCacheFolders) {
    // 2147483647 is the largest signed 32-bit value, and the next number up is in the refused
    // list. Leading zeros are refused too, so project 7 cannot also own a folder 007.
    for (const char* yes : {"1", "12", "1022", "2147483647"}) EXPECT_TRUE(IsProjectFolderName(yes)) << yes;
    for (const char* no : {"", "0", "007", "-12", "12a", "2147483648", "99999999999", "Halcyra", "12 "})
        EXPECT_FALSE(IsProjectFolderName(no)) << no;
}

// Scheme and host must both fit the platform's store. The refused rows include the ways a foreign
// host can carry a store's name: as the start of a longer host, in the query, or before an @,
// where it is only user information.
TEST(CrossPromoRules, ATapOpensOnlyThePlatformsStore) {
    struct Case {
        const char* Url;
        Platforms Platform;
        bool Ok;
    } cases[] = {
        {"https://play.google.com/store/apps/details?id=com.emberlynx.pillowbrawl", Platforms::Google, true},
        {"market://details?id=com.emberlynx.pillowbrawl", Platforms::Google, true},
        {"https://apps.apple.com/us/app/id6450102300", Platforms::Apple, true},
        {"itms-apps://itunes.apple.com/app/id6450102300", Platforms::Apple, true},
        {"https://www.amazon.com/gp/mas/dl/android?p=com.emberlynx.pillowbrawl", Platforms::Amazon, true},
        {"https://apps.apple.com/us/app/id6450102300", Platforms::Google, false}, // another platform's store
        {"http://play.google.com/store/apps/details?id=x", Platforms::Google, false},
        {"https://play.google.com.evil.example/store", Platforms::Google, false},
        {"https://evil.example/?play.google.com", Platforms::Google, false},
        {"https://play.google.com@evil.example/", Platforms::Google, false},
        {"https://play.google.com:8443/store", Platforms::Google, false},
        {"javascript:alert(1)", Platforms::Google, false},
        {"file:///etc/passwd", Platforms::Google, false},
        {"https://play.google.com/store x", Platforms::Google, false},
        {"market://", Platforms::Google, false},
        {"", Platforms::Google, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsStoreLink(c.Url, c.Platform), c.Ok) << c.Url;
}

TEST(CrossPromoRules, AnImageOverTheSizeLimitIsRefusedFromItsHeader) {
    // A PNG that claims 30000 x 30000 pixels in its header and has nothing behind it.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Appends a number most significant byte first, the order PNG uses: 30000 is 0x7530 and
    // becomes 00 00 75 30.
    auto be32 = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<char>((v >> s) & 0xFF));
    };
    be32(30000);
    be32(30000);
    // The rest of the IHDR fields: 8 bits per channel, colour type 6 (RGBA), then compression,
    // filter and interlace at zero.
    png += std::string("\x08\x06\0\0\0", 5);
    // Reading the header succeeds even at this size. The limit is applied by DecodeImage, whose
    // pixels would take 30000 x 30000 x 4 bytes, or 3.6 billion.
    const auto header = engine::ReadImageHeader(png);
    ASSERT_TRUE(header) << header.Error;
    EXPECT_EQ(header.Width, 30000);
    const auto decoded = engine::DecodeImage(png, MaxImageSide, MaxImageSide);
    EXPECT_FALSE(decoded);
    // The message must name the size, or the test would also pass on a decode that failed merely
    // because no pixel data follows.
    EXPECT_NE(decoded.Error.find("30000 x 30000"), std::string::npos) << decoded.Error;
    // The studio's own pictures pass, PNG and JPEG, at the size their headers give.
    for (const char* file : {"1022/pillowbrawl_icon_v1.png", "1022/pillowbrawl_interstitial_v1.jpg"}) {
        const std::string bytes = testsupport::ReadFile(std::string(SLAPDUEL_SOURCE_DIR "/resources/demo/files/") + file);
        const auto h = engine::ReadImageHeader(bytes);
        const auto image = engine::DecodeImage(bytes, MaxImageSide, MaxImageSide);
        ASSERT_TRUE(image) << file << ": " << image.Error;
        EXPECT_EQ(image.Width, h.Width) << file;
        EXPECT_EQ(image.Height, h.Height) << file;
        EXPECT_EQ(image.Rgba.size(), static_cast<std::size_t>(image.Width) * image.Height * 4) << file;
    }
    // A picture cut short after its header does not decode.
    const std::string jpg = testsupport::ReadFile(SLAPDUEL_SOURCE_DIR "/resources/demo/files/1022/pillowbrawl_interstitial_v1.jpg");
    EXPECT_FALSE(engine::DecodeImage(jpg.substr(0, 400), MaxImageSide, MaxImageSide));
}
