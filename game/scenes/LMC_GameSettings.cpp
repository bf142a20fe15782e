/*
 * Moves the two volumes between sliders, mixer and save data. Opening the panel copies the saved
 * values into the sliders, the slider handlers send values to the mixer only, and SaveData is
 * written only when SaveSettings runs. Either slider or the sound controller may be absent; the
 * step that needs it is then skipped.
 */
#include "game/scenes/LMC_GameSettings.h"

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/MethodRegistry.h"
#include "engine/ui/Slider.h"
#include "game/core/GameManager.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"
#include "game/scenes/LMC_SFXController.h"

namespace Halcyra::Loomcraft {
namespace {
const bool Registered = engine::RegisterMethods<LMC_GameSettings>({
    {"LoadStoredValues", &LMC_GameSettings::LoadStoredValues},
    {"SetMusicVolume", &LMC_GameSettings::SetMusicVolume},
    {"SetSFXVolume", &LMC_GameSettings::SetSFXVolume},
    {"SaveSettings", &LMC_GameSettings::SaveSettings},
    {"DiscardSettings", &LMC_GameSettings::DiscardSettings},
});

// Yields null when the game manager reports no controller, so callers need a single null check.
LMC_SFXController* SoundController() {
    return GameManager::Instance().IsSFXControllerAvailable() ? LMC_SFXController::Instance() : nullptr;
}
} // namespace

void LMC_GameSettings::OnEnable() {
    // Runs at each activation, so unsaved slider positions from an earlier opening are replaced.
    LoadStoredValues();
}

void LMC_GameSettings::LoadStoredValues() {
    if (!SaveData::Instance) {
        engine::Log::Error("Loomcraft: the settings panel opened before the save data is loaded");
        return;
    }
    if (auto* music = MusicSlider.Get()) music->SetValue(SaveData::Instance->MusicVolume);
    if (auto* sfx = SFXSlider.Get()) sfx->SetValue(SaveData::Instance->SFXVolume);
}

void LMC_GameSettings::SetMusicVolume() {
    auto* music = MusicSlider.Get();
    if (auto* sound = SoundController(); sound && music) sound->SetMusicVolume(music->Value());
}

void LMC_GameSettings::SetSFXVolume() {
    auto* sfx = SFXSlider.Get();
    if (auto* sound = SoundController(); sound && sfx) sound->SetSFXVolume(sfx->Value());
}

void LMC_GameSettings::SaveSettings() {
    if (SaveData::Instance) {
        // A missing slider leaves its stored volume as it was; both values must be in place before
        // SaveProgress.
        if (auto* music = MusicSlider.Get()) SaveData::Instance->MusicVolume = music->Value();
        if (auto* sfx = SFXSlider.Get()) SaveData::Instance->SFXVolume = sfx->Value();
        LMC_SaveSystem::SaveProgress();
    } else {
        engine::Log::Error("Loomcraft: settings saved before the save data is loaded");
    }
    Owner().SetActive(false);
}

void LMC_GameSettings::DiscardSettings() {
    LoadStoredValues();
    // The mixer followed the sliders live, so it has to be set back too.
    if (auto* sound = SoundController()) sound->LoadDefaultVolumes();
    Owner().SetActive(false);
}

} // namespace Halcyra::Loomcraft
