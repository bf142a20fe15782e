#pragma once
// HMAC-SHA256 through OpenSSL: how the desktop kits sign what they send to the studio's
// server, so it can tell a request from the game apart from a forged one.
#include <string>
#include <string_view>

namespace engine {

// 64 lower-case hexadecimal digits of the HMAC-SHA256 of `text` under `key`; "" when
// OpenSSL fails.
std::string HmacSha256Hex(std::string_view key, std::string_view text);

} // namespace engine
