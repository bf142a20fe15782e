/*
 * Keeps the progress record in one JSON file that carries a SHA-256 digest of its own content.
 * LoadProgress sorts the file into missing, unreadable, intact or rejected and replaces
 * SaveData::Instance as needed; SaveProgress writes it back. A file that could not be read, or not
 * be moved aside, is remembered in LeftAlonePath, and saving and deleting then refuse to touch it
 * until the next load.
 */
#include "game/core/LMC_SaveSystem.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/crypto/Sha256.h"
#include "engine/json/JsonRecord.h"
#include "engine/storage/FileSystem.h"
#include "game/config/SharedUtils.h"
#include "game/core/SaveData.h"

#include <utility>

namespace Halcyra::Loomcraft {
namespace {
constexpr std::string_view kResetWarning = "Save file modification detected, Resetting your progress !";

// The save file this run found but could not read: neither written over nor deleted until
// it is looked at again (the next LoadProgress).
std::string LeftAlonePath;
// Lets the refusal to save be logged once for each file left alone; FailedSaveCount still counts
// every refused save.
bool ToldLeftAlone = false;
int FailedSaveCount = 0;

bool IsLeftAlone(const std::string& path) { return !LeftAlonePath.empty() && LeftAlonePath == path; }

void LeaveAlone(const std::string& path) {
    LeftAlonePath = path;
    ToldLeftAlone = false;
}
} // namespace

std::string LMC_SaveSystem::GetSavePath() {
    return engine::FileSystem::Join(engine::Application::PersistentDataPath(), "SavedGame.json");
}

std::string LMC_SaveSystem::SaveObjectJSON(const SaveData& record) {
    return engine::json::ToJson(SaveData::SaveObjectCreator(record), true);
}

std::string LMC_SaveSystem::SaveObjectJSON() { return SaveObjectJSON(SaveData::Record()); }

std::string LMC_SaveSystem::HashGenerator(std::string_view saveContent) {
    return engine::Sha256Hex(saveContent);
}

std::string LMC_SaveSystem::Digest(const SaveData& record) { return HashGenerator(SaveObjectJSON(record)); }

// The digest covers the parsed record written out again, not the file's bytes, so a change in
// spacing alone does not matter, while a change to what SaveObjectCreator writes makes older saves
// fail. That text must not depend on hashOfSaveData, or a stored digest would not match.
bool LMC_SaveSystem::IsIntact(const SaveData& record) { return Digest(record) == record.hashOfSaveData; }

SaveFileRead LMC_SaveSystem::ReadRecord(const std::string& path, const SaveData& start) {
    SaveFileRead read;
    read.Record = std::make_unique<SaveData>(start);
    auto file = engine::FileSystem::ReadRegularFile(path, MaxFileBytes);
    if (file.Is(engine::ReadFailure::Missing)) return read;
    if (!file) {
        read.Result = SaveFileRead::Outcome::Unreadable;
        read.Problem = file.Error();
        return read;
    }
    if (auto parsed = engine::json::FromJsonOverwrite(*file, *read.Record); !parsed)
        read.Problem = parsed.Error();
    else
        read.Problem = read.Record->OutOfRange();
    // A digest mismatch leaves Problem empty, so the caller has no detail to log for it.
    if (read.Problem.empty() && IsIntact(*read.Record)) {
        read.Result = SaveFileRead::Outcome::Intact;
        return read;
    }
    read.Result = SaveFileRead::Outcome::Rejected;
    // Drops whatever the parse had already filled in.
    read.Record = std::make_unique<SaveData>();
    return read;
}

engine::Status LMC_SaveSystem::WriteRecord(SaveData& record, const std::string& path) {
    // The digest goes into the caller's record before that is written out, so the file holds both.
    record.hashOfSaveData = Digest(record);
    return engine::FileSystem::WriteAtomic(path, engine::json::ToJson(record, true));
}

int LMC_SaveSystem::FailedSaves() { return FailedSaveCount; }

bool LMC_SaveSystem::SaveProgress() {
    if (!SaveData::Instance) {
        // Counted like a refused or failed write, so FailedSaves covers every way SaveProgress can
        // return false.
        ++FailedSaveCount;
        engine::Log::Error("SaveProgress: there is no progress record to save");
        return false;
    }
    const std::string path = GetSavePath();
    if (IsLeftAlone(path)) {
        ++FailedSaveCount;
        if (!std::exchange(ToldLeftAlone, true))
            engine::Log::Error("Game save file not written: " + path +
                               " could not be read at start, so this run leaves it as it is and keeps its "
                               "progress in memory only");
        return false;
    }
    if (auto written = WriteRecord(*SaveData::Instance, path); !written) {
        ++FailedSaveCount;
        const bool previous = engine::FileSystem::Exists(path);
        engine::Log::Error("Game save file could not be written (" + written.Error() + "); " +
                           (previous ? "the previous file is kept" : "there is no save file yet") +
                           " and this run's progress stays in memory");
        return false;
    }
    return true;
}

void LMC_SaveSystem::LoadProgress() {
    if (!SaveData::Instance) SaveData::Instance = std::make_unique<SaveData>();
    const std::string path = GetSavePath();
    // Lifts the ban first; otherwise the SaveProgress calls below would be refused even if the
    // file is gone or replaced by now.
    if (IsLeftAlone(path)) LeftAlonePath.clear(); // looked at afresh

    auto read = ReadRecord(path, *SaveData::Instance);
    switch (read.Result) {
    // No file yet: the record in memory is written at once, and the message is shown only if that
    // worked.
    case SaveFileRead::Outcome::Missing:
        if (SaveProgress()) Shared::SharedUtils::ShowMessage_LMC("Game save file successfully created at: " + path);
        return;
    case SaveFileRead::Outcome::Unreadable:
        // Nothing was judged: the file may be a good save that cannot be opened just now.
        LeaveAlone(path);
        engine::Log::Error("Game save file cannot be read (" + read.Problem +
                           "); it is left as it is, and this run starts from a fresh record that is not saved");
        return;
    case SaveFileRead::Outcome::Intact:
        SaveData::Instance = std::move(read.Record);
        Shared::SharedUtils::ShowMessage_LMC("Game save file successfully loaded from: " + path);
        return;
    case SaveFileRead::Outcome::Rejected: break;
    }

    if (!read.Problem.empty()) engine::Log::Warning("Game save file " + path + " cannot be used: " + read.Problem);
    SaveData::Instance = std::make_unique<SaveData>();
    engine::Log::Warning(kResetWarning);
    // The rejected file stays beside the new one (the latest rejection only) for a person to
    // look at, or to bring back.
    const std::string rejected = path + ".rejected";
    // Moved away before anything new is written. If the move fails, the file is left alone, which
    // also keeps later saves of this run from overwriting it.
    if (auto kept = engine::FileSystem::Rename(path, rejected); !kept) {
        LeaveAlone(path);
        engine::Log::Error("Game save file could not be set aside (" + kept.Error() +
                           "); it is left as it is, and this run's fresh record is not saved");
        return;
    }
    if (SaveProgress())
        Shared::SharedUtils::ShowMessage_LMC("Game save file replaced by a fresh one at: " + path +
                                             "; the rejected file is kept at: " + rejected);
}

void LMC_SaveSystem::DeleteProgress() {
    const std::string path = GetSavePath();
    // The same ban as for saving. Otherwise only the file goes; the record in memory stays, and a
    // later SaveProgress writes it out again.
    if (IsLeftAlone(path)) {
        engine::Log::Error("Game save file not deleted: " + path +
                           " could not be read at start, so this run leaves it as it is");
        return;
    }
    if (auto removed = engine::FileSystem::Remove(path); !removed) engine::Log::Error(removed.Error());
}

} // namespace Halcyra::Loomcraft
