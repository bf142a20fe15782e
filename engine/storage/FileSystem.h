#pragma once
// File operations for the persistent data directory. Writes are atomic: the bytes go to
// a temporary file in the same directory, which is flushed, synced and renamed over the
// target, so a crash leaves the old or the new file, never a partial one.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct FileResult {
    bool Ok = true;
    std::string Error;
    explicit operator bool() const { return Ok; }
};

class FileSystem {
public:
    [[nodiscard]] static FileResult WriteAtomic(const std::string& path, std::string_view bytes);
    // The whole file, or nullopt with the reason in `error`.
    [[nodiscard]] static std::optional<std::string> ReadAll(const std::string& path, std::string* error = nullptr);
    static bool Exists(const std::string& path);
    [[nodiscard]] static FileResult Remove(const std::string& path); // ok when it does not exist
    [[nodiscard]] static FileResult CreateDirectories(const std::string& path);
    static std::string Join(std::string_view a, std::string_view b);
    static std::string Parent(std::string_view path);
};

} // namespace engine
