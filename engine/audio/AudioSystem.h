#pragma once
// The audio backend: SDL2_mixer when a device opens, otherwise a null backend that keeps
// the same state (playing, paused, clip lengths from the files) without sound.
#include "engine/app/Engine.h"
#include "engine/audio/AudioSource.h"

#include <memory>
#include <string>

namespace engine {

class AudioBackend;

class AudioSystem : public EngineSystem {
public:
    // `device` false always uses the null backend (headless runs, tests).
    explicit AudioSystem(bool device);
    ~AudioSystem() override;
    static AudioSystem* Get(); // null when the engine has none

    void EndFrame() override; // volumes applied, finished clips noticed

    // Backend entry points used by AudioSource.
    int Play(AudioSource& source);
    void Pause(AudioSource& source);
    void Resume(AudioSource& source);
    void Stop(AudioSource& source);
    bool IsPlaying(const AudioSource& source) const;
    void PlayOneShot(AudioSource& source, const std::string& clip, float volume);
    // Length of a clip in seconds (0 when it cannot be read).
    double ClipLength(const std::string& clip);
    bool HasDevice() const;

private:
    std::unique_ptr<AudioBackend> Backend;
};

} // namespace engine
