#include "engine/audio/AudioSystem.h"

#include "engine/core/Context.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/scene/ResourceCache.h"
#include "engine/scene/Resources.h"
#include "engine/time/Time.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

namespace engine {

// A voice is one playing clip; its id never repeats, so a stale id reads as "ended".
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual bool HasDevice() const = 0;
    virtual int Play(const std::string& file, bool loop, float volume) = 0; // voice id, or -1
    virtual void Pause(int voice) = 0;
    virtual void Resume(int voice) = 0;
    virtual void Stop(int voice) = 0;
    virtual bool IsPlaying(int voice) const = 0; // sounding or paused
    virtual void SetVolume(int voice, float volume) = 0;
    // The real time at which a voice stops sounding on its own (INFINITY: not before it is
    // told to), or NaN when the backend cannot say.
    virtual double EndsAt(int /*voice*/) const { return std::numeric_limits<double>::quiet_NaN(); }
    // A voice fed by QueueSamples (see AudioSystem::OpenStream); the null backend keeps no sound.
    virtual int OpenStream(float volume) {
        (void)volume;
        return ++NextStream;
    }
    virtual void QueueSamples(int /*voice*/, const std::int16_t* /*samples*/, std::size_t /*count*/) {}

    double Length(const std::string& file) {
        if (auto it = Lengths.find(file); it != Lengths.end()) return it->second;
        // Reading a clip's length decodes the whole file; the length is kept per process as
        // long as the file is unchanged, so the next engine (a balance player, a test) only
        // looks at the file's stamp.
        static ResourceCache<double> known;
        const auto seconds = known.Get(file, [&]() -> std::shared_ptr<const double> {
            const auto info = WavFile::Read(file);
            if (!info) {
                Log::Error("sound clip: " + info.Error());
                return nullptr;
            }
            return std::make_shared<const double>(info->Seconds);
        });
        return Lengths[file] = seconds ? *seconds : 0.0;
    }

private:
    std::unordered_map<std::string, double> Lengths;
    int NextStream = 1 << 24; // apart from clip voices
};

namespace {

double Now() { return Time::RealNow(); }

// No device: voices keep their state and one-time clips end after their length.
class NullAudioBackend final : public AudioBackend {
public:
    bool HasDevice() const override { return false; }
    int Play(const std::string& file, bool loop, float) override {
        Voice v;
        v.Length = Length(file);
        v.Loop = loop;
        v.Start = Now();
        Voices[++NextVoice] = v;
        return NextVoice;
    }
    void Pause(int voice) override {
        if (auto* v = Find(voice); v && !v->Paused) {
            v->Paused = true;
            v->PausedAt = Now();
        }
    }
    void Resume(int voice) override {
        if (auto* v = Find(voice); v && v->Paused) {
            v->Paused = false;
            v->Start += Now() - v->PausedAt; // the paused stretch does not count
        }
    }
    void Stop(int voice) override { Voices.erase(voice); }
    bool IsPlaying(int voice) const override {
        auto it = Voices.find(voice);
        if (it == Voices.end()) return false;
        const Voice& v = it->second;
        if (v.Loop) return true;
        const double played = (v.Paused ? v.PausedAt : Now()) - v.Start;
        return played < v.Length - 1e-9;
    }
    void SetVolume(int, float) override {}
    double EndsAt(int voice) const override {
        auto it = Voices.find(voice);
        if (it == Voices.end()) return -INFINITY;
        const Voice& v = it->second;
        return v.Loop || v.Paused ? INFINITY : v.Start + v.Length;
    }

private:
    struct Voice {
        double Length = 0, Start = 0, PausedAt = 0;
        bool Loop = false, Paused = false;
    };
    Voice* Find(int voice) {
        auto it = Voices.find(voice);
        return it == Voices.end() ? nullptr : &it->second;
    }
    std::unordered_map<int, Voice> Voices;
    int NextVoice = 0;
};

// SDL2_mixer: WAV clips loaded once per file, one mixer channel per voice.
class SdlAudioBackend final : public AudioBackend {
public:
    static constexpr int ChannelCount = 32;
    bool Open(std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        // SDL's audio stays up when no device opens and goes with this backend: shutting it
        // down waits for SDL's device watcher to wake (up to 100 ms), which belongs at the
        // game's end, not on the way to its first frame.
        SubsystemUp = true;
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            error = Mix_GetError();
            return false;
        }
        Mix_AllocateChannels(ChannelCount);
        Owners.fill(0);
        Opened = true;
        return true;
    }
    ~SdlAudioBackend() override {
        if (Opened) {
            Mix_HaltChannel(-1);
            if (Silence) Mix_FreeChunk(Silence);
            for (auto& [file, chunk] : Chunks)
                if (chunk) Mix_FreeChunk(chunk);
            Mix_CloseAudio();
        }
        if (SubsystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool HasDevice() const override { return true; }
    int Play(const std::string& file, bool loop, float volume) override {
        Mix_Chunk* chunk = Chunk(file);
        if (!chunk) return -1;
        const int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (ch < 0 || ch >= ChannelCount) return -1;
        Mix_Volume(ch, ToMix(volume));
        Owners[ch] = ++NextVoice;
        return NextVoice;
    }
    void Pause(int voice) override {
        if (int ch = ChannelOf(voice); ch >= 0) Mix_Pause(ch);
    }
    void Resume(int voice) override {
        if (int ch = ChannelOf(voice); ch >= 0) Mix_Resume(ch);
    }
    void Stop(int voice) override {
        if (int ch = ChannelOf(voice); ch >= 0) {
            Owners[ch] = 0;
            // Halting removes the channel's effects with the device locked: no feed runs after it.
            Mix_HaltChannel(ch);
        }
        Feeds.erase(voice);
    }
    bool IsPlaying(int voice) const override {
        const int ch = ChannelOf(voice);
        return ch >= 0 && Mix_Playing(ch);
    }
    // A stream plays a looping silent chunk on a channel of its own, and an effect on that
    // channel writes the queued samples over the silence, so the channel's volume and the
    // device's mixing apply to it like to any clip.
    int OpenStream(float volume) override {
        if (!Silence) Silence = Mix_QuickLoad_RAW(SilentBytes.data(), Uint32(SilentBytes.size()));
        if (!Silence) return -1;
        const int ch = Mix_PlayChannel(-1, Silence, -1);
        if (ch < 0 || ch >= ChannelCount) return -1;
        auto feed = std::make_unique<StreamFeed>();
        if (!Mix_RegisterEffect(ch, &StreamFeed::Fill, nullptr, feed.get())) {
            Mix_HaltChannel(ch);
            return -1;
        }
        Mix_Volume(ch, ToMix(volume));
        Owners[ch] = ++NextVoice;
        Feeds[NextVoice] = std::move(feed);
        return NextVoice;
    }
    void QueueSamples(int voice, const std::int16_t* samples, std::size_t count) override {
        auto it = Feeds.find(voice);
        if (it == Feeds.end()) return;
        std::lock_guard guard(it->second->Lock);
        auto& q = it->second->Pending;
        // At most two seconds wait: a stream nobody hears does not grow.
        if (q.size() + count > std::size_t(2 * 44100 * 2)) return;
        q.insert(q.end(), samples, samples + count);
    }
    void SetVolume(int voice, float volume) override {
        if (int ch = ChannelOf(voice); ch >= 0) Mix_Volume(ch, ToMix(volume));
    }

private:
    static int ToMix(float v) { return int(std::lround(Clamp01(v) * MIX_MAX_VOLUME)); }
    int ChannelOf(int voice) const {
        if (voice <= 0) return -1;
        for (int ch = 0; ch < ChannelCount; ++ch)
            if (Owners[ch] == voice) return ch;
        return -1;
    }
    Mix_Chunk* Chunk(const std::string& file) {
        if (auto it = Chunks.find(file); it != Chunks.end()) return it->second;
        Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
        if (!chunk) Log::Error("sound clip " + file + ": " + Mix_GetError());
        return Chunks[file] = chunk;
    }
    struct StreamFeed {
        std::mutex Lock;
        std::deque<std::int16_t> Pending;
        // On the device's thread: the channel's silent chunk in, queued samples out.
        static void Fill(int, void* stream, int bytes, void* self) {
            auto* feed = static_cast<StreamFeed*>(self);
            auto* out = static_cast<std::int16_t*>(stream);
            const std::size_t want = std::size_t(bytes) / sizeof(std::int16_t);
            std::lock_guard guard(feed->Lock);
            const std::size_t n = std::min(want, feed->Pending.size());
            std::copy_n(feed->Pending.begin(), n, out);
            feed->Pending.erase(feed->Pending.begin(), feed->Pending.begin() + std::ptrdiff_t(n));
            std::fill(out + n, out + want, std::int16_t(0));
        }
    };
    bool Opened = false, SubsystemUp = false;
    std::array<std::uint8_t, 4096> SilentBytes{};
    Mix_Chunk* Silence = nullptr;
    std::unordered_map<int, std::unique_ptr<StreamFeed>> Feeds;
    std::array<int, ChannelCount> Owners{};
    std::unordered_map<std::string, Mix_Chunk*> Chunks;
    int NextVoice = 0;
};

} // namespace

AudioSystem::AudioSystem(bool device) {
    Backend = std::make_unique<NullAudioBackend>();
    if (device) (void)OpenDevice();
    Context::Current().Provide(*this);
}

bool AudioSystem::OpenDevice() {
    if (Backend->HasDevice()) return true;
    auto sdl = std::make_unique<SdlAudioBackend>();
    std::string error;
    if (!sdl->Open(error)) {
        Log::Warning("no sound device (" + error + "); the game runs silent");
        Unopened = std::move(sdl);
        return false;
    }
    Unopened.reset();
    Backend = std::move(sdl);
    return true;
}

AudioSystem::~AudioSystem() {
    for (auto& h : Playing)
        if (auto* s = h.Get()) s->Channel = -1;
    Context::Current().Withdraw(*this);
}

AudioSystem* AudioSystem::Get() { return Context::Current().Find<AudioSystem>(); }

AudioSystem& AudioSystem::Current() { return Context::Current().Get<AudioSystem>(); }

std::string AudioSystem::ClipFile(const std::string& clip) {
    if (clip.size() > 4 && clip.compare(clip.size() - 4, 4, ".wav") == 0) return Resources::FullPath(clip);
    return Resources::FullPath(clip, ".wav");
}

bool AudioSystem::HasDevice() const { return Backend->HasDevice(); }

double AudioSystem::ClipLength(const std::string& clip) { return Backend->Length(ClipFile(clip)); }

static float EffectiveVolume(const AudioSource& s, float scale = 1.f) {
    const AudioMixer& mixer = AudioMixer::Get();
    return Clamp01(s.Volume() * scale) * Clamp01(mixer.GroupVolume(s.Group)) * mixer.Headroom();
}

int AudioSystem::StartVoice(const std::string& file, bool loop, float volume) {
    const int voice = Backend->Play(file, loop, volume);
    if (Listener && voice > 0) Listener({VoiceEvent::Kind::Start, Now(), voice, file, loop, volume});
    return voice;
}

void AudioSystem::Tell(VoiceEvent::Kind what, int voice, float volume) {
    if (Listener && voice > 0) Listener({what, Now(), voice, {}, false, volume});
}

int AudioSystem::Play(AudioSource& source) {
    if (source.Channel > 0) Backend->Stop(source.Channel);
    if (source.Channel > 0) Tell(VoiceEvent::Kind::Stop, source.Channel);
    source.Channel = source.Clip.empty() ? -1 : StartVoice(ClipFile(source.Clip), source.Loop, EffectiveVolume(source));
    bool tracked = false;
    for (auto& h : Playing) tracked = tracked || h.Get() == &source;
    if (!tracked) Playing.push_back(&source);
    return source.Channel;
}

void AudioSystem::Pause(AudioSource& source) {
    Backend->Pause(source.Channel);
    Tell(VoiceEvent::Kind::Pause, source.Channel);
}
void AudioSystem::Resume(AudioSource& source) {
    Backend->Resume(source.Channel);
    Tell(VoiceEvent::Kind::Resume, source.Channel);
}

void AudioSystem::Stop(AudioSource& source) {
    if (source.Channel > 0) Backend->Stop(source.Channel);
    Tell(VoiceEvent::Kind::Stop, source.Channel);
    source.Channel = -1;
}

bool AudioSystem::IsPlaying(const AudioSource& source) const {
    return source.Channel > 0 && Backend->IsPlaying(source.Channel);
}

void AudioSystem::PlayOneShot(AudioSource& source, const std::string& clip, float volume) {
    if (clip.empty()) return;
    (void)StartVoice(ClipFile(clip), false, EffectiveVolume(source, volume));
}

void AudioSystem::ApplyVolume(const AudioSource& source) {
    if (source.Channel <= 0) return;
    const float volume = EffectiveVolume(source);
    Backend->SetVolume(source.Channel, volume);
    Tell(VoiceEvent::Kind::Volume, source.Channel, volume);
}

int AudioSystem::OpenStream(AudioGroup group, float volume) {
    Stream stream{0, group, volume};
    const AudioMixer& mixer = AudioMixer::Get();
    const float effective = Clamp01(volume) * Clamp01(mixer.GroupVolume(group)) * mixer.Headroom();
    stream.Voice = Backend->OpenStream(effective);
    if (stream.Voice <= 0) return 0;
    if (Listener) Listener({VoiceEvent::Kind::Start, Now(), stream.Voice, "(stream)", true, effective});
    Streams.push_back(stream);
    return stream.Voice;
}

void AudioSystem::QueueStream(int stream, const std::int16_t* samples, std::size_t count) {
    if (stream <= 0 || count == 0) return;
    Streamed += (long long)count;
    Backend->QueueSamples(stream, samples, count);
}

void AudioSystem::SetStreamPaused(int stream, bool paused) {
    if (stream <= 0) return;
    if (paused) Backend->Pause(stream);
    else Backend->Resume(stream);
    Tell(paused ? VoiceEvent::Kind::Pause : VoiceEvent::Kind::Resume, stream);
}

void AudioSystem::CloseStream(int stream) {
    if (stream <= 0) return;
    Backend->Stop(stream);
    Tell(VoiceEvent::Kind::Stop, stream);
    std::erase_if(Streams, [&](const Stream& s) { return s.Voice == stream; });
}

bool AudioSystem::IdleUntil(IdleHorizon& horizon) const {
    // Without a device or a listener, applying volumes changes nothing; what is left is
    // noticing a clip's end, which the null backend can foresee.
    if (Listener || Backend->HasDevice()) return false;
    for (const auto& h : Playing) {
        const AudioSource* s = h.Get();
        if (!s || s->Channel <= 0) return false;
        const double end = Backend->EndsAt(s->Channel);
        if (std::isnan(end)) return false;
        horizon.RealAt(end - 1e-6); // a little early: a frame played needlessly costs nothing
    }
    return true;
}

void AudioSystem::EndFrame() {
    const AudioMixer& mixer = AudioMixer::Get();
    for (const Stream& s : Streams)
        Backend->SetVolume(s.Voice, Clamp01(s.Volume) * Clamp01(mixer.GroupVolume(s.Group)) * mixer.Headroom());
    for (auto it = Playing.begin(); it != Playing.end();) {
        AudioSource* s = it->Get();
        if (!s || s->Channel <= 0) {
            it = Playing.erase(it);
            continue;
        }
        if (!Backend->IsPlaying(s->Channel)) {
            // A one-time clip ran out.
            s->Channel = -1;
            s->Playing = false;
            s->Paused = false;
            it = Playing.erase(it);
            continue;
        }
        ApplyVolume(*s);
        ++it;
    }
}

} // namespace engine
