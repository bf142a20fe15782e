#pragma once
// The save file: the whole of a progress record as pretty JSON in
// "<persistent data directory>/SavedGame.json", guarded by a SHA-256 digest over the
// protected values (SaveData::SaveObjectCreator). A file whose digest does not match is
// treated as tampered with: progress is reset and the player starts over.
//
// The file is replaced atomically (temporary file, fsync, rename), so a crash mid-save
// leaves the old or the new file.
//
// A file that was read and judged unusable (not JSON, members of the wrong type, values out
// of what play can reach, a digest that does not match) is moved aside to
// "SavedGame.json.rejected" (the latest one) before the fresh record is written. A file that
// is there but cannot be read (no permission, I/O error, too many open files, not a regular
// file, larger than MaxFileBytes) is never judged: it is left exactly as it is, the run goes
// on from a fresh record in memory, and no save of this run writes over or deletes it.
//
// A failed write logs an error, leaves the old file as it was, and the run goes on with the
// record in memory.
//
// Reading, writing and the digest are functions of a record value (ReadRecord, WriteRecord,
// Digest); SaveProgress, LoadProgress and DeleteProgress are the front on SaveData::Instance.
#include "engine/storage/FileSystem.h"
#include "game/core/SaveData.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace Halcyra::Loomcraft {

// What reading a save file found. Reading judges a record; it never writes or moves a file.
struct SaveFileRead {
    enum class Outcome {
        Missing,    // no file: a fresh start
        Unreadable, // there but cannot be read just now (never judged)
        Rejected,   // read and judged unusable (not JSON, wrong types, out of range, digest mismatch)
        Intact,     // read and verified
    };
    Outcome Result = Outcome::Missing;
    std::unique_ptr<SaveData> Record; // the verified record when Intact, else a fresh one
    std::string Problem;              // why, when Unreadable or Rejected
};

class LMC_SaveSystem {
public:
    // A save is a few hundred bytes plus a short entry per character.
    static constexpr std::size_t MaxFileBytes = 4 << 20;

    static std::string GetSavePath();
    // Pretty JSON of SaveData::SaveObjectCreator(record): the text the digest is taken over.
    static std::string SaveObjectJSON(const SaveData& record);
    static std::string SaveObjectJSON(); // of SaveData::Instance
    // SHA-256 of the UTF-8 bytes, 64 lower-case hexadecimal digits.
    static std::string HashGenerator(std::string_view saveContent);
    // The digest `record` should carry, and whether it carries it.
    static std::string Digest(const SaveData& record);
    static bool IsIntact(const SaveData& record);

    // The functions of a record value under the front below: read and judge the file at
    // `path`, or set the record's digest and replace the file at `path` with it.
    // Reading overwrites the members the file names on a copy of `start`.
    static SaveFileRead ReadRecord(const std::string& path, const SaveData& start = {});
    static engine::Status WriteRecord(SaveData& record, const std::string& path);

    // Sets the digest and rewrites the whole file. False when the file was not written
    // (already logged; the record in memory is kept).
    static bool SaveProgress();
    // Reads the file over SaveData::Instance and verifies it (reset on mismatch), or creates
    // the file when there is none.
    static void LoadProgress();
    // Deletes the file if there is one (not one this run could not read).
    static void DeleteProgress();
    // Saves of this process that did not reach the file.
    static int FailedSaves();
};

} // namespace Halcyra::Loomcraft
