#pragma once
// The key-value preference store: ints, floats and strings in one JSON file in the data
// directory, written atomically after every change.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Preferences {
public:
    static constexpr std::size_t MaxFileBytes = 1 << 20;

    // Loads from `path`; a missing or unreadable file starts empty (unreadable: one log line).
    // A file that is there but cannot be read (no permission, not a regular file, larger
    // than MaxFileBytes) is left as it is: this run keeps its changes in memory only.
    void Open(std::string path);
    static Preferences& Get();

    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0.f) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    bool HasKey(std::string_view key) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    const std::string& FilePath() const { return Path; }

private:
    void Save();
    std::string Path;
    bool WritesOff = false;
    nlohmann::json Values = nlohmann::json::object();
};

} // namespace engine
