#include "game/core/LMC_SaveSystem.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/crypto/Sha256.h"
#include "engine/json/JsonRecord.h"
#include "engine/storage/FileSystem.h"
#include "game/config/SharedUtils.h"
#include "game/core/SaveData.h"

namespace Halcyra::Loomcraft {
namespace {
constexpr std::string_view kResetWarning = "Save file modification detected, Resetting your progress !";
}

std::string LMC_SaveSystem::GetSavePath() {
    return engine::FileSystem::Join(engine::Application::PersistentDataPath(), "SavedGame.json");
}

std::string LMC_SaveSystem::SaveObjectJSON() {
    return engine::json::ToJson(SaveData::SaveObjectCreator(), true);
}

std::string LMC_SaveSystem::HashGenerator(std::string_view saveContent) {
    return engine::Sha256Hex(saveContent);
}

bool LMC_SaveSystem::SaveProgress() {
    if (!SaveData::Instance) {
        engine::Log::Error("SaveProgress: there is no progress record to save");
        return false;
    }
    SaveData::Instance->hashOfSaveData = HashGenerator(SaveObjectJSON());
    const std::string path = GetSavePath();
    if (auto written = engine::FileSystem::WriteAtomic(path, engine::json::ToJson(*SaveData::Instance, true));
        !written) {
        engine::Log::Error("Game save file could not be written (" + written.Error +
                           "); the previous file is kept and this run's progress stays in memory");
        return false;
    }
    return true;
}

void LMC_SaveSystem::LoadProgress() {
    if (!SaveData::Instance) SaveData::Instance = std::make_unique<SaveData>();
    const std::string path = GetSavePath();
    if (!engine::FileSystem::Exists(path)) {
        SaveProgress();
        Shared::SharedUtils::ShowMessage_LMC("Game save file successfully created at: " + path);
        return;
    }

    std::string problem;
    bool intact = false;
    if (auto text = engine::FileSystem::ReadAll(path, &problem)) {
        if (auto read = engine::json::FromJsonOverwrite(*text, *SaveData::Instance); !read)
            problem = read.Error;
        else
            intact = HashGenerator(SaveObjectJSON()) == SaveData::Instance->hashOfSaveData;
    }
    if (!intact) {
        if (!problem.empty()) engine::Log::Warning("Game save file " + path + " cannot be used: " + problem);
        SaveData::Instance = std::make_unique<SaveData>();
        DeleteProgress();
        SaveProgress();
        engine::Log::Warning(kResetWarning);
    }
    Shared::SharedUtils::ShowMessage_LMC("Game save file successfully loaded from: " + path);
}

void LMC_SaveSystem::DeleteProgress() {
    if (auto removed = engine::FileSystem::Remove(GetSavePath()); !removed) engine::Log::Error(removed.Error);
}

} // namespace Halcyra::Loomcraft
