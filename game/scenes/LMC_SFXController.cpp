/*
 * Plays the music loops through one audio source and the effects through another, and takes the
 * mixer's volumes from the save record. Awake claims the static handle, and Start then subscribes
 * to the game manager's event and asks for initialisation; the handler loads the volumes and drops
 * the subscription. A music switch either happens at once in PlayMusicLoop or runs as two chained
 * coroutines, a ramp that swaps the clip at its end and a second ramp for the new clip.
 * Initialized is shared by these paths and keeps a repeated menu request from restarting the loop.
 */
#include "game/scenes/LMC_SFXController.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/object/GameObject.h"
#include "engine/object/MethodRegistry.h"
#include "engine/time/Time.h"
#include "game/config/SharedUtils.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"

#include <cmath>

namespace Halcyra::Loomcraft {
namespace {
// Built during static initialisation, so the names are registered before any scene code runs. The
// strings follow the spelling of the methods, ResumMusicLoop included.
const bool Registered = engine::RegisterMethods<LMC_SFXController>({
    {"PauseMusicLoop", &LMC_SFXController::PauseMusicLoop},
    {"ResumMusicLoop", &LMC_SFXController::ResumMusicLoop},
    {"StopMusicLoop", &LMC_SFXController::StopMusicLoop},
    {"LoadDefaultVolumes", &LMC_SFXController::LoadDefaultVolumes},
});

// The save file may hold anything a hand or an old version put there; the mixer only ever
// gets 0..1. The file itself keeps what it holds.
float SavedVolume(float stored) {
    // NaN and infinity become full volume, since clamping cannot give them a meaningful place; 1.7
    // becomes 1 and -0.2 becomes 0.
    return std::isfinite(stored) ? engine::Clamp01(stored) : 1.f;
}
} // namespace

// A duplicate returns before it touches the static handle, so the first controller stays the one
// that Instance() hands out.
void LMC_SFXController::Awake() {
    if (auto* first = Instance(); first && first != this && !first->IsDestroyed()) {
        engine::GameObject::DestroyImmediate(gameObject());
        return;
    }
    instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

// The subscription must come before InitializeGame, which raises the event during the call. The
// callback holds a handle instead of a bare pointer, so it does nothing once the controller is
// gone.
void LMC_SFXController::Start() {
    auto& manager = GameManager::Instance();
    Handshake = manager.OnGameInitialized.Subscribe([self = engine::Handle<LMC_SFXController>(this)] {
        if (auto* controller = self.Get()) controller->InitializeController();
    });
    manager.InitializeGame();
}

// HasInstance is asked first so that teardown does not reach for a manager that no longer exists.
// A Handshake of 0 means there is nothing to undo, as for a duplicate that ended in Awake.
void LMC_SFXController::OnDestroy() {
    if (Handshake && GameManager::HasInstance())
        GameManager::Instance().OnGameInitialized.Unsubscribe(Handshake);
    Handshake = 0;
}

void LMC_SFXController::InitializeController() {
    LoadDefaultVolumes();
    GameManager::Instance().OnGameInitialized.Unsubscribe(Handshake);
    Handshake = 0;
}

engine::AudioMixer& LMC_SFXController::Mixer() {
    if (!SoundMixer) SoundMixer = &engine::AudioMixer::Get();
    return *SoundMixer;
}

// The menu branch sets its own volume because an earlier ramp may have left the source at another
// level. The gameplay branch plays at whatever volume the source has.
void LMC_SFXController::PlayMusicLoop(SoundType audioType) {
    auto* music = BGAudioSource.Get();
    if (!music) return;
    if (audioType == SoundType::GamePlayMusic) {
        music->Clip = GamePlayMusic;
        music->Play();
    } else if (audioType == SoundType::MenusMusic && !Initialized) {
        Initialized = true;
        music->SetVolume(MenusMusicVolume);
        music->Clip = MenusMusic;
        music->Play();
    }
}

void LMC_SFXController::PauseMusicLoop() {
    if (auto* music = BGAudioSource.Get()) music->Pause();
}

void LMC_SFXController::ResumMusicLoop() {
    if (auto* music = BGAudioSource.Get()) music->UnPause();
}

void LMC_SFXController::StopMusicLoop() {
    // Cleared even when there is no music source, so the next menu request can start the loop
    // again.
    Initialized = false;
    if (auto* music = BGAudioSource.Get()) music->Stop();
}

void LMC_SFXController::CrossFadeMusicLoop(SoundType audioType) {
    std::string clip;
    if (audioType == SoundType::GamePlayMusic) {
        Initialized = false;
        clip = GamePlayMusic;
    } else if (audioType == SoundType::MenusMusic) {
        clip = MenusMusic;
    }
    StartCoroutine(FadeSwitchAudio(SoundFadeDuration, FadeType::Out, std::move(clip)));
}

// Both directions head for GamePlayVolume: Out starts from 1, In from 0. The clip name is taken by
// value because the coroutine goes on after its caller has returned.
engine::Coroutine LMC_SFXController::FadeSwitchAudio(float timer, FadeType fadeType, std::string audio) {
    // The negated comparison also catches NaN. An infinite length would make the step 0, and the
    // loop below would never end.
    if (!(timer > 0.f) || !std::isfinite(timer)) {
        // The ramp divides by its length: without one the switch happens now, at the volume a
        // full ramp would end on.
        Shared::SharedUtils::ShowWarning_LMC(
            "SoundFadeDuration must be greater than 0; switching the music at once");
        if (auto* music = BGAudioSource.Get()) {
            music->SetVolume(GamePlayVolume);
            if (fadeType == FadeType::Out) {
                music->Clip = audio;
                music->Play();
            }
        }
        co_return;
    }

    const float start = fadeType == FadeType::In ? 0.f : 1.f;
    const float step = 1.f / timer;
    float i = 0.f;
    // With a timer of 0.5 and frames of 0.02 s, step is 2, so a pass adds 0.04 and waits 0.04 s;
    // some 25 passes take about one second. The last pass may push i above 1, hence the clamp.
    while (i <= 1.f) {
        // One frame's worth of progress, then a wait of the same length: each step takes
        // about 1 / timer frames, so the ramp lasts longer than `timer`.
        const float d = engine::Time::UnscaledDeltaTime();
        i += step * d;
        // The handle is resolved again on each pass, as the source may be destroyed while the
        // coroutine waits.
        if (auto* music = BGAudioSource.Get())
            music->SetVolume(engine::Lerp(start, GamePlayVolume, engine::Clamp01(i)));
        co_await engine::WaitForSecondsRealtime{step * d};
    }
    if (fadeType == FadeType::Out) {
        if (auto* music = BGAudioSource.Get()) {
            music->Clip = audio;
            music->Play();
        }
        // The second ramp is an In ramp, which skips this branch, so the chain ends there.
        StartCoroutine(FadeSwitchAudio(SoundFadeDuration, FadeType::In, std::move(audio)));
    }
}

std::string LMC_SFXController::ClipOf(SoundType audioType) const {
    switch (audioType) {
    case SoundType::GameSplash:
        return SplashScreen;
    case SoundType::LevelComplete:
        return LevelComplete;
    case SoundType::LevelFailed:
        return LevelFailed;
    case SoundType::ButtonPressed:
        return ButtonPress;
    case SoundType::CountDown:
        return CountDown;
    case SoundType::VirtualItemPurchased:
        return VirtualItemPurchase;
    case SoundType::SlapSound:
        return SlapSound;
    case SoundType::ShoutSound:
        return Shout;
    default:
        break;
    }
    auto* effects = SFXAudioSource.Get();
    return effects ? effects->Clip : std::string(); // the music types replay the current clip
}

void LMC_SFXController::PlaySingleSFX(SoundType audioType) {
    auto* effects = SFXAudioSource.Get();
    if (!effects) return;
    effects->Clip = ClipOf(audioType);
    effects->Play();
}

// The value goes to the mixer as given; the clamp to 0..1 is applied in LoadDefaultVolumes.
void LMC_SFXController::SetMusicVolume(float volume) {
    if (!Mixer().SetFloat("MusicVolume", volume))
        engine::Log::Error("Loomcraft: the mixer has no \"MusicVolume\"");
}

void LMC_SFXController::SetSFXVolume(float volume) {
    if (!Mixer().SetFloat("SFXVolume", volume))
        engine::Log::Error("Loomcraft: the mixer has no \"SFXVolume\"");
}

void LMC_SFXController::LoadDefaultVolumes() {
    if (!SaveData::Instance) {
        engine::Log::Error("Loomcraft: LoadDefaultVolumes before the save data is loaded");
        return;
    }
    SetMusicVolume(SavedVolume(SaveData::Instance->MusicVolume));
    SetSFXVolume(SavedVolume(SaveData::Instance->SFXVolume));
}

} // namespace Halcyra::Loomcraft
