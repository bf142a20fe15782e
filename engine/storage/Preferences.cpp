/*
 * Keeps preferences as one JSON object in memory, which Open fills from the file. Setters and
 * deletes alter that object and mark it dirty. Flush, which also runs when another file is opened
 * and on destruction, then has Save write the whole object out in one go. Getters return the
 * caller's fallback when a key is absent or holds another type.
 */
#include "engine/storage/Preferences.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/storage/FileSystem.h"

#include <utility>

namespace engine {

Preferences& Preferences::Get() { return Context::Current().Prefs; }

Preferences::~Preferences() { Flush(); }

void Preferences::Open(std::string path) {
    Flush(); // the changes made under the old file belong to it
    Path = std::move(path);
    // Reset before the read, so every early return below leaves an empty store rather than the
    // previous file's values.
    Values = nlohmann::json::object();
    WritesOff = false;
    auto read = FileSystem::ReadRegularFile(Path, MaxFileBytes);
    if (read.Is(ReadFailure::Missing)) return;
    if (!read) {
        // Perhaps a good file that cannot be opened just now: leave it for a later run.
        WritesOff = true;
        Log::Error("Preferences: " + read.Error() +
                   "; starting with no preferences, and this run's changes are not written over it");
        return;
    }
    auto parsed = nlohmann::json::parse(*read, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        // WritesOff stays false here, so the next flushed change replaces the malformed file.
        Log::Error("Preferences: " + Path + " is not a JSON object; starting with no preferences");
        return;
    }
    Values = std::move(parsed);
}

static int GetNumber(const nlohmann::json& values, std::string_view key, int fallback) {
    auto it = values.find(std::string(key));
    // A stored 2.5 is not an integer and gives the fallback, whereas GetFloat reads a stored 2 as
    // 2.0.
    return it != values.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

int Preferences::GetInt(std::string_view key, int fallback) const { return GetNumber(Values, key, fallback); }

float Preferences::GetFloat(std::string_view key, float fallback) const {
    auto it = Values.find(std::string(key));
    return it != Values.end() && it->is_number() ? it->get<float>() : fallback;
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) const {
    auto it = Values.find(std::string(key));
    return it != Values.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

bool Preferences::HasKey(std::string_view key) const { return Values.contains(std::string(key)); }

void Preferences::SetInt(std::string_view key, int value) {
    Values[std::string(key)] = value;
    Changed();
}
void Preferences::SetFloat(std::string_view key, float value) {
    Values[std::string(key)] = value;
    Changed();
}
void Preferences::SetString(std::string_view key, std::string_view value) {
    Values[std::string(key)] = std::string(value);
    Changed();
}
void Preferences::DeleteKey(std::string_view key) {
    Values.erase(std::string(key));
    Changed();
}
void Preferences::DeleteAll() {
    Values = nlohmann::json::object();
    Changed();
}

void Preferences::Flush() {
    // Dirty is cleared before the write, so a failed save is not tried again until another change
    // sets it.
    if (std::exchange(Dirty, false)) Save();
}

void Preferences::Save() {
    if (Path.empty() || WritesOff) return;
    // Counted before the outcome is known, so failed attempts are included.
    ++Writes;
    if (auto r = FileSystem::WriteAtomic(Path, Values.dump(4) + "\n"); !r)
        Log::Error("Preferences: " + r.Error() + "; the change is kept for this run only");
}

} // namespace engine
