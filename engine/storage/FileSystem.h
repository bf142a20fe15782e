#pragma once
// File operations for the persistent data directory.
//
// Writes are atomic: the bytes go to a temporary file of a name of its own in the same
// directory ("<file>.tmp-<random>", created exclusively and never through a link), which is
// flushed, synced and renamed over the target, and the directory is synced after: a crash
// leaves the old or the new file, never a partial one, and two games on one folder never
// share a temporary. A writer holds a lock on its temporary while it writes; a temporary
// nobody holds is a leftover of a killed writer and the next write of that file removes it.
//
// A scratch folder (SetScratchFolder) holds a copy of data that the program throws away when
// it is done with it, never the player's own files: the balance tool's players each play
// from a copy of the save in one. Writes under it still go to a temporary renamed over the
// file, with the same bytes, but skip the syncs, the lock and the sweep for leftovers, since
// nothing there has to outlive a crash and no other writer shares the folder.
//
// Reads of the game's own files (save, preferences, reminders) go through ReadRegularFile,
// which takes regular files only, up to a size cap per file kind, and never blocks on a FIFO
// or reads a device.
#include "engine/core/Result.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Why a read of one of the game's files failed.
enum class ReadFailure {
    Missing,   // there is no file by that name (or only a link to nothing)
    Unreadable // something is there but could not be read, or is not a file of ours (Error says what)
};

class FileSystem {
public:
    // Replaces the file with `bytes`; on failure the old file (if any) is left whole.
    static Status WriteAtomic(const std::string& path, std::string_view bytes);
    // The whole of a regular file of at most `maxBytes`. Links are followed; a directory, FIFO,
    // device or socket, a larger file or a failed open or read is Unreadable, with the reason.
    static Result<std::string, ReadFailure> ReadRegularFile(const std::string& path, std::size_t maxBytes);
    // The whole file, whatever it is.
    static Result<std::string> ReadAll(const std::string& path);
    // Renames `from` to `to` (replacing `to`) and syncs the directory.
    static Status Rename(const std::string& from, const std::string& to);
    static bool Exists(const std::string& path);
    static Status Remove(const std::string& path); // ok when it does not exist
    static Status CreateDirectories(const std::string& path);
    static std::string Join(std::string_view a, std::string_view b);
    static std::string Parent(std::string_view path);
    // The name WriteAtomic's temporaries of `path` start with.
    static std::string TemporaryPrefix(const std::string& path) { return path + ".tmp-"; }
    // Makes `folder` this process's scratch folder, for paths that start with it as written
    // here; an empty one ends it.
    static void SetScratchFolder(const std::string& folder);
    // True for a path inside the scratch folder (not the folder itself).
    static bool IsScratch(std::string_view path);
};

} // namespace engine
