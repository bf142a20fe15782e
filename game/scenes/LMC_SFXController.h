#pragma once
// The game's one sound controller: the menu and gameplay music loops on the music source,
// one-shot effects by SoundType on the effects source, the timed volume ramp that switches
// between the loops, and the mixer's "MusicVolume" / "SFXVolume" from the save record.
// It survives scene loads; a second controller destroys its own object at once.
//
// Other code reaches it only after GameManager::Instance().IsSFXControllerAvailable():
//   if (GameManager::Instance().IsSFXControllerAvailable())
//       LMC_SFXController::Instance()->PlaySingleSFX(SoundType::ButtonPressed);
#include "engine/core/Event.h"
#include "engine/object/Component.h"
#include "engine/object/Object.h"
#include "engine/time/Coroutine.h"
#include "game/core/SharedEnums.h"

#include <string>

namespace engine {
class AudioSource;
class AudioMixer;
} // namespace engine

namespace Halcyra::Loomcraft {

class LMC_SFXController : public engine::Component {
    SD_COMPONENT(LMC_SFXController)
public:
    enum class FadeType { In = 0, Out = 1 };

    // The live controller, or null.
    static LMC_SFXController* Instance() { return instance.Get(); }

    // Length parameter of each music ramp, seconds; 0 or less switches the music at once.
    float SoundFadeDuration = 0.5f;
    // Clips are resource paths without extension ("Audio/MenusMusic").
    std::string SplashScreen;
    std::string MenusMusic;
    std::string GamePlayMusic;
    float MenusMusicVolume = 1.f; // music source volume when the menu loop starts
    float GamePlayVolume = 1.f;   // target music source volume of every ramp
    std::string LevelComplete;
    std::string LevelFailed;
    std::string CountDown;
    std::string SlapSound;
    std::string Shout;
    std::string ButtonPress;
    std::string VirtualItemPurchase;
    engine::Handle<engine::AudioSource> BGAudioSource;  // music, loops its clip
    engine::Handle<engine::AudioSource> SFXAudioSource; // effects
    engine::AudioMixer* SoundMixer = nullptr;           // the engine's mixer; not owned
    // True while the menu loop has been started and not replaced or stopped.
    bool Initialized = false;

    // GamePlayMusic restarts the gameplay loop; MenusMusic starts the menu loop unless it runs.
    void PlayMusicLoop(SoundType audioType);
    void PauseMusicLoop();
    void ResumMusicLoop();
    void StopMusicLoop();
    // Ramps the running music, switches to the loop of `audioType` and ramps it in; any
    // other type ends in silence.
    void CrossFadeMusicLoop(SoundType audioType);
    // The volume ramp on the music source, over frames in real time.
    // Start it on the controller, so it outlives the caller's scene:
    //   sound->StartCoroutine(sound->FadeSwitchAudio(sound->SoundFadeDuration, FadeType::Out, clip));
    engine::Coroutine FadeSwitchAudio(float timer, FadeType fadeType, std::string audio);
    // One effect on the effects source (interrupts the one playing).
    void PlaySingleSFX(SoundType audioType);
    void SetMusicVolume(float volume);
    void SetSFXVolume(float volume);
    // Both mixer parameters from SaveData::Instance, each clamped to 0..1.
    void LoadDefaultVolumes();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void InitializeController();
    std::string ClipOf(SoundType audioType) const;
    engine::AudioMixer& Mixer();
    static inline engine::Handle<LMC_SFXController> instance;
    engine::SubscriptionId Handshake = 0;
};

} // namespace Halcyra::Loomcraft
