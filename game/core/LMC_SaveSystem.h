#pragma once
// The save file: the whole of SaveData::Instance as pretty JSON in
// "<persistent data directory>/SavedGame.json", guarded by a SHA-256 digest over the
// protected values (SaveData::SaveObjectCreator). A file whose digest does not match is
// treated as tampered with: progress is reset and the player starts over.
//
// The file is replaced atomically (temporary file, fsync, rename), so a crash mid-save
// leaves the old or the new file. A file that cannot be read, is not JSON or holds members
// of the wrong type is treated like a tampered one. A failed write logs an error, leaves
// the old file as it was, and the run goes on with the record in memory.
#include <string>
#include <string_view>

namespace Halcyra::Loomcraft {

class LMC_SaveSystem {
public:
    static std::string GetSavePath();
    // Pretty JSON of SaveData::SaveObjectCreator(): the text the digest is taken over.
    static std::string SaveObjectJSON();
    // SHA-256 of the UTF-8 bytes, 64 lower-case hexadecimal digits.
    static std::string HashGenerator(std::string_view saveContent);
    // Sets the digest and rewrites the whole file. False when the file could not be written
    // (already logged; the record in memory is kept).
    static bool SaveProgress();
    // Reads the file into SaveData::Instance and verifies it (reset on mismatch), or creates
    // the file when there is none. Needs SaveData::Instance.
    static void LoadProgress();
    // Deletes the file if there is one.
    static void DeleteProgress();
};

} // namespace Halcyra::Loomcraft
