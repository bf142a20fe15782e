/*
 * Turns a secret into printable sealed text and back with AES-256-GCM, under a 32-byte key.
 * ForDatabase finds or makes that key (environment first, then a throwaway key for a database
 * without a file, then the key file) and returns a box holding it. Seal packs nonce, ciphertext
 * and tag into one buffer and writes it as prefixed hex; Open takes the same layout apart, so the
 * two must change together. Sealed text opens only under the key that made it, so a lost key means
 * lost secrets.
 */
#include "server/crypto/SecretBox.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace sdserver {
namespace {

constexpr std::string_view kPrefix = "gcm1:";
// Sizes in bytes; Seal and Open both cut the buffer by them, so a change makes stored text
// unreadable. A 5-byte secret gives 12 + 5 + 16 = 33 bytes, 66 hex digits and, with the prefix, 71
// characters.
constexpr int kNonce = 12, kTag = 16, kKey = 32;

std::string Hex(const unsigned char* data, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 15];
    }
    return out;
}

std::optional<std::string> Unhex(std::string_view hex) {
    if (hex.size() % 2) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<char>(hi * 16 + lo);
    }
    return out;
}

std::optional<std::string> KeyFromHex(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
    // OpenSSL takes the key as a bare pointer and reads 32 bytes from it, so the length must be
    // settled here.
    if (text.size() != 2 * kKey) return std::nullopt;
    return Unhex(text);
}

std::string RandomBytes(int n) {
    std::string out(static_cast<std::size_t>(n), '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), n) != 1) std::abort(); // no randomness: never seal
    return out;
}

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

} // namespace

std::optional<SecretBox> SecretBox::ForDatabase(const std::string& databasePath, std::string& error) {
    // A variable that is set but empty counts as unset. A malformed one is an error and does not
    // fall back to the file, which could hold a different key.
    if (const char* env = std::getenv("SLAPDUEL_SERVER_SECRETS_KEY"); env && *env) {
        auto key = KeyFromHex(env);
        if (!key) {
            error = "SLAPDUEL_SERVER_SECRETS_KEY must be 64 hex digits";
            return std::nullopt;
        }
        return SecretBox(*key);
    }
    if (databasePath.empty() || databasePath == ":memory:") return SecretBox(RandomBytes(kKey));
    const std::string file = databasePath + ".key";
    // Made once, readable by the server's user only; never replaced.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // O_EXCL lets a single opener create the file and write the key; when the file exists, the
    // EEXIST branch further down reads it instead.
    if (fd >= 0) {
        const std::string key = RandomBytes(kKey);
        const std::string text = Hex(reinterpret_cast<const unsigned char*>(key.data()), key.size()) + "\n";
        const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
        ::close(fd);
        // A partly written file is removed, or the next start would find it and refuse it as
        // malformed.
        if (!ok) {
            ::unlink(file.c_str());
            error = "cannot write the secrets key " + file + ": " + std::strerror(errno);
            return std::nullopt;
        }
        return SecretBox(key);
    }
    if (errno != EEXIST) {
        error = "cannot make the secrets key " + file + ": " + std::strerror(errno);
        return std::nullopt;
    }
    fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read the secrets key " + file + ": " + std::strerror(errno);
        return std::nullopt;
    }
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    auto key = n > 0 ? KeyFromHex(std::string_view(buffer, static_cast<std::size_t>(n))) : std::nullopt;
    if (!key) {
        error = "the secrets key " + file + " is not 64 hex digits";
        return std::nullopt;
    }
    return SecretBox(*key);
}

bool SecretBox::IsSealed(std::string_view text) { return text.substr(0, kPrefix.size()) == kPrefix; }

std::string SecretBox::Seal(std::string_view secret) const {
    // GCM loses its protection when a nonce repeats under one key, so each call draws a new one;
    // sealing the same secret twice gives different text.
    const std::string nonce = RandomBytes(kNonce);
    std::string out(nonce.size() + secret.size() + kTag, '\0');
    std::memcpy(out.data(), nonce.data(), nonce.size());
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> c(EVP_CIPHER_CTX_new());
    auto* u = reinterpret_cast<unsigned char*>(out.data());
    int len = 0, total = 0;
    if (!c || EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key_.data()),
                                 reinterpret_cast<const unsigned char*>(nonce.data())) != 1 ||
        EVP_EncryptUpdate(c.get(), u + kNonce, &len, reinterpret_cast<const unsigned char*>(secret.data()),
                          static_cast<int>(secret.size())) != 1)
        std::abort();
    total = len;
    // GCM adds no padding, so this call writes no further bytes, but it completes the tag, which
    // can be fetched only afterwards.
    if (EVP_EncryptFinal_ex(c.get(), u + kNonce + total, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kTag, u + kNonce + secret.size()) != 1)
        std::abort();
    return std::string(kPrefix) + Hex(u, out.size());
}

std::optional<std::string> SecretBox::Open(std::string_view sealed) const {
    if (!IsSealed(sealed)) return std::nullopt;
    auto raw = Unhex(sealed.substr(kPrefix.size()));
    // Nonce and tag alone take 28 bytes; exactly 28 is a sealed empty secret and opens to an empty
    // string.
    if (!raw || raw->size() < static_cast<std::size_t>(kNonce + kTag)) return std::nullopt;
    const std::size_t n = raw->size() - kNonce - kTag;
    auto* u = reinterpret_cast<unsigned char*>(raw->data());
    std::string out(n, '\0');
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> c(EVP_CIPHER_CTX_new());
    int len = 0;
    // Update writes plaintext before anything is verified. The tag must be set before the final
    // call, which checks it, and the text is returned only when that check passes.
    if (!c ||
        EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key_.data()), u) != 1 ||
        EVP_DecryptUpdate(c.get(), reinterpret_cast<unsigned char*>(out.data()), &len, u + kNonce, static_cast<int>(n)) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kTag, u + kNonce + n) != 1 ||
        EVP_DecryptFinal_ex(c.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &len) != 1)
        return std::nullopt;
    return out;
}

} // namespace sdserver
