// A whole duel's sound, mixed the way SDL_mixer mixes the game's device: every voice the game
// starts (the real clips, converted to the device's 44.1 kHz stereo as SDL_mixer loads them),
// at the volume the game gives it (groups and headroom applied, changes taken each mixing
// block), added sample by sample. No sample of the sum may pass full scale, which the device
// would clip: not at a slap, a shout, the cheer or the jingles over the music.
#include "support/GameTestRun.h"

#include "engine/app/SimulationSystems.h"
#include "engine/audio/AudioSystem.h"
#include "engine/object/World.h"
#include "game/content/MainMenuPanel.h"
#include "game/core/GameManager.h"
#include "game/duel/PlayerControllers.h"
#include "game/level/LMC_GamePlay.h"
#include "platform/native/RecordingNativeServices.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace {

using Event = engine::AudioSystem::VoiceEvent;

constexpr int Rate = 44100;
constexpr int Block = 1024; // frames SDL_mixer mixes at a time on the game's device
constexpr int MaxVolume = 128;

// A clip in the device's format: interleaved 16-bit stereo at 44.1 kHz, as SDL_mixer holds it.
std::vector<std::int16_t> DeviceSamples(const std::string& file) {
    SDL_AudioSpec clip{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.c_str(), &clip, &data, &length)) return {};
    SDL_AudioCVT cvt{};
    std::vector<std::int16_t> out;
    if (SDL_BuildAudioCVT(&cvt, clip.format, clip.channels, clip.freq, AUDIO_S16SYS, 2, Rate) >= 0) {
        std::vector<Uint8> buffer(std::size_t(length) * std::size_t(std::max(1, cvt.len_mult)));
        std::copy(data, data + length, buffer.begin());
        cvt.buf = buffer.data();
        cvt.len = int(length);
        if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
            const int bytes = cvt.needed ? cvt.len_cvt : int(length);
            out.resize(std::size_t(bytes) / 2);
            std::copy_n(reinterpret_cast<const std::int16_t*>(buffer.data()), out.size(), out.begin());
        }
    }
    SDL_FreeWAV(data);
    return out;
}

struct Mix {
    long long Clipped = 0;
    double Peak = 0; // of the sum, full scale = 1
    int Starts = 0;
    std::map<std::string, int> StartsOf; // by clip file name
};

// Mixes the recorded voices block by block: each voice's samples scaled by its volume
// (SDL_mixer's 0..128 steps, as the game sets them) and added.
Mix MixVoices(std::vector<Event> events) {
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.Time < b.Time; });
    std::map<std::string, std::vector<std::int16_t>> clips;
    struct Voice {
        const std::vector<std::int16_t>* Samples = nullptr;
        std::size_t At = 0;
        int Volume = 0;
        bool Loop = false, Paused = false;
    };
    std::map<int, Voice> voices;
    Mix mix;
    if (events.empty()) return mix;
    const double start = events.front().Time;
    const double end = events.back().Time + 3.0; // let the last clips ring out
    std::size_t next = 0;
    std::vector<long> sum(Block * 2);
    for (long long frame = 0; double(frame) / Rate < end - start; frame += Block) {
        const double now = start + double(frame) / Rate;
        for (; next < events.size() && events[next].Time <= now; ++next) {
            const Event& e = events[next];
            const int volume = int(std::lround(std::clamp(e.Volume, 0.f, 1.f) * MaxVolume));
            switch (e.What) {
            case Event::Kind::Start: {
                auto& samples = clips[e.File];
                if (samples.empty()) samples = DeviceSamples(e.File);
                voices[e.Voice] = {&samples, 0, volume, e.Loop, false};
                ++mix.Starts;
                ++mix.StartsOf[e.File.substr(e.File.rfind('/') + 1)];
                break;
            }
            case Event::Kind::Volume:
                if (auto it = voices.find(e.Voice); it != voices.end()) it->second.Volume = volume;
                break;
            case Event::Kind::Pause:
            case Event::Kind::Resume:
                if (auto it = voices.find(e.Voice); it != voices.end()) it->second.Paused = e.What == Event::Kind::Pause;
                break;
            case Event::Kind::Stop: voices.erase(e.Voice); break;
            }
        }
        std::fill(sum.begin(), sum.end(), 0);
        for (auto it = voices.begin(); it != voices.end();) {
            Voice& v = it->second;
            if (!v.Paused && v.Samples && !v.Samples->empty()) {
                for (std::size_t i = 0; i < sum.size(); ++i) {
                    if (v.At >= v.Samples->size()) {
                        if (!v.Loop) break;
                        v.At = 0;
                    }
                    sum[i] += long((*v.Samples)[v.At++]) * v.Volume / MaxVolume;
                }
            }
            const bool done = !v.Loop && (!v.Samples || v.At >= v.Samples->size());
            it = done ? voices.erase(it) : std::next(it);
        }
        for (long s : sum) {
            mix.Clipped += s > 32767 || s < -32768;
            mix.Peak = std::max(mix.Peak, std::abs(double(s)) / 32768.0);
        }
    }
    return mix;
}

TEST(DuelMix, NoSampleOfAWholeDuelPassesFullScale) {
    testsupport::GameTestRun run;
    platform::ScopedRecordingNativeServices native;
    engine::AddSimulationSystems(*run.Engine);
    std::vector<Event> events;
    engine::AudioSystem::Current().SetVoiceListener([&](const Event& e) { events.push_back(e); });
    Halcyra::Loomcraft::GameManager::Instance().InitializeGame();
    ASSERT_TRUE(run.Engine->Services.Scenes.LoadSceneNow("GamePlay"));
    slapduel::StartLevelPanelNow();
    auto& world = engine::World::Current();
    auto* level = world.FindObjectOfType<Halcyra::Loomcraft::GamePlay::LMC_GamePlay>();
    auto* player = world.FindObjectOfType<PlayerControllers>();
    ASSERT_TRUE(level && player);
    // The player slaps at every turn until the duel is over and its jingle has played.
    int afterEnd = 0;
    for (int frames = 0; frames < 60 * 120 && afterEnd < 60 * 6; ++frames) {
        if (player->SlapBtn && player->SlapBtn->ActiveInHierarchy()) player->Punch();
        run.Engine->Frame();
        if (level->GameEnded) ++afterEnd;
    }
    engine::AudioSystem::Current().SetVoiceListener({});
    ASSERT_TRUE(level->GameEnded) << "the duel did not end";

    Mix mix = MixVoices(events);
    EXPECT_GE(mix.StartsOf["SlapSound.wav"], 3) << "too few slaps heard to judge";
    EXPECT_GE(mix.StartsOf["ShoutSound.wav"], 1);
    EXPECT_GE(mix.StartsOf["GamePlayMusic.wav"], 1);
    EXPECT_EQ(mix.Clipped, 0) << mix.Clipped << " samples clipped; the sum peaks at " << mix.Peak << " of full scale";
    EXPECT_GT(mix.Peak, 0.25) << "the duel is nearly silent";
}

} // namespace
