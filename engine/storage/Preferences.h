#pragma once
// The key-value preference store: ints, floats and strings in one JSON file in the data
// directory. Changes are gathered and written together by Flush, which the engine calls at
// the end of every frame, when the game is paused and when it ends (and the store flushes
// when it closes or opens another file): the run of changes the game makes in one frame, such
// as the consent answer and analytics start, costs one write, not one each. Every write
// replaces the file atomically and durably, so a crash leaves the last flushed file or the
// one before it whole, never a torn one.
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

    Preferences() = default;
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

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

    // Writes the changes made since the last write, if any.
    void Flush();
    bool HasUnwrittenChanges() const { return Dirty; }
    // How many times this store has written its file.
    int FileWrites() const { return Writes; }

private:
    void Save();
    void Changed() { Dirty = true; }
    std::string Path;
    bool WritesOff = false;
    bool Dirty = false;
    int Writes = 0;
    nlohmann::json Values = nlohmann::json::object();
};

} // namespace engine
