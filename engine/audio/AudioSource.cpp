/*
 * A component that keeps the play and pause flags of one clip and leaves the sound to the audio
 * system, which stores the voice id in Channel. The system also changes these fields itself: at a
 * frame's end it clears them for a clip that ran out.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/Context.h"
#include "engine/audio/AudioSystem.h"
#include "engine/object/MethodRegistry.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
const bool Registered = [] {
    RegisterMethods<AudioSource>({{"Play", &AudioSource::Play},
                                  {"Pause", &AudioSource::Pause},
                                  {"UnPause", &AudioSource::UnPause},
                                  {"Stop", &AudioSource::Stop}});
    return true;
}();
} // namespace

AudioSource::~AudioSource() {
    if (Channel > 0) {
        // Looked up by pointer because the audio system may already be gone.
        if (auto* sys = AudioSystem::Get()) sys->Stop(*this);
    }
}

void AudioSource::SetVolume(float volume) { SourceVolume = Clamp01(volume); }

void AudioSource::Play() {
    auto& sys = AudioSystem::Current();
    sys.Play(*this);
    Playing = true;
    Paused = false;
    StartedAt = Time::RealNow();
}

void AudioSource::Pause() {
    if (!Playing || Paused) return;
    AudioSystem::Current().Pause(*this);
    Paused = true;
}

void AudioSource::UnPause() {
    if (!Paused) return;
    AudioSystem::Current().Resume(*this);
    Paused = false;
}

void AudioSource::Stop() {
    AudioSystem::Current().Stop(*this);
    Playing = false;
    Paused = false;
}

bool AudioSource::IsPlaying() const {
    // The backend is asked too, since Playing stays true between a clip's end and the system's
    // EndFrame.
    return Playing && !Paused && AudioSystem::Current().IsPlaying(*this);
}

// The voice is not kept in Channel, so Pause and Stop do not reach it.
void AudioSource::PlayOneShot(const std::string& clip, float volumeScale) {
    AudioSystem::Current().PlayOneShot(*this, clip, volumeScale);
}

void AudioSource::Awake() {
    if (PlayOnAwake) Play();
}

void AudioSource::OnDisable() {
    if (Playing) Stop();
}

} // namespace engine
