// The engine demo scene photographed headless, checked by sampling regions: shapes in the
// world, plain and filled widgets, the title text, in both orientations.
#include "support/ProcessTempDir.h"
#include "engine/app/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/content/EngineDemoScene.h"
#include "support/ShotImage.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::Pixel;
using Shot = testsupport::ShotImage;

// The directory object is static, so it is made on the first call and shared by every test in this
// process. Asking again for the same name is how a test gets back to a file it named earlier, as
// with "never.png" below.
std::string TempFile(const std::string& name) {
    static const testsupport::ProcessTempDir dir("sd-render");
    return dir.File(name);
}

// Builds a headless engine with the demo scene loaded and one frame already run. The checks are
// EXPECT rather than ASSERT because gtest's ASSERT macros return without a value and can't be used
// in a function that returns one. A failed step is therefore reported, but the engine still goes
// back to the caller.
std::unique_ptr<engine::Engine> DemoEngine(int w, int h) {
    engine::EngineConfig cfg;
    cfg.Headless = true;
    cfg.ResourcesDir = SLAPDUEL_SOURCE_DIR "/resources";
    cfg.Width = w;
    cfg.Height = h;
    auto eng = std::make_unique<engine::Engine>(cfg);
    engine::RenderSettings video;
    video.Mode = engine::RenderMode::Headless;
    video.Width = w;
    video.Height = h;
    auto started = eng->AddSystem<engine::RenderSystem>(video).Init();
    EXPECT_TRUE(started) << started.Error();
    eng->AddSystem<engine::UISystem>();
    slapduel::RegisterEngineDemoScene(eng->Services.Scenes);
    EXPECT_TRUE(eng->Services.Scenes.LoadSceneNow(slapduel::EngineDemoSceneName));
    eng->Frame();
    return eng;
}

constexpr Pixel Pink{251, 116, 146}; // the top of the demo studio's Pillow Brawl video
constexpr Pixel Red{0xe5, 0x39, 0x35}, Blue{0x42, 0xa5, 0xf5}, Yellow{0xff, 0xd5, 0x4f}, Track{0x55, 0x5a, 0x70};

TEST(DemoSceneShot, LandscapeShowsShapesWidgetsAndText) {
    auto eng = DemoEngine(1280, 720);
    const auto file = TempFile("demo-landscape.png");
    ASSERT_EQ(eng->FindSystem<engine::RenderSystem>()->Screenshot(file).Error(), "");
    Shot shot(file);
    ASSERT_TRUE(shot.Ok());
    ASSERT_EQ(shot.Width(), 1280);
    ASSERT_EQ(shot.Height(), 720);
    // World (camera 5 units half height: 72 px per unit, origin at the centre, y up).
    EXPECT_GT(shot.Count(83, 552, 20, 20, Red), 380) << "red rectangle at world (-7.6, -2.8)";
    // At 72 px per unit the ellipse's centre falls at x = 640 - 4.0 * 72 = 352 and y = 360 + 2.8 *
    // 72 = 561.6, the middle of this 20 by 20 sample. More than 380 of the 400 pixels must match,
    // which leaves a small margin for stray ones.
    EXPECT_GT(shot.Count(342, 552, 20, 20, Blue), 380) << "blue ellipse at world (-4.0, -2.8)";
    // UI: the plain rounded "Show alert" button, the slider's fill and track, the title.
    EXPECT_GT(shot.Count(95, 420, 20, 50, Red), 900) << "Show alert button, left of its label";
    EXPECT_GT(shot.Count(870, 232, 30, 12, Blue), 340) << "slider fill at 25%";
    EXPECT_GT(shot.Count(1100, 232, 60, 12, Track), 700) << "slider track";
    EXPECT_GT(shot.Count(440, 20, 400, 60, Yellow), 2000) << "title text";
    // The upper bound is 400 * 60 / 2 = 12000 pixels. Together with the lower bound of 2000 it
    // rejects both a missing title and a solid yellow rectangle.
    EXPECT_LT(shot.Count(440, 20, 400, 60, Yellow), 400 * 60 / 2) << "title is text, not a block";
    EXPECT_GT(shot.Count(580, 152, 120, 10, Pink, 32), 1000) << "the top of the video's picture";
}

TEST(DemoSceneShot, PortraitUsesThePortraitLayouts) {
    auto eng = DemoEngine(720, 1280);
    const auto file = TempFile("demo-portrait.png");
    ASSERT_EQ(eng->FindSystem<engine::RenderSystem>()->Screenshot(file).Error(), "");
    Shot shot(file);
    ASSERT_TRUE(shot.Ok());
    ASSERT_EQ(shot.Width(), 720);
    // The button panel is centred in portrait: "Show alert" sits in the middle column.
    EXPECT_GT(shot.Count(225, 420, 20, 50, Red), 900);
    // This is where the landscape test finds the button. Fewer than 100 of the 1000 sampled pixels
    // may be red, so a portrait frame still laid out as landscape fails even if something red
    // covers the middle column.
    EXPECT_LT(shot.Count(95, 420, 20, 50, Red), 100);
}

TEST(DemoSceneShot, TextIsDrawnAgainOnlyWhenItChanges) {
    auto eng = DemoEngine(1280, 720);
    auto* renderer = eng->FindSystem<engine::RenderSystem>();
    // Draws once before reading the counter, so textures made for the first drawing of a text
    // don't count as repeats.
    renderer->DrawFrame();
    const int made = renderer->TextTexturesMade();
    for (int i = 0; i < 5; ++i) renderer->DrawFrame();
    EXPECT_EQ(renderer->TextTexturesMade(), made);
    // One text changes and two frames follow: the first may make one new texture, the second must
    // reuse it, hence exactly made + 1.
    engine::GameObject::FindByPath("DemoCanvas/Panel/ClickCount")->GetComponent<engine::Text>()->SetText("Clicks: 9");
    renderer->DrawFrame();
    renderer->DrawFrame();
    EXPECT_EQ(renderer->TextTexturesMade(), made + 1);
}

TEST(DemoSceneShot, ScriptShotAndTapRunTheRealGame) {
    const auto script = TempFile("tap.txt"), png = TempFile("after-tap.png"), log = TempFile("tap.log");
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_TRUE(f);
        // The times put the shot after both taps and before the quit; a quit placed earlier would
        // leave no picture to check.
        std::fprintf(f, "0.2 tap DemoCanvas/Panel/PlayButton\n0.3 tap DemoCanvas/Panel/PlayButton\n0.5 shot %s\n0.6 quit\n",
                     png.c_str());
        std::fclose(f);
    }
    const std::string cmd = std::string(SLAPDUEL_BINARY) + " --headless --scene EngineDemo --data-dir " +
                            TempFile("data") + " --replay " + script + " --log " + log + " 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    Shot shot(png);
    ASSERT_TRUE(shot.Ok());
    // The command line gives no frame size, so this sample relies on the game's own default
    // placing the red rectangle where the 1280 by 720 frame does.
    EXPECT_GT(shot.Count(83, 552, 20, 20, Red), 380);
}

TEST(DemoSceneShot, TapOnAMissingObjectFailsTheScript) {
    const auto script = TempFile("bad-tap.txt");
    std::FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_TRUE(f);
    // The script would go on to quit normally, so the failure status below has to come from the
    // tap on the missing object.
    std::fprintf(f, "0.2 tap DemoCanvas/NoSuchButton\n0.3 quit\n");
    std::fclose(f);
    const std::string cmd = std::string(SLAPDUEL_BINARY) + " --no-render --scene EngineDemo --data-dir " +
                            TempFile("data") + " --replay " + script + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code. WEXITSTATUS means something only after
    // a normal exit, so that is checked first.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
}

TEST(DemoSceneShot, NoRenderRunsHaveNoScreenshots) {
    const auto script = TempFile("nr.txt");
    std::FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_TRUE(f);
    std::fprintf(f, "0.2 shot %s\n0.3 quit\n", TempFile("never.png").c_str());
    std::fclose(f);
    const std::string cmd = std::string(SLAPDUEL_BINARY) + " --no-render --scene EngineDemo --data-dir " +
                            TempFile("data") + " --replay " + script + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 3);
    // The exit status alone would not show whether a file was written before the script failed, so
    // its absence is checked too.
    EXPECT_FALSE(std::filesystem::exists(TempFile("never.png")));
}

} // namespace
