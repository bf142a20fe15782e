#pragma once
// Plays one clip at a time, on the music or the effects group of the mixer. Clip is a
// resource path without extension ("Audio/SlapSound" -> resources/Audio/SlapSound.wav).
#include "engine/object/Component.h"

#include <string>

namespace engine {

enum class AudioGroup { Music, SFX };

class AudioSource : public Component {
    SD_COMPONENT(AudioSource)
public:
    ~AudioSource() override;

    std::string Clip;
    AudioGroup Group = AudioGroup::SFX;
    bool Loop = false;
    bool PlayOnAwake = false;

    float Volume() const { return SourceVolume; }
    void SetVolume(float volume); // clamped to 0..1

    void Play();    // from the start
    void Pause();
    void UnPause();
    void Stop();
    bool IsPlaying() const; // playing and not paused; false once a one-time clip has ended
    bool IsPaused() const { return Paused; }
    // Plays a clip once beside whatever this source plays (effects).
    void PlayOneShot(const std::string& clip, float volumeScale = 1.f);

    void Awake() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    float SourceVolume = 1.f;
    bool Playing = false;
    bool Paused = false;
    int Channel = -1;        // backend voice while playing
    double StartedAt = 0;    // real time the clip started
};

} // namespace engine
