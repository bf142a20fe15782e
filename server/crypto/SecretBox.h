#pragma once
// Project secrets at rest. The server must read a project's analytics secret back to check a
// batch's HMAC, so it cannot keep only a digest; it keeps the secret sealed with AES-256-GCM
// under a key that lives outside the database: a copy or backup of the database file alone
// gives no secret away.
//
// The key is 64 hex digits, taken from the environment variable "SLAPDUEL_SERVER_SECRETS_KEY"
// when set (several server processes on one database share it that way), else from the key
// file beside the database ("<database>.key", made with mode 0600 on first open).
#include <optional>
#include <string>
#include <string_view>

namespace sdserver {

class SecretBox {
public:
    // The key for the database at `databasePath` (see above); an error text when the key
    // file or variable is unreadable or malformed. A database path of ":memory:" or "" gets a
    // fresh key of its own.
    static std::optional<SecretBox> ForDatabase(const std::string& databasePath, std::string& error);

    // "gcm1:" + hex of nonce, sealed text and tag.
    std::string Seal(std::string_view secret) const;
    // The secret, or nothing when `sealed` is not sealed under this key (tampered, another key).
    std::optional<std::string> Open(std::string_view sealed) const;
    // True for text written by Seal (a row from before secrets were sealed is not).
    static bool IsSealed(std::string_view text);

private:
    explicit SecretBox(std::string key) : key_(std::move(key)) {}
    std::string key_; // 32 raw bytes
};

} // namespace sdserver
