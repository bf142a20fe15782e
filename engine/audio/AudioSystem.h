#pragma once
// The audio backend: SDL2_mixer when a device opens, otherwise a null backend that keeps
// the same state (playing, paused, clip lengths from the files) without sound.
#include "engine/app/Engine.h"
#include "engine/audio/AudioSource.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend;

class AudioSystem : public EngineSystem {
public:
    // `device` false always uses the null backend (headless runs, tests). Every engine has
    // one from the start (silent); the newest one made is the run's.
    explicit AudioSystem(bool device);
    // Switches to the sound device before anything plays; false (and silent) without one.
    bool OpenDevice();
    ~AudioSystem() override;
    static AudioSystem* Get(); // null when the run has none (a source outliving it)
    // The run's audio system; a run that plays sound without one stops with its name.
    static AudioSystem& Current();

    void EndFrame() override; // volumes applied, finished clips noticed
    bool IdleUntil(IdleHorizon& horizon) const override;

    // Backend entry points used by AudioSource.
    int Play(AudioSource& source);
    void Pause(AudioSource& source);
    void Resume(AudioSource& source);
    void Stop(AudioSource& source);
    bool IsPlaying(const AudioSource& source) const;
    void PlayOneShot(AudioSource& source, const std::string& clip, float volume);
    // Stream voices: sound made at run time (a video's track), pushed as interleaved 16-bit
    // stereo at 44100 Hz and mixed on a group like a clip. Without a device the samples are
    // counted and dropped.
    int OpenStream(AudioGroup group, float volume); // the stream's voice id
    void QueueStream(int stream, const std::int16_t* samples, std::size_t count);
    void SetStreamPaused(int stream, bool paused);
    void CloseStream(int stream);
    // Samples queued on every stream so far (tests).
    long long StreamedSamples() const { return Streamed; }

    // Length of a clip in seconds (0 when it cannot be read).
    double ClipLength(const std::string& clip);
    bool HasDevice() const;
    // The file a clip resource path names (resources/<clip>.wav).
    static std::string ClipFile(const std::string& clip);

    // What the backend is told, for tests and tools that mix or meter the game's sound: a voice
    // started (its clip file, looping or not, its volume with the mixer's groups and headroom
    // applied), its volume set again, paused, resumed or stopped, at the real clock's time.
    struct VoiceEvent {
        enum class Kind { Start, Volume, Pause, Resume, Stop } What = Kind::Start;
        double Time = 0;
        int Voice = 0;
        std::string File; // Start only
        bool Loop = false;
        float Volume = 0; // Start and Volume
    };
    void SetVoiceListener(std::function<void(const VoiceEvent&)> listener) { Listener = std::move(listener); }

private:
    void ApplyVolume(const AudioSource& source);
    int StartVoice(const std::string& file, bool loop, float volume);
    void Tell(VoiceEvent::Kind what, int voice, float volume = 0.f);
    std::function<void(const VoiceEvent&)> Listener;
    std::unique_ptr<AudioBackend> Backend;
    // A sound device that would not open, kept until the run ends (see SdlAudioBackend).
    std::unique_ptr<AudioBackend> Unopened;
    std::vector<Handle<AudioSource>> Playing; // sources with a voice, for volumes and clip ends
    struct Stream {
        int Voice = 0;
        AudioGroup Group = AudioGroup::SFX;
        float Volume = 1.f;
    };
    std::vector<Stream> Streams;
    long long Streamed = 0;
};

} // namespace engine
