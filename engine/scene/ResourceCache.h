#pragma once
// What the game parses out of its resource files (a character's art, a list of names), kept
// once per process and shared read-only: a scene built again reads no file and parses
// nothing. Each value is kept with the stamp of the file it came from; a file that has
// changed since (written again, replaced, edited) is read and parsed again, so a value
// never outlives the bytes it was parsed from. A read that fails is not kept.
//
// File times only move in clock ticks of a few milliseconds, so a file rewritten twice
// within one tick, at the same size, keeps its stamp. A value read within `settle` of its
// file's last change is therefore not trusted: the next call reads the file again, until a
// read comes late enough that no unseen change can hide behind the stamp.
//
// Safe to use from several threads; the values themselves are immutable.
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

// Where a file stands on disk: equal stamps mean a read gives the bytes read before.
struct FileStamp {
    unsigned long long Device = 0, Inode = 0;
    long long Size = 0, Modified = 0, Changed = 0; // bytes; nanoseconds since the epoch
    bool operator==(const FileStamp&) const = default;
    // None when the file cannot be looked at (missing, no permission).
    static std::optional<FileStamp> Of(const std::string& path);
    long long LastChange() const { return Modified > Changed ? Modified : Changed; }
    // The wall clock the file times are kept in, nanoseconds since the epoch.
    static long long Now();
};

template <typename T>
class ResourceCache {
public:
    explicit ResourceCache(std::chrono::nanoseconds settle = std::chrono::seconds(1)) : Settle(settle.count()) {}

    // The value for the file at `path`: the kept one while the file is unchanged, otherwise
    // `load()` (a shared_ptr<const T>, null on failure), kept when it succeeds. The file is
    // stamped before it is read, so a write racing the read only costs a second read later.
    template <typename Load>
    std::shared_ptr<const T> Get(const std::string& path, Load&& load) {
        return Get(path, {}, std::forward<Load>(load));
    }
    // The same for one of several values parsed from one file (`part` tells them apart).
    template <typename Load>
    std::shared_ptr<const T> Get(const std::string& path, std::string_view part, Load&& load) {
        const auto stamp = FileStamp::Of(path);
        std::string key = path;
        if (!part.empty()) key.append(1, '\0').append(part);
        if (stamp) {
            std::lock_guard lock(Mutex);
            if (auto it = Entries.find(key); it != Entries.end() && it->second.Stamp == *stamp && it->second.Settled)
                return it->second.Value;
        }
        const long long readAt = FileStamp::Now();
        std::shared_ptr<const T> value = load();
        std::lock_guard lock(Mutex);
        if (value && stamp) Entries[key] = {*stamp, readAt - stamp->LastChange() >= Settle, value};
        else Entries.erase(key);
        return value;
    }

    void Clear() {
        std::lock_guard lock(Mutex);
        Entries.clear();
    }

private:
    struct Entry {
        FileStamp Stamp;
        bool Settled = false; // read long enough after the file's last change to be trusted
        std::shared_ptr<const T> Value;
    };
    long long Settle;
    std::mutex Mutex;
    std::map<std::string, Entry, std::less<>> Entries;
};

} // namespace engine
