#pragma once
// SHA-256 through OpenSSL (libcrypto).
#include <string>
#include <string_view>

namespace engine {

// 64 lower-case hexadecimal digits of the digest of the bytes of `text`.
std::string Sha256Hex(std::string_view text);

} // namespace engine
