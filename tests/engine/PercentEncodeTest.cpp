// The game's form bodies and house-ad file names are percent-encoded without loading
// libcurl (a run that never talks to a server never opens the network module), so the
// encoding is held here to exactly what libcurl's own escape gives, byte for byte.
#include "engine/net/WebRequests.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

std::string CurlEscape(const std::string& text) {
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    std::string out = escaped ? escaped : "<curl failed>";
    curl_free(escaped);
    return out;
}

TEST(PercentEncode, EveryByteAndTypicalFieldsEncodeAsLibcurlEncodesThem) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(engine::WebRequests::PercentEncode(one), CurlEscape(one)) << "byte " << byte;
    }
    for (const std::string& text : std::initializer_list<std::string>{
             "", "com.halcyra.pillowbrawl", "Slap Duel & Friends", "a+b=c/d?e#f",
             "\xc3\xa9t\xc3\xa9 \xe2\x9c\x8b", std::string("nul\0byte", 8), "~-._"}) {
        EXPECT_EQ(engine::WebRequests::PercentEncode(text), CurlEscape(text)) << '"' << text << '"';
    }
}

} // namespace
