#pragma once
// The menus' few calls into the scene fader and the sound controller, in one place:
// fades to a scene or between two panels, and the menu sounds (each skipped when the sound
// controller is not there, as every caller must).
#include "engine/object/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameManager.h"
#include "game/core/SharedEnums.h"
#include "game/scenes/FadeSystem.h"
#include "game/scenes/LMC_SFXController.h"

#include <optional>
#include <string>

namespace Halcyra::Loomcraft::Menus {

// Fades out, loads `scene` while covered (nothing when empty), fades in; without a fader the
// scene loads at once.
inline void FadeToScene(std::optional<std::string> scene) {
    if (auto* fader = FadeSystem::Instance()) {
        fader->LoadScene(std::move(scene));
        return;
    }
    if (scene) (void)engine::SceneManager::Get().LoadScene(*scene);
}

// Fades out, deactivates `hide` and activates `show` while covered, fades in; without a fader
// the switch happens at once.
inline void FadePanels(engine::GameObject* hide, engine::GameObject* show) {
    if (auto* fader = FadeSystem::Instance()) {
        fader->LoadScene(hide, show);
        return;
    }
    if (hide) hide->SetActive(false);
    if (show) show->SetActive(true);
}

inline void PlaySingleSFX(SoundType sound) {
    if (GameManager::Instance().IsSFXControllerAvailable()) LMC_SFXController::Instance()->PlaySingleSFX(sound);
}

inline void PlayMusicLoop(SoundType music) {
    if (GameManager::Instance().IsSFXControllerAvailable()) LMC_SFXController::Instance()->PlayMusicLoop(music);
}

// The loading screen's switch to the gameplay loop: the menu loop is marked stopped and the
// music ramps out into the gameplay loop.
inline void SwitchToGamePlayMusic() {
    if (!GameManager::Instance().IsSFXControllerAvailable()) return;
    auto* sfx = LMC_SFXController::Instance();
    sfx->Initialized = false;
    sfx->StartCoroutine(sfx->FadeSwitchAudio(sfx->SoundFadeDuration, LMC_SFXController::FadeType::Out, sfx->GamePlayMusic));
}

} // namespace Halcyra::Loomcraft::Menus
