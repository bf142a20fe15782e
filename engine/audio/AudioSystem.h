#pragma once
// The audio backend: SDL2_mixer when a device opens, otherwise a null backend that keeps
// the same state (playing, paused, clip lengths from the files) without sound.
#include "engine/app/Engine.h"
#include "engine/audio/AudioSource.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend;

class AudioSystem : public EngineSystem {
public:
    // `device` false always uses the null backend (headless runs, tests).
    explicit AudioSystem(bool device);
    ~AudioSystem() override;
    static AudioSystem* Get(); // null when the engine has none
    // The engine's audio system, or a process-wide null one (sources work without an engine).
    static AudioSystem& GetOrNull();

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
    // The file a clip resource path names (resources/<clip>.wav).
    static std::string ClipFile(const std::string& clip);

private:
    void ApplyVolume(const AudioSource& source);
    std::unique_ptr<AudioBackend> Backend;
    std::vector<Handle<AudioSource>> Playing; // sources with a voice, for volumes and clip ends
    AudioSystem* Previous = nullptr;
};

} // namespace engine
