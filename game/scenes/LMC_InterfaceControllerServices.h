#pragma once
// The menus' few calls into the scene fader and the sound controller, in one place:
// fades to a scene or between two panels, and the menu sounds (each skipped when the sound
// controller is not there, as every caller must).
#include "engine/object/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameManager.h"
#include "game/core/SharedEnums.h"
#include "game/scenes/FadeSystem.h"

#if __has_include("game/scenes/LMC_SFXController.h")
#include "game/scenes/LMC_SFXController.h"
#define SLAPDUEL_HAS_SFX 1
#endif

#if __has_include("game/ads/AdsManager.h")
#include "game/ads/AdsManager.h"
#define SLAPDUEL_HAS_ADS 1
#endif
#include "game/config/AdPlacements.h"

#include <optional>
#include <string>
#include <string_view>

namespace Halcyra::Loomcraft::Menus {

// Fades out, loads `scene` while covered (nothing when empty), fades in.
template <typename Fader = FadeSystem>
void FadeToScene(std::optional<std::string> scene) {
    Fader* fader = Fader::Instance();
    if constexpr (requires(Fader& f, std::optional<std::string> s) { f.LoadScene(s); }) {
        if (fader) {
            fader->LoadScene(scene);
            return;
        }
    }
    if (scene) (void)engine::SceneManager::Get().LoadScene(*scene);
}

// Fades out, deactivates `hide` and activates `show` while covered, fades in.
template <typename Fader = FadeSystem>
void FadePanels(engine::GameObject* hide, engine::GameObject* show) {
    Fader* fader = Fader::Instance();
    if constexpr (requires(Fader& f, engine::GameObject* o) { f.LoadScene(o, o); }) {
        if (fader) {
            fader->LoadScene(hide, show);
            return;
        }
    }
    if (hide) hide->SetActive(false);
    if (show) show->SetActive(true);
}

inline void PlaySingleSFX(SoundType sound) {
#ifdef SLAPDUEL_HAS_SFX
    if (GameManager::Instance().IsSFXControllerAvailable()) LMC_SFXController::Instance()->PlaySingleSFX(sound);
#else
    (void)sound;
#endif
}

inline void PlayMusicLoop(SoundType music) {
#ifdef SLAPDUEL_HAS_SFX
    if (GameManager::Instance().IsSFXControllerAvailable()) LMC_SFXController::Instance()->PlayMusicLoop(music);
#else
    (void)music;
#endif
}

// The loading screen's switch to the gameplay loop: the menu loop is marked stopped and the
// music ramps out into the gameplay loop.
inline void SwitchToGamePlayMusic() {
#ifdef SLAPDUEL_HAS_SFX
    if (!GameManager::Instance().IsSFXControllerAvailable()) return;
    auto* sfx = LMC_SFXController::Instance();
    sfx->Initialized = false;
    sfx->StartCoroutine(sfx->FadeSwitchAudio(sfx->SoundFadeDuration, LMC_SFXController::FadeType::Out, sfx->GamePlayMusic));
#endif
}

// The menus' advertising requests, through the placement facade and its guards.
namespace Ads {
#ifdef SLAPDUEL_HAS_ADS
template <typename A = Fairhaul::AdsManager>
void ShowAds(const AdPlacements& placement) { A::ShowAds(placement); }
template <typename A = Fairhaul::AdsManager>
void ShowBanner(PlacementNames name) {
    if constexpr (requires { A::ShowBanner(name); }) A::ShowBanner(name);
}
template <typename A = Fairhaul::AdsManager>
void HideBanner() { A::HideBanner(); }
template <typename A = Fairhaul::AdsManager>
void ShowCrosspromoIcon() {
    if constexpr (requires { A::ShowCrosspromoIcon(); }) A::ShowCrosspromoIcon();
}
template <typename A = Fairhaul::AdsManager>
void ShowCrosspromoVideo() {
    if constexpr (requires { A::ShowCrosspromoVideo(); }) A::ShowCrosspromoVideo();
}
template <typename A = Fairhaul::AdsManager>
void ShowCrosspromoNativeAd() {
    if constexpr (requires { A::ShowCrosspromoNativeAd(); }) A::ShowCrosspromoNativeAd();
}
template <typename A = Fairhaul::AdsManager>
void HideCrosspromoNativeAd() {
    if constexpr (requires { A::HideCrosspromoNativeAd(); }) A::HideCrosspromoNativeAd();
}
#else
inline void ShowAds(const AdPlacements&) {}
inline void ShowBanner(PlacementNames) {}
inline void HideBanner() {}
inline void ShowCrosspromoIcon() {}
inline void ShowCrosspromoVideo() {}
inline void ShowCrosspromoNativeAd() {}
inline void HideCrosspromoNativeAd() {}
#endif
} // namespace Ads

} // namespace Halcyra::Loomcraft::Menus
