// The video player on real files in a headless engine at the fixed step: playing to the
// end, looping, stopping, pacing by the game clock, broken files and refused paths.
#include "VideoFiles.h"

#include "engine/app/Engine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/time/Time.h"
#include "engine/video/VideoPath.h"
#include "engine/video/VideoPlayer.h"
#include "engine/video/VideoWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace videotest;

// One headless engine, one scene and one player for each test. A test moves time on with Run,
// which hides the shell-running Run of videotest, and then reads the counters that the player's
// events raise. The first frame after Play stands at time 0, so n frames leave the clock at (n -
// 1) / 60 s: Run(0.6) is 36 frames and ends near 0.583 s.
struct VideoPlayerTest : ::testing::Test {
    std::unique_ptr<engine::Engine> Eng;
    // Belongs to a game object in the engine's scene, so it dangles once that object is destroyed
    // or Eng is reset.
    engine::VideoPlayer* Player = nullptr;
    int Ends = 0, Errors = 0;
    std::string LastError;

    void SetUp() override {
        // ColouredClip gives an empty name when ffmpeg fails. A fatal failure in SetUp makes gtest
        // skip the test body, so no test goes on with Player still null.
        ASSERT_FALSE(ColouredClip().empty()) << "ffmpeg could not make the test clip";
        engine::EngineConfig cfg;
        cfg.Headless = true;
        Eng = std::make_unique<engine::Engine>(cfg);
        Eng->Services.Scenes.Register("Video", [](engine::Scene&) {});
        ASSERT_TRUE(Eng->Services.Scenes.LoadSceneNow("Video"));
        Player = &engine::GameObject::Create("Screen")->AddComponent<engine::VideoPlayer>();
        Player->LoopPointReached.Subscribe([this](engine::VideoPlayer&) { ++Ends; });
        Player->ErrorReceived.Subscribe([this](engine::VideoPlayer&, const std::string& e) {
            ++Errors;
            LastError = e;
        });
    }
    // Members are destroyed in reverse order, which would take LastError away before Eng.
    // Resetting Eng here lets the player and its handlers go while the members they write to still
    // exist.
    void TearDown() override { Eng.reset(); }
    // Frames at the fixed 1/60 s step until `seconds` of game time have passed.
    void Run(double seconds) { Eng->Advance(seconds); }
};

TEST_F(VideoPlayerTest, PlaysToItsEndAndRaisesTheEndOnce) {
    ASSERT_TRUE(Player->Open(ColouredClip())) << Player->LastError();
    EXPECT_EQ(Player->Info().Width, ClipW);
    EXPECT_EQ(Player->Info().Height, ClipH);
    EXPECT_NEAR(Player->Info().FrameRate, ClipFps, 1e-6);
    ASSERT_TRUE(Player->Play());
    Run(0.6);
    EXPECT_TRUE(Player->IsPlaying());
    EXPECT_EQ(Ends, 0);
    Run(0.7); // past 1.2 s
    EXPECT_EQ(Ends, 1);
    EXPECT_FALSE(Player->IsPlaying());
    // Another second of frames would bring out a second end if the finished player went on
    // counting.
    Run(1.0);
    EXPECT_EQ(Ends, 1) << "the end is raised once";
    EXPECT_EQ(Errors, 0);
    EXPECT_FALSE(Player->IsPrepared()) << "the worker is gone once the video has ended";
}

TEST_F(VideoPlayerTest, TheEndComesWithTheLastPictureTime) {
    ASSERT_TRUE(Player->Open(ColouredClip()));
    ASSERT_TRUE(Player->Play());
    // Picture 11 shows from 1.1 s until 1.2 s; the end is raised on the step reaching 1.2 s.
    // The player's clock starts at 0 on the first frame after Play.
    for (int guard = 0; guard < 600 && Player->IsPlaying() && Player->Time() < 1.2 - 1.0 / 60 - 1e-6; ++guard)
        Eng->Frame();
    // The loop leaves at step 71, about 1.183 s, one step short of the end. Its guard of 600
    // frames keeps a clock that does not move from hanging the test.
    EXPECT_EQ(Ends, 0);
    EXPECT_EQ(Player->Frame(), ClipPictures - 1);
    // This is step 72, and 72 / 60 is exactly 1.2 s.
    Eng->Frame();
    EXPECT_NEAR(Player->Time(), 1.2, 1e-4);
    EXPECT_EQ(Ends, 1);
}

TEST_F(VideoPlayerTest, LoopsAndRaisesTheEndAtEveryPass) {
    Player->IsLooping = true;
    ASSERT_TRUE(Player->Open(ColouredClip()));
    ASSERT_TRUE(Player->Play());
    // About 81 frames: the clock has run 80 / 60 = 1.333 s, which is 0.133 s into the second pass.
    Run(1.35);
    EXPECT_EQ(Ends, 1);
    EXPECT_TRUE(Player->IsPlaying());
    EXPECT_EQ(Player->Frame(), 1) << "the second pass is at its picture 1 at 1.35 s";
    // Now 2.533 s have been played, two passes of 1.2 s and again 0.133 s, so exactly one more end
    // is due.
    Run(1.2);
    EXPECT_EQ(Ends, 2);
    EXPECT_TRUE(Player->IsPlaying());
    // Cleared in the middle of the third pass, so the flag has to be looked at when a pass ends,
    // not just when playing starts. That end falls at 3.6 s and the frames below run to about
    // 3.833 s.
    Player->IsLooping = false;
    Run(1.3);
    EXPECT_EQ(Ends, 3);
    EXPECT_FALSE(Player->IsPlaying());
    EXPECT_EQ(Errors, 0);
}

TEST_F(VideoPlayerTest, PacingFollowsTheGameClockPictureByPicture) {
    ASSERT_TRUE(Player->Open(ColouredClip()));
    ASSERT_TRUE(Player->Play());
    Eng->Frame(); // the frame of Play shows picture 0 at time 0
    // Step 66 is 1.1 s, where the last picture comes up. Checking before each Frame call ties
    // every step to its own time, so a picture that is one step early or late fails here.
    for (int step = 0; step <= 66; ++step) {
        const double t = step / 60.0;
        // Each picture lasts six steps: step 5 gives 0.83 and picture 0, step 6 gives 1.0 and
        // picture 1. The small addition keeps a product just under a whole number from being cut
        // down to the picture before.
        const int expected = int(t * ClipFps + 1e-6);
        ASSERT_NEAR(Player->Time(), t, 1e-4);
        ASSERT_EQ(Player->Frame(), expected) << "at " << t << " s";
        Eng->Frame();
    }
}

TEST_F(VideoPlayerTest, AStoppedGameClockHoldsThePicture) {
    ASSERT_TRUE(Player->Open(ColouredClip()));
    ASSERT_TRUE(Player->Play());
    Run(0.35);
    const auto shown = Player->Frame();
    // The clock is held at about 0.333 s, inside picture 3. The two seconds run next are longer
    // than the whole clip, so a player pacing itself by anything but game time would reach its
    // end.
    engine::Time::SetScale(0.f);
    Run(2.0);
    EXPECT_EQ(Player->Frame(), shown);
    EXPECT_EQ(Ends, 0);
    // Playing goes on from where it was held: 0.333 s and one more second pass the end at 1.2 s.
    engine::Time::SetScale(1.f);
    Run(1.0);
    EXPECT_EQ(Ends, 1);
}

TEST_F(VideoPlayerTest, StopMidwayFreesTheWorkerAndPlayStartsOver) {
    // The count covers all workers, not just this player's, so the test compares it with its
    // starting value and not with zero.
    const int before = engine::VideoWorker::LiveThreads();
    ASSERT_TRUE(Player->Open(ColouredClip()));
    ASSERT_TRUE(Player->Play());
    Run(0.5);
    EXPECT_EQ(engine::VideoWorker::LiveThreads(), before + 1);
    Player->Stop();
    // Read straight after Stop with no frame in between: Stop may not return before the worker has
    // been counted out.
    EXPECT_EQ(engine::VideoWorker::LiveThreads(), before);
    EXPECT_FALSE(Player->IsPlaying());
    Run(2.0);
    EXPECT_EQ(Ends, 0) << "a stopped video never ends";
    ASSERT_TRUE(Player->Play()); // opens Url again, from the start
    Eng->Frame();
    EXPECT_EQ(Player->Frame(), 0);
    Run(1.3);
    EXPECT_EQ(Ends, 1);
}

TEST_F(VideoPlayerTest, DestroyingThePlayerMidwayEndsItsThread) {
    const int before = engine::VideoWorker::LiveThreads();
    ASSERT_TRUE(Player->Open(ColouredClip()));
    ASSERT_TRUE(Player->Play());
    Run(0.2);
    // Player must not be used after this. The count is read one frame later, which leaves the
    // engine that frame to carry out the destruction.
    engine::GameObject::Destroy(&Player->Owner());
    Eng->Frame();
    EXPECT_EQ(engine::VideoWorker::LiveThreads(), before);
}

// Files that are not playable videos: each is an error, never an end of playback.
TEST_F(VideoPlayerTest, BrokenFilesAreErrorsNeverEnds) {
    const std::string clip = ColouredClip();
    // Name labels the failing case in the test's output, and File is what Open gets.
    struct Case {
        const char* Name;
        std::string File;
        bool OpenFails; // refused at Open; otherwise it fails while playing
    };
    // The playlist and the concat script both point at the good clip, so a reader that went by
    // their contents would play it and the case would fail. The wide clip is 4112 across, just
    // over the limit of 4096. The two cut copies keep 20 and 80 percent of the bytes.
    const Case cases[] = {
        {"missing", (Folder() / "no-such.mp4").string(), true},
        {"empty", WriteFile("empty.mp4", ""), true},
        {"garbage", WriteFile("garbage.mp4", std::string(4096, '\x5a')), true},
        {"cut in its index", CutCopy(clip, "index.mp4", 0.2), false},
        {"cut in its pictures", CutCopy(clip, "pictures.mp4", 0.8), false},
        {"a playlist named .mp4",
         WriteFile("list.mp4", "#EXTM3U\n#EXTINF:1,\n" + clip + "\n#EXT-X-ENDLIST\n"), true},
        {"a concat script named .mp4", WriteFile("concat.mp4", "ffconcat version 1.0\nfile '" + clip + "'\n"),
         true},
        {"a folder", Folder().string(), true},
        {"wider than 4096", WideClip(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // One player and its handlers serve all the cases, so the counters start afresh for each.
        // This also shows that a failed file does not keep the player from taking the next one.
        Ends = Errors = 0;
        // For the cut files a refusal at this point is accepted too. What counts is the common
        // result below: one error event, no end and a player that is not playing, whichever way
        // the failure came.
        auto opened = Player->Open(c.File);
        if (c.OpenFails) {
            EXPECT_FALSE(opened);
            EXPECT_FALSE(opened.Error().empty());
        } else if (opened) {
            ASSERT_TRUE(Player->Play());
            Run(2.0);
        }
        EXPECT_EQ(Errors, 1);
        EXPECT_EQ(Ends, 0);
        EXPECT_FALSE(Player->IsPlaying());
        EXPECT_FALSE(Player->LastError().empty());
        EXPECT_NE(Player->LastErrorKind(), engine::VideoError::None);
        // A broken file has to be reported as such, not as a decoder that took too long.
        EXPECT_NE(Player->LastErrorKind(), engine::VideoError::Stalled);
    }
}

// On the real clock (windowed runs) the player never waits for the decoder: a frame that
// comes late shows whatever picture is due by then, skipping the ones in between.
TEST_F(VideoPlayerTest, OnTheRealClockLatePicturesAreSkippedNotWaitedFor) {
    engine::Time::State().FixedStep = false;
    ASSERT_TRUE(Player->Open(ColouredClip()));
    ASSERT_TRUE(Player->Play());
    // A frame of zero length leaves the clock where it is but lets the player pick up what the
    // worker has decoded. The loop repeats this with 5 ms sleeps, for at least a second in all,
    // until Frame stops being negative, its value while no picture is shown.
    Eng->Frame(0.f);
    for (int i = 0; i < 200 && Player->Frame() < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Eng->Frame(0.f);
    }
    ASSERT_EQ(Player->Frame(), 0);
    // At ten pictures a second, 0.55 s falls in the middle of picture 5, well away from the change
    // to the next one.
    Eng->Frame(0.55f); // a long frame: the clock jumps to 0.55 s
    for (int i = 0; i < 200 && Player->Frame() < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Eng->Frame(0.f);
    }
    EXPECT_EQ(Player->Frame(), 5) << "pictures 1 to 4 are skipped";
    // The clock is now at 1.55 s, past the end, but the end may need further frames until the
    // worker has caught up.
    Eng->Frame(1.0f);
    for (int i = 0; i < 200 && Ends == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Eng->Frame(0.f);
    }
    EXPECT_EQ(Ends, 1);
    EXPECT_EQ(Errors, 0);
}

TEST_F(VideoPlayerTest, PlayWithABadUrlReportsTheError) {
    // Url is set without Open, so it is Play that opens the file and has to pass on the failure,
    // both as its result and as one event.
    Player->Url = (Folder() / "no-such.mp4").string();
    EXPECT_FALSE(Player->Play());
    EXPECT_EQ(Errors, 1);
    EXPECT_FALSE(Player->IsPlaying());
    Run(0.5);
    EXPECT_EQ(Ends, 0);
}

TEST(VideoPath, AddressesAndProtocolsAreRefused) {
    // A scheme in front is enough for a refusal, even file: with a path on this machine. The
    // message is checked as well, so that a refusal for another reason does not count.
    for (const char* url : {"http://example.com/ad.mp4", "https://127.0.0.1/a.mp4", "concat:/a.mp4|/b.mp4",
                            "pipe:0", "file:/tmp/a.mp4", "data:video/mp4;base64,AA", "rtmp://x/y",
                            "tcp://127.0.0.1:80", "crypto+file:/a"}) {
        SCOPED_TRACE(url);
        auto r = engine::VideoPath::Check(url, "");
        EXPECT_FALSE(r);
        EXPECT_NE(r.Error().find("not a local file"), std::string::npos) << r.Error();
    }
}

TEST(VideoPath, OnlyFilesInsideTheRootAreTaken) {
    const auto root = Folder() / "cache";
    const auto inside = root / "1022" / "a.mp4";
    // WriteFile makes no folders and reports no failure, so they have to exist first.
    fs::create_directories(inside.parent_path());
    // The name begins with that of the root, so a plain comparison of the leading characters would
    // take this folder for a part of it.
    fs::create_directories(Folder() / "cache-other");
    WriteFile("cache/1022/a.mp4", "x");
    WriteFile("cache-other/b.mp4", "x");
    WriteFile("outside.mp4", "x");
    std::error_code ec;
    // One link is a file and the other a folder, both lying in the root and leading out of it. The
    // error_code form does not throw, for instance when a repeated run in the same process finds
    // the links already there.
    fs::create_symlink(Folder() / "outside.mp4", root / "link.mp4", ec);
    fs::create_symlink(Folder(), root / "up", ec);

    // A slash after the root and a path that leaves a folder and comes back must not change the
    // answer.
    EXPECT_TRUE(engine::VideoPath::Check(inside.string(), root.string()));
    EXPECT_TRUE(engine::VideoPath::Check(inside.string(), root.string() + "/"));
    EXPECT_TRUE(engine::VideoPath::Check((root / "1022" / ".." / "1022" / "a.mp4").string(), root.string()));
    // Here the text of a path says little: three of these begin with the root's own path and still
    // end outside it.
    for (const fs::path& p :
         {Folder() / "outside.mp4", root / ".." / "outside.mp4", Folder() / "cache-other" / "b.mp4",
          root / "link.mp4", root / "up" / "outside.mp4"}) {
        SCOPED_TRACE(p.string());
        auto r = engine::VideoPath::Check(p.string(), root.string());
        EXPECT_FALSE(r);
        EXPECT_NE(r.Error().find("outside the video folder"), std::string::npos) << r.Error();
    }
}

TEST_F(VideoPlayerTest, APlayerWithARootRefusesFilesOutsideIt) {
    const auto root = Folder() / "root-only";
    fs::create_directories(root);
    Player->RootFolder = root.string();
    EXPECT_TRUE(Player->Open(ColouredClip()).Is(engine::VideoError::Refused));
    EXPECT_EQ(Errors, 1);
    fs::copy_file(ColouredClip(), root / "clip.mp4", fs::copy_options::overwrite_existing);
    EXPECT_TRUE(Player->Open((root / "clip.mp4").string())) << Player->LastError();
    Player->Url = "http://127.0.0.1:9/clip.mp4";
    // Stop lets go of the clip just opened, so Play has to open the new Url and meets the refusal.
    Player->Stop();
    EXPECT_FALSE(Player->Play());
    EXPECT_EQ(Errors, 2);
}

TEST_F(VideoPlayerTest, TheSoundTrackGoesToTheMixer) {
    const std::string clip = ClipWithSound();
    ASSERT_FALSE(clip.empty());
    auto* audio = engine::AudioSystem::Get();
    ASSERT_NE(audio, nullptr);
    // The mixer's count is a running total, so each part of the test works with a difference.
    const long long before = audio->StreamedSamples();
    ASSERT_TRUE(Player->Open(clip)) << Player->LastError();
    EXPECT_TRUE(Player->Info().HasAudio);
    ASSERT_TRUE(Player->Play());
    Run(1.2);
    EXPECT_EQ(Ends, 1);
    // About a second of stereo at 44.1 kHz, give or take the encoder's padding.
    const long long samples = audio->StreamedSamples() - before;
    // Both channels count: one second is 88200 samples, and the bounds are 70560 and 105840.
    EXPECT_GT(samples, 2 * 44100 * 8 / 10);
    EXPECT_LT(samples, 2 * 44100 * 12 / 10);

    // Set before Open, so the same clip now plays without adding a single sample to the total.
    Player->PlayAudio = false;
    const long long quiet = audio->StreamedSamples();
    ASSERT_TRUE(Player->Open(clip));
    ASSERT_TRUE(Player->Play());
    Run(1.2);
    EXPECT_EQ(audio->StreamedSamples(), quiet);
}

// SDL's dummy driver is a real mixer device without speakers: the stream voice is a mixer
// channel whose effect is fed from the decoder, and stopping midway halts it cleanly.
TEST_F(VideoPlayerTest, TheSoundTrackPlaysOnAMixerChannelAndStopsWithThePlayer) {
    const std::string clip = ClipWithSound();
    ASSERT_FALSE(clip.empty());
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The driver name has to be in the environment before the device is opened, as SDL reads it
    // when its audio starts.
    auto* audio = engine::AudioSystem::Get();
    if (!audio->OpenDevice()) GTEST_SKIP() << "no dummy sound device";
    std::vector<engine::AudioSystem::VoiceEvent> events;
    audio->SetVoiceListener([&](const engine::AudioSystem::VoiceEvent& e) { events.push_back(e); });
    for (int pass = 0; pass < 3; ++pass) {
        // Drops the events of the pass before, so that the first one is this pass's Start.
        events.clear();
        ASSERT_TRUE(Player->Open(clip)) << Player->LastError();
        ASSERT_TRUE(Player->Play());
        Run(0.4);
        Player->Pause();
        Run(0.2);
        ASSERT_TRUE(Player->Play());
        Run(0.2);
        // Only 0.6 s of the one-second clip have been played, since the pause does not count. The
        // Stop event therefore comes from this call and not from the end of the clip.
        Player->Stop();
        using Kind = engine::AudioSystem::VoiceEvent::Kind;
        ASSERT_GE(events.size(), 4u);
        EXPECT_EQ(events.front().What, Kind::Start);
        // This is the voice's own flag; the video itself is not set to loop.
        EXPECT_TRUE(events.front().Loop);
        EXPECT_EQ(events[1].What, Kind::Pause);
        EXPECT_EQ(events[2].What, Kind::Resume);
        EXPECT_EQ(events.back().What, Kind::Stop);
    }
    // The listener holds a reference to the local events, and TearDown destroys the engine after
    // that vector is gone.
    audio->SetVoiceListener(nullptr);
}

TEST_F(VideoPlayerTest, PlayOnAwakePlaysTheUrlFromTheFirstFrame) {
    auto& other = engine::GameObject::Create("Other")->AddComponent<engine::VideoPlayer>();
    // Url and PlayOnAwake are set after AddComponent and still count, because the player looks at
    // them no earlier than the first frame.
    other.Url = ColouredClip();
    other.PlayOnAwake = true;
    int ends = 0;
    other.LoopPointReached.Subscribe([&](engine::VideoPlayer&) { ++ends; });
    Eng->Frame();
    EXPECT_TRUE(other.IsPlaying());
    EXPECT_EQ(other.Frame(), 0);
    Run(1.3);
    EXPECT_EQ(ends, 1);
}

} // namespace
