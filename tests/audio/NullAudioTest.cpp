// Audio sources on the null backend: the same playing / paused / stopped states as with a
// device, one-time clips ending after their length from the WAV header; the mixer's
// exposed parameters; WAV headers good and bad.
#include "engine/app/Engine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavFile.h"
#include "engine/object/GameObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A silent 16-bit mono WAV of `seconds` at 8 kHz, with an extra chunk before the data.
void WriteWav(const fs::path& file, double seconds, bool truncateData = false) {
    // Two bytes a sample: 0.5 s is 4000 samples, or 8000 bytes.
    const std::uint32_t rate = 8000, bytes = std::uint32_t(seconds * rate) * 2;
    std::ofstream out(file, std::ios::binary);
    // Numbers go out in the host's byte order, and WAV wants little-endian, so this relies on a
    // little-endian machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The size of everything after this field: 36 for the WAVE tag, the format chunk and the data
    // chunk's header, 12 for the LIST chunk, then the samples. For 0.5 s that is 8048.
    u32(36 + 12 + bytes);
    out.write("WAVEfmt ", 8);
    // The format chunk's 16 bytes: PCM, one channel, sample rate, bytes per second (rate x 2),
    // bytes per sample frame, bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("LIST", 4); // a chunk readers must skip
    // The size leaves out the padding byte. A reader that steps 3 bytes instead of 4 lands one
    // byte early and misses the data chunk.
    u32(3);
    out.write("abc\0", 4); // odd size, padded
    out.write("data", 4);
    u32(bytes);
    // When truncated, the header still claims all the bytes but only half of them follow.
    const std::string silence(truncateData ? bytes / 2 : bytes, '\0');
    out.write(silence.data(), std::streamsize(silence.size()));
}

// A headless engine over a temporary resources folder holding two short clips. The process id in
// the folder's name keeps test processes running side by side out of each other's files.
struct NullAudio : ::testing::Test {
    fs::path Dir = fs::temp_directory_path() / ("sd-audio-" + std::to_string(::getpid()));
    std::unique_ptr<engine::Engine> Eng;
    engine::AudioSource* Source = nullptr;
    NullAudio() {
        fs::create_directories(Dir / "Audio");
        // Written before the engine exists, so the clips are there whenever it looks for them.
        WriteWav(Dir / "Audio" / "Slap.wav", 0.5);
        WriteWav(Dir / "Audio" / "Music.wav", 0.25);
        engine::EngineConfig cfg;
        cfg.Headless = true;
        cfg.ResourcesDir = Dir.string();
        Eng = std::make_unique<engine::Engine>(cfg);
        Eng->AddSystem<engine::AudioSystem>(false);
        Eng->Services.Scenes.Register("Audio", [](engine::Scene&) {});
        Eng->Services.Scenes.LoadSceneNow("Audio");
        Source = &engine::GameObject::Create("Speaker")->AddComponent<engine::AudioSource>();
        // Clip names are paths under ResourcesDir without the extension: this one is
        // Dir/Audio/Slap.wav.
        Source->Clip = "Audio/Slap";
    }
    ~NullAudio() override {
        // The engine goes before the folder it reads from. Source points into its scene and is
        // dead from here on.
        Eng.reset();
        fs::remove_all(Dir);
    }
};

TEST_F(NullAudio, AOneTimeClipPlaysForItsLengthAndPauseHoldsItBack) {
    EXPECT_FALSE(engine::AudioSystem::Get()->HasDevice());
    EXPECT_NEAR(engine::AudioSystem::Get()->ClipLength("Audio/Slap"), 0.5, 1e-9);
    EXPECT_FALSE(Source->IsPlaying());
    Source->Play();
    EXPECT_TRUE(Source->IsPlaying());
    Eng->Advance(0.3);
    EXPECT_TRUE(Source->IsPlaying());
    Source->Pause();
    EXPECT_FALSE(Source->IsPlaying());
    EXPECT_TRUE(Source->IsPaused());
    Eng->Advance(2.0); // paused time does not count
    Source->UnPause();
    EXPECT_TRUE(Source->IsPlaying());
    // 0.3 + 0.15 = 0.45 s played, just short of the end. Had the 2 s pause counted, the clip would
    // be over.
    Eng->Advance(0.15);
    EXPECT_TRUE(Source->IsPlaying());
    Eng->Advance(0.1);
    EXPECT_FALSE(Source->IsPlaying()) << "0.55 s played of a 0.5 s clip";
    Source->Play(); // from the start again
    // Still playing at 0.4 s only because Play went back to zero; carrying on from 0.55 s would
    // have ended at once.
    Eng->Advance(0.4);
    EXPECT_TRUE(Source->IsPlaying());
}

// The length changes to 0.75 and back to 0.5, so a length remembered from the previous engine
// fails on either pass.
TEST_F(NullAudio, ANextEngineSeesAClipRewrittenInBetween) {
    EXPECT_NEAR(engine::AudioSystem::Get()->ClipLength("Audio/Slap"), 0.5, 1e-9);
    for (const double seconds : {0.75, 0.5}) {
        // Reset first: plain assignment would build the new engine while the old one was still
        // alive. Source must not be touched after this.
        Eng.reset();
        WriteWav(Dir / "Audio" / "Slap.wav", seconds);
        engine::EngineConfig cfg;
        cfg.Headless = true;
        cfg.ResourcesDir = Dir.string();
        Eng = std::make_unique<engine::Engine>(cfg);
        Eng->AddSystem<engine::AudioSystem>(false);
        EXPECT_NEAR(engine::AudioSystem::Get()->ClipLength("Audio/Slap"), seconds, 1e-9);
    }
}

TEST_F(NullAudio, LoopsPlayUntilStoppedAndDisablingStops) {
    Source->Clip = "Audio/Music";
    Source->Loop = true;
    Source->Play();
    // Four times the 0.25 s length of the clip, so only looping keeps it playing.
    Eng->Advance(1.0);
    EXPECT_TRUE(Source->IsPlaying());
    Source->Stop();
    EXPECT_FALSE(Source->IsPlaying());
    // Stop differs from Pause in leaving nothing behind, which is why the UnPause below has no
    // effect.
    EXPECT_FALSE(Source->IsPaused());
    Source->UnPause(); // nothing to resume
    EXPECT_FALSE(Source->IsPlaying());
    Source->Play();
    // Deactivating the owning object silences the source without a call to Stop.
    Source->Owner().SetActive(false);
    EXPECT_FALSE(Source->IsPlaying());
}

TEST_F(NullAudio, AMissingClipNeverPlaysAndPauseBeforePlayIsHarmless) {
    Source->Pause();
    EXPECT_FALSE(Source->IsPaused());
    Source->Clip = "Audio/NoSuchClip";
    Source->Play();
    Eng->Advance(0.05);
    EXPECT_FALSE(Source->IsPlaying());
    // Volume is held to 0..1: 3 becomes 1 and -1 becomes 0.
    Source->SetVolume(3.f);
    EXPECT_FLOAT_EQ(Source->Volume(), 1.f);
    Source->SetVolume(-1.f);
    EXPECT_FLOAT_EQ(Source->Volume(), 0.f);
}

TEST(AudioMixerParameters, ExposesMusicAndEffectsVolumesAsTheyAre) {
    auto& mixer = engine::AudioMixer::Get();
    float v = -1;
    EXPECT_TRUE(mixer.SetFloat("MusicVolume", 0.25f));
    EXPECT_TRUE(mixer.SetFloat("SFXVolume", 0.8f));
    EXPECT_TRUE(mixer.GetFloat("MusicVolume", v));
    EXPECT_FLOAT_EQ(v, 0.25f);
    EXPECT_FLOAT_EQ(mixer.GroupVolume(engine::AudioGroup::SFX), 0.8f);
    // Unknown names are refused with false, and names are case-sensitive, so "musicvolume" is not
    // MusicVolume.
    EXPECT_FALSE(mixer.SetFloat("MasterVolume", 0.5f));
    EXPECT_FALSE(mixer.GetFloat("musicvolume", v));
    // The mixer is shared by the whole process, so full volume is put back for the tests that
    // follow.
    mixer.SetFloat("MusicVolume", 1.f);
    mixer.SetFloat("SFXVolume", 1.f);
}

TEST(WavHeader, LengthFromTheHeaderAndClearErrorsForBadFiles) {
    const fs::path dir = fs::temp_directory_path() / ("sd-wav-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    WriteWav(dir / "ok.wav", 1.25);
    WriteWav(dir / "short.wav", 1.0, true);
    { std::ofstream(dir / "text.wav") << "not a sound"; }
    auto ok = engine::WavFile::Read((dir / "ok.wav").string());
    ASSERT_TRUE(ok) << ok.Error();
    EXPECT_NEAR(ok->Seconds, 1.25, 1e-9);
    EXPECT_EQ(ok->SampleRate, 8000);
    auto cut = engine::WavFile::Read((dir / "short.wav").string());
    ASSERT_TRUE(cut) << cut.Error();
    // The header claims 16000 bytes and 8000 are there; at 16000 bytes a second that makes 0.5 s.
    // The length follows what the file holds, and a short file is not an error.
    EXPECT_NEAR(cut->Seconds, 0.5, 1e-9) << "a header claiming more data than the file holds";
    auto text = engine::WavFile::Read((dir / "text.wav").string());
    EXPECT_FALSE(text);
    EXPECT_NE(text.Error().find("not a WAV file"), std::string::npos);
    // A missing file comes back as a failed result, as bad content does.
    EXPECT_FALSE(engine::WavFile::Read((dir / "none.wav").string()));
    fs::remove_all(dir);
}

TEST_F(NullAudio, EveryVoicePlaysAtTheMixersHeadroom) {
    auto& mixer = engine::AudioMixer::Get();
    std::vector<engine::AudioSystem::VoiceEvent> told;
    // The listener holds a reference to the local list, so it has to be removed before the test
    // body ends; the engine outlives that list.
    engine::AudioSystem::Get()->SetVoiceListener([&](const auto& e) { told.push_back(e); });
    mixer.SetHeadroom(0.5f);
    ASSERT_TRUE(mixer.SetFloat("SFXVolume", 0.8f));
    Source->SetVolume(0.5f);
    Source->Play();                      // 0.5 x 0.8 x 0.5
    Source->PlayOneShot("Audio/Music", 0.5f); // 0.25 x 0.8 x 0.5
    // The running voice is told its volume again and must still get 0.2. Applying the headroom to
    // the already scaled value would give 0.1.
    Eng->Frame();                        // volumes applied again
    mixer.SetHeadroom(1.f);
    (void)mixer.SetFloat("SFXVolume", 1.f);
    engine::AudioSystem::Get()->SetVoiceListener({});
    using Kind = engine::AudioSystem::VoiceEvent::Kind;
    // At least three, since later events, such as one for the second voice, are not pinned down.
    ASSERT_GE(told.size(), 3u);
    EXPECT_EQ(told[0].What, Kind::Start);
    EXPECT_NEAR(told[0].Volume, 0.2f, 1e-6f);
    EXPECT_NE(told[0].File.find("Slap.wav"), std::string::npos);
    EXPECT_EQ(told[1].What, Kind::Start);
    EXPECT_NEAR(told[1].Volume, 0.1f, 1e-6f);
    EXPECT_EQ(told[2].What, Kind::Volume);
    EXPECT_NEAR(told[2].Volume, 0.2f, 1e-6f);
}

} // namespace
