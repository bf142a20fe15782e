// A video drawn in a UI raw image, photographed headless: the picture due at the game time
// is the one on screen, every run, and a run that draws nothing makes no texture at all.
#include "VideoFiles.h"

#include "engine/app/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiBuild.h"
#include "engine/video/VideoPlayer.h"
#include "support/ShotImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace videotest;
using testsupport::Pixel;

// An engine with a renderer and a UI holding one panel, on which the raw image and the player sit
// together. Eng owns everything the two pointers lead to.
struct Screen {
    std::unique_ptr<engine::Engine> Eng;
    engine::VideoPlayer* Player = nullptr;
    engine::RawImage* Raw = nullptr;

    explicit Screen(engine::RenderMode mode) {
        engine::EngineConfig cfg;
        cfg.Headless = true;
        Eng = std::make_unique<engine::Engine>(cfg);
        engine::RenderSettings video;
        video.Mode = mode;
        auto started = Eng->AddSystem<engine::RenderSystem>(video).Init();
        // A constructor cannot use the ASSERT macros, which return from the function, so failures
        // here are recorded and building goes on.
        EXPECT_TRUE(started) << started.Error();
        Eng->AddSystem<engine::UISystem>();
        Eng->Services.Scenes.Register("Video", [](engine::Scene&) {});
        EXPECT_TRUE(Eng->Services.Scenes.LoadSceneNow("Video"));
        auto* canvas = engine::ui::CanvasRoot("Canvas");
        // The grey is in none of the palette's colours, so the tests can tell the backdrop from
        // the clip.
        canvas->AddComponent<engine::Image>().Tint = engine::Color::Rgba(90, 90, 90);
        // A 4:3 panel in the middle of the 1280x720 frame, where the clip is drawn.
        auto* panel =
            engine::ui::Element("Video", canvas, engine::RectLayout::At({0.5f, 0.5f}, {0, 0}, {640, 480}));
        Raw = &panel->AddComponent<engine::RawImage>();
        // White leaves the picture's colours unchanged, which the comparison with Expected needs.
        Raw->Tint = engine::Color::Rgba(255, 255, 255);
        Player = &panel->AddComponent<engine::VideoPlayer>();
    }
    // Stops at the first frame that reaches t, and draws none if the clock is already there. It
    // also stops when the video ends, so a time past the end means playing to the end.
    void RunToClock(double t) {
        for (int guard = 0; guard < 600 && Player->IsPlaying() && Player->Time() < t - 1e-6; ++guard)
            Eng->Frame();
    }
    // A failed screenshot is recorded as a test failure, but the name is still returned; callers
    // check that the image could be read.
    std::string Shot(const std::string& name) {
        const std::string file = (Folder() / name).string();
        EXPECT_EQ(Eng->FindSystem<engine::RenderSystem>()->Screenshot(file).Error(), "");
        return file;
    }
};

// Follows the palette round: picture 9 has the colour of picture 1, {40, 200, 60}.
Pixel Expected(int picture) {
    const Rgb c = Palette[picture % 8];
    return {c.R, c.G, c.B};
}

TEST(VideoShot, ThePictureDueAtTheGameTimeIsOnScreen) {
    ASSERT_FALSE(ColouredClip().empty());
    // The second run builds a new engine, so nothing drawn in the first can help it.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Screen screen(engine::RenderMode::Headless);
        ASSERT_TRUE(screen.Player->Open(ColouredClip())) << screen.Player->LastError();
        ASSERT_TRUE(screen.Player->Play());
        // Needed for picture 0: the clock already stands at 0, so RunToClock(0) would draw no
        // frame and there would be no picture to look at.
        screen.Eng->Frame();
        // In rising order, because one player runs through them all and its clock only moves
        // forward.
        for (int k : {0, 3, 5, 9}) {
            SCOPED_TRACE(k);
            screen.RunToClock(double(k) / ClipFps);
            EXPECT_EQ(screen.Player->Picture()->Width, ClipW) << "a picture drawn larger is not scaled up";
            // The panel covers 320..960 by 120..600, and the area counted lies ten pixels inside
            // it. Each channel may be off by 16, as the clip's coding is lossy, and 95 percent of
            // the pixels must match.
            testsupport::ShotImage shot(screen.Shot("picture-" + std::to_string(k) + ".png"));
            ASSERT_TRUE(shot.Ok());
            // The panel shows picture k, edge to edge; the backdrop around it stays grey.
            EXPECT_GT(shot.Count(330, 130, 620, 460, Expected(k), 16), 620 * 460 * 95 / 100);
            EXPECT_GT(shot.Count(20, 20, 200, 60, {90, 90, 90}, 4), 200 * 60 * 95 / 100);
        }
    }
}

TEST(VideoShot, ARunThatDrawsNothingDecodesWithoutPictures) {
    Screen screen(engine::RenderMode::None);
    ASSERT_TRUE(screen.Player->Open(ColouredClip()));
    int ends = 0;
    screen.Player->LoopPointReached.Subscribe([&](engine::VideoPlayer&) { ++ends; });
    ASSERT_TRUE(screen.Player->Play());
    // Halfway between pictures 5 and 6, so rounding cannot change which one is due.
    screen.RunToClock(0.55);
    EXPECT_EQ(screen.Player->Frame(), 5);
    ASSERT_NE(screen.Player->Picture(), nullptr);
    // The picture still exists and is numbered, but carries no pixels, so there is nothing to
    // upload.
    EXPECT_TRUE(screen.Player->Picture()->Rgba.empty());
    EXPECT_EQ(screen.Player->Texture(), 0);
    EXPECT_EQ(screen.Raw->TextureId, 0);
    screen.RunToClock(1.3);
    EXPECT_EQ(ends, 1);
}

TEST(VideoShot, AHouseAdVideoPlaysInAPortraitPanel) {
    Screen screen(engine::RenderMode::Headless);
    auto* rect = screen.Raw->Owner().GetComponent<engine::RectTransform>();
    // Changed before Open, so the size is settled when decoding starts. Both sides are three
    // quarters of the video's, which keeps its shape.
    rect->Layout.Size = {270, 480}; // the demo videos are 360x640
    screen.Player->RootFolder = SLAPDUEL_SOURCE_DIR "/resources/demo/files";
    ASSERT_TRUE(
        screen.Player->Open(SLAPDUEL_SOURCE_DIR "/resources/demo/files/1022/pillowbrawl_video_v1.mp4"))
        << screen.Player->LastError();
    EXPECT_EQ(screen.Player->Info().Width, 360);
    EXPECT_EQ(screen.Player->Info().Height, 640);
    ASSERT_TRUE(screen.Player->Play());
    screen.RunToClock(1.5);
    EXPECT_EQ(screen.Player->Frame(), 36) << "24 pictures a second";
    ASSERT_NE(screen.Player->Picture(), nullptr);
    EXPECT_EQ(screen.Player->Picture()->Width, 270) << "scaled down to the panel before the upload";
    EXPECT_EQ(screen.Player->Picture()->Height, 480);
    testsupport::ShotImage shot(screen.Shot("house-ad-video.png"));
    ASSERT_TRUE(shot.Ok());
    // The panel (505..775 x 120..600) is covered by the video, not the grey backdrop or the tint.
    EXPECT_LT(shot.Count(505, 120, 270, 480, {90, 90, 90}, 4), 270 * 480 / 20);
    // Looser than the grey bound, half the panel and not a twentieth, since the video may have
    // white areas of its own.
    EXPECT_LT(shot.Count(505, 120, 270, 480, {255, 255, 255}, 4), 270 * 480 / 2);
    EXPECT_GT(shot.Count(20, 20, 200, 60, {90, 90, 90}, 4), 200 * 60 * 95 / 100);
}

TEST(VideoShot, APlayerWithNoImageConvertsAtMostTheFrameSize) {
    engine::EngineConfig cfg;
    cfg.Headless = true;
    engine::Engine eng(cfg);
    engine::RenderSettings video;
    video.Mode = engine::RenderMode::Headless;
    // With no raw image to give a size, the frame is the limit. The smaller of 320 / 360 and 240 /
    // 640 is 0.375, and 360 * 0.375 = 135.
    video.Width = 320;
    video.Height = 240;
    auto started = eng.AddSystem<engine::RenderSystem>(video).Init();
    ASSERT_TRUE(started) << started.Error();
    eng.Services.Scenes.Register("Video", [](engine::Scene&) {});
    ASSERT_TRUE(eng.Services.Scenes.LoadSceneNow("Video"));
    auto& player = engine::GameObject::Create("Player")->AddComponent<engine::VideoPlayer>();
    ASSERT_TRUE(player.Open(SLAPDUEL_SOURCE_DIR "/resources/demo/files/1023/goatkart_video_v1.mp4"));
    ASSERT_TRUE(player.Play());
    // Half a second of frames, ample for a first picture to be shown.
    for (int i = 0; i < 30; ++i)
        eng.Frame();
    ASSERT_NE(player.Picture(), nullptr);
    // 360x640 in a 320x240 frame: scaled to fit, its shape kept.
    EXPECT_EQ(player.Picture()->Width, 135);
    EXPECT_EQ(player.Picture()->Height, 240);
    EXPECT_NE(player.Texture(), 0) << "its texture is there for whoever draws it";
}

} // namespace
