// The sound controller on the null audio backend: music loops, the cross-fade
// ramp step by step, effects by sound type, saved volumes on the mixer, and the
// one-controller rule.
#include "FrontFixture.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "game/content/SoundBank.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"
#include "game/scenes/LMC_SFXController.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Halcyra::Loomcraft;
using fronttest::FrontRun;
using fronttest::MixerValue;

namespace {

// Every test starts with the controller made and its first frame run. Sound() reaches it through
// its singleton, and Music() and Effects() are its two separate sources, so tests can check that
// one is left alone while the other plays.
class SFXControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Content::CreateSFXController(), nullptr);
        Run.Eng().Frame(); // Start: the handshake with the game manager
    }
    LMC_SFXController& Sound() { return *LMC_SFXController::Instance(); }
    engine::AudioSource& Music() { return *Sound().BGAudioSource; }
    engine::AudioSource& Effects() { return *Sound().SFXAudioSource; }

    // The music source's volume and clip on every frame until both ramps are
    // over.
    struct Sample {
        float Volume;
        std::string Clip;
    };
    // Entry 0 is taken before any frame, so entry i is the state i frames after the call. The
    // length depends on `seconds` alone: 3.0 gives 180 frames and 181 entries, and callers must
    // pick enough time for both ramps to end.
    std::vector<Sample> RecordRamps(double seconds) {
        std::vector<Sample> samples{{Music().Volume(), Music().Clip}};
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            Run.Eng().Frame();
            samples.push_back({Music().Volume(), Music().Clip});
        }
        return samples;
    }

    FrontRun Run;
    engine::LogCapture Log;
};

TEST_F(SFXControllerTest, TheControllerIsAvailableAndAuthoredWithTheGamesSounds) {
    EXPECT_TRUE(GameManager::Instance().IsSFXControllerAvailable());
    EXPECT_NE(Run.World().PersistentScene().FindRoot("SFXController"), nullptr);
    EXPECT_EQ(Music().Group, engine::AudioGroup::Music);
    EXPECT_TRUE(Music().Loop);
    EXPECT_EQ(Effects().Group, engine::AudioGroup::SFX);
    for (auto type :
         {SoundType::GameSplash, SoundType::MenusMusic, SoundType::GamePlayMusic, SoundType::LevelComplete,
          SoundType::LevelFailed, SoundType::ButtonPressed, SoundType::CountDown,
          SoundType::VirtualItemPurchased, SoundType::SlapSound, SoundType::ShoutSound}) {
        // Looks for the real file on disk, because a clip name that leads nowhere would not show
        // up in checks that only compare names.
        const std::string path = engine::Resources::FullPath(Content::ClipFor(type), ".wav");
        EXPECT_TRUE(std::ifstream(path).good()) << path;
    }
}

TEST_F(SFXControllerTest, TheMenuLoopStartsOnceUntilStoppedOrReplaced) {
    Sound().PlayMusicLoop(SoundType::MenusMusic);
    EXPECT_TRUE(Sound().Initialized);
    EXPECT_EQ(Music().Clip, "Audio/MenusMusic");
    EXPECT_FLOAT_EQ(Music().Volume(), Content::MenusMusicVolume);
    EXPECT_TRUE(Music().IsPlaying());

    // A second call leaves the running loop alone (its volume included).
    Music().SetVolume(0.3f);
    // The volume set by hand is the probe: a restart would put the menu volume back in place of
    // 0.3.
    Sound().PlayMusicLoop(SoundType::MenusMusic);
    EXPECT_FLOAT_EQ(Music().Volume(), 0.3f);

    Sound().StopMusicLoop();
    EXPECT_FALSE(Sound().Initialized);
    EXPECT_FALSE(Music().IsPlaying());
    Sound().PlayMusicLoop(SoundType::MenusMusic);
    // Stopping cleared the flag, so this call is a real start again and replaces the 0.3 left over
    // from above.
    EXPECT_FLOAT_EQ(Music().Volume(), Content::MenusMusicVolume);
    EXPECT_TRUE(Music().IsPlaying());

    // The gameplay loop keeps the source volume and other types do nothing.
    Music().SetVolume(0.45f);
    Sound().PlayMusicLoop(SoundType::GamePlayMusic);
    EXPECT_EQ(Music().Clip, "Audio/GamePlayMusic");
    EXPECT_FLOAT_EQ(Music().Volume(), 0.45f);
    // An effect type is no music loop, so the gameplay clip set just before must stay.
    Sound().PlayMusicLoop(SoundType::SlapSound);
    EXPECT_EQ(Music().Clip, "Audio/GamePlayMusic");

    Sound().PauseMusicLoop();
    EXPECT_FALSE(Music().IsPlaying());
    EXPECT_TRUE(Music().IsPaused());
    Sound().ResumMusicLoop();
    EXPECT_TRUE(Music().IsPlaying());
}

TEST_F(SFXControllerTest, TheCrossFadeRampsBothWaysTowardTheGameplayVolumeInStepsOfTwoFrames) {
    // The numbers below rest on these two settings. A length of 0.5 s means progress of 2 per
    // second, or 1/30 for each frame of 1/60 s, and so about 30 steps for a ramp.
    ASSERT_FLOAT_EQ(Sound().GamePlayVolume, 0.6f);
    ASSERT_FLOAT_EQ(Sound().SoundFadeDuration, 0.5f);
    Sound().PlayMusicLoop(SoundType::MenusMusic);
    Run.Eng().Frame();
    Sound().CrossFadeMusicLoop(SoundType::GamePlayMusic);
    EXPECT_FALSE(Sound().Initialized);
    // The first step runs at once: the volume jumps to about 1 (one frame's
    // progress of 2/s).
    EXPECT_NEAR(Music().Volume(), 1.f - 0.4f / 30.f, 1e-4f);

    // Three seconds leave room for two ramps of about one second each, plus a settled tail.
    auto samples = RecordRamps(3.0);
    std::size_t switchAt = 0;
    // Finds the first frame on which the clip is no longer the menu's. If that never comes, the
    // index stops at the size, and the assertion below ends the test before it is used to read a
    // sample.
    while (switchAt < samples.size() && samples[switchAt].Clip == "Audio/MenusMusic")
        ++switchAt;
    ASSERT_LT(switchAt, samples.size()) << "the gameplay loop never started";

    // Out: falls from about 1 to the gameplay volume (not to 0), a step every
    // second frame.
    int outSteps = 0;
    for (std::size_t i = 1; i < switchAt; ++i) {
        EXPECT_LE(samples[i].Volume, samples[i - 1].Volume + 1e-6f) << "frame " << i;
        if (samples[i].Volume != samples[i - 1].Volume) {
            ++outSteps;
            // Also guards the index: the next line reads entry i - 2. A change at entry i is valid
            // only if i - 1 and i - 2 are equal, meaning the volume rested for a frame in between.
            ASSERT_GE(i, 2u) << "a step waits two frames";
            EXPECT_EQ(samples[i - 1].Volume, samples[i - 2].Volume) << "a step waits two frames, frame " << i;
        }
    }
    EXPECT_FLOAT_EQ(samples[switchAt - 1].Volume, 0.6f);
    // 31 steps of 1/30 in all, the first at the call; the last may find the
    // volume already there.
    EXPECT_GE(outSteps, 29);
    // The step made during the call lies before entry 0, so of the 31 steps at most 30 can appear
    // as changes between entries.
    EXPECT_LE(outSteps, 30);
    // The Out ramp takes about twice its length: 31 steps of two frames.
    EXPECT_NEAR(static_cast<double>(switchAt) / 60.0, 62.0 / 60.0, 3.0 / 60.0);

    // In: the gameplay clip starts at about 0 and rises to the gameplay volume.
    EXPECT_EQ(samples[switchAt].Clip, "Audio/GamePlayMusic");
    // The first step of the way in has already run when the new clip is seen: 1/30 of the way from
    // 0 to 0.6 is 0.02.
    EXPECT_NEAR(samples[switchAt].Volume, 0.6f / 30.f, 1e-4f);
    for (std::size_t i = switchAt + 1; i < samples.size(); ++i)
        EXPECT_GE(samples[i].Volume, samples[i - 1].Volume - 1e-6f) << "frame " << i;
    EXPECT_FLOAT_EQ(samples.back().Volume, 0.6f);
    EXPECT_TRUE(Music().IsPlaying());
    // Reaching the volume is not enough. A ramp that kept running would go on writing it and
    // override later changes.
    EXPECT_EQ(Run.World().RunningCoroutines(), 0u) << "both ramps have ended";
}

TEST_F(SFXControllerTest, ACrossFadeToAnotherTypeEndsWithNoClip) {
    Sound().PlayMusicLoop(SoundType::MenusMusic);
    Sound().CrossFadeMusicLoop(SoundType::LevelComplete);
    EXPECT_TRUE(Sound().Initialized) << "only the gameplay loop clears the menu flag";
    RecordRamps(3.0);
    // The music source has no clip for this type, so the fade ends with an empty one, while the
    // volume still ends at the gameplay level.
    EXPECT_EQ(Music().Clip, "");
    EXPECT_FLOAT_EQ(Music().Volume(), 0.6f);
}

TEST_F(SFXControllerTest, ARampOfNoLengthSwitchesTheMusicAtOnce) {
    for (float duration : {0.f, -1.f}) {
        SCOPED_TRACE(duration);
        // Clears the menu flag first, so that the next call really starts the menu loop on the
        // second pass too, whatever the first pass left playing.
        Sound().StopMusicLoop();
        Sound().PlayMusicLoop(SoundType::MenusMusic);
        Sound().SoundFadeDuration = duration;
        Sound().CrossFadeMusicLoop(SoundType::GamePlayMusic);
        // No frame has run since the call, so both ramps must have finished inside it, without
        // leaving a coroutine behind.
        EXPECT_EQ(Music().Clip, "Audio/GamePlayMusic");
        EXPECT_FLOAT_EQ(Music().Volume(), 0.6f);
        EXPECT_TRUE(Music().IsPlaying());
        EXPECT_EQ(Run.World().RunningCoroutines(), 0u);
        Run.Eng().Frame();
        Sound().CrossFadeMusicLoop(SoundType::MenusMusic);
        EXPECT_EQ(Music().Clip, "Audio/MenusMusic");
        EXPECT_EQ(Run.World().RunningCoroutines(), 0u);
    }
}

TEST_F(SFXControllerTest, EffectsPlayTheClipOfTheirSoundType) {
    // The order of the rows matters. The two music types set no clip on the effects source, so
    // they are expected to find the one from the row before them, ShoutSound. A new row belongs
    // above them, or their expected clip changes.
    const std::pair<SoundType, const char*> rows[] = {
        {SoundType::GameSplash, "Audio/GameSplash"},
        {SoundType::LevelComplete, "Audio/LevelComplete"},
        {SoundType::LevelFailed, "Audio/LevelFailed"},
        {SoundType::ButtonPressed, "Audio/ButtonPressed"},
        {SoundType::CountDown, "Audio/CountDown"},
        {SoundType::VirtualItemPurchased, "Audio/VirtualItemPurchased"},
        {SoundType::SlapSound, "Audio/SlapSound"},
        {SoundType::ShoutSound, "Audio/ShoutSound"},
        // The music types replay whatever the effects source holds.
        {SoundType::MenusMusic, "Audio/ShoutSound"},
        {SoundType::GamePlayMusic, "Audio/ShoutSound"},
    };
    for (auto [type, clip] : rows) {
        Sound().PlaySingleSFX(type);
        EXPECT_EQ(Effects().Clip, clip) << static_cast<int>(type);
        EXPECT_TRUE(Effects().IsPlaying()) << static_cast<int>(type);
    }
    EXPECT_TRUE(Music().Clip.empty()) << "effects never touch the music source";
}

TEST_F(SFXControllerTest, SavedVolumesReachTheMixerClampedWhileTheRecordKeepsThem) {
    struct Row {
        float Stored, Applied;
    } rows[] = {{1.f, 1.f}, {0.25f, 0.25f}, {0.f, 0.f}, {1.7f, 1.f}, {-0.5f, 0.f}};
    // For 1.7 the mixer must read 1 while the record still says 1.7; for -0.5 it must read 0.
    // Clamping belongs to the way to the mixer, not to the saved value.
    for (auto row : rows) {
        SCOPED_TRACE(row.Stored);
        SaveData::Instance->MusicVolume = row.Stored;
        SaveData::Instance->SFXVolume = row.Stored;
        Sound().LoadDefaultVolumes();
        EXPECT_FLOAT_EQ(MixerValue("MusicVolume"), row.Applied);
        EXPECT_FLOAT_EQ(MixerValue("SFXVolume"), row.Applied);
        EXPECT_FLOAT_EQ(SaveData::Instance->MusicVolume, row.Stored);
    }
    // The live setters write what they are given.
    Sound().SetMusicVolume(0.4f);
    Sound().SetSFXVolume(0.7f);
    EXPECT_FLOAT_EQ(MixerValue("MusicVolume"), 0.4f);
    EXPECT_FLOAT_EQ(MixerValue("SFXVolume"), 0.7f);
}

TEST_F(SFXControllerTest, ASecondControllerLeavesTheFirstPlayingAcrossSceneLoads) {
    LMC_SFXController* first = &Sound();
    Sound().PlayMusicLoop(SoundType::MenusMusic);
    // The scene's builder makes another controller, as a scene would that brings its own. It must
    // give way without disturbing the music already playing.
    Run.Eng().Services.Scenes.Register("Elsewhere", [](engine::Scene&) { Content::CreateSFXController(); });
    ASSERT_TRUE(Run.Eng().Services.Scenes.LoadSceneNow("Elsewhere"));
    Run.Eng().Advance(0.5);
    EXPECT_EQ(LMC_SFXController::Instance(), first);
    EXPECT_EQ(Run.World().FindObjectsOfType<LMC_SFXController>(true).size(), 1u);
    // Two sources are the first controller's music and effects. A third would be a remnant of the
    // second controller.
    EXPECT_EQ(Run.World().FindObjectsOfType<engine::AudioSource>(true).size(), 2u);
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_EQ(Music().Clip, "Audio/MenusMusic");
    EXPECT_TRUE(Sound().Initialized);
}

// The volumes are applied from the save file at the controller's start,
// clamped; the file keeps what it holds.
TEST(SFXControllerStart, AppliesTheSavedVolumesClampedAndLeavesTheFileAsItIs) {
    // The fixture is not used here because its SetUp makes the controller at once, and this test
    // needs the save file in place before that.
    FrontRun run;
    GameManager::Instance().InitializeGame(); // writes a fresh save file
    SaveData::Instance->MusicVolume = 2.5f;
    SaveData::Instance->SFXVolume = 0.35f;
    ASSERT_TRUE(LMC_SaveSystem::SaveProgress());
    // Replaces the record in memory with a new one, so the volumes checked below can only come
    // from the file.
    SaveData::Instance.reset();
    SaveData::Instance = std::make_unique<SaveData>();
    LMC_SaveSystem::LoadProgress();
    // Read before the controller exists. Comparing with it afterwards shows whether the start
    // wrote to the file.
    const std::string before = testsupport::ReadFile(run.SavePath());
    // Makes sure the file really holds the value above 1; if saving had clamped it, the checks
    // below would prove nothing.
    ASSERT_NE(before.find("2.5"), std::string::npos) << before;

    ASSERT_NE(Content::CreateSFXController(), nullptr);
    run.Eng().Frame();
    EXPECT_FLOAT_EQ(MixerValue("MusicVolume"), 1.f);
    EXPECT_FLOAT_EQ(MixerValue("SFXVolume"), 0.35f);
    EXPECT_EQ(testsupport::ReadFile(run.SavePath()), before);
    // The record in memory keeps 2.5 as well, although the mixer was given 1.
    EXPECT_FLOAT_EQ(SaveData::Instance->MusicVolume, 2.5f);
}

} // namespace
