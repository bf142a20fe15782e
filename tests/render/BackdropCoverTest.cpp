// Full-screen pictures on every screen shape: the menus' backdrop (splash, main menu,
// fighters) is drawn at one scale both ways, covering the frame, from the portrait picture on
// a screen taller than wide; and through a whole duel, the stage's backdrop covers everything
// the camera shows (no band beyond its edge) at an unstretched aspect.
#include "support/GameTestRun.h"
#include "support/ShotImage.h"

#include "engine/app/SimulationSystems.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageGeometry.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"
#include "game/content/MainMenuPanel.h"
#include "game/content/SplashScene.h"
#include "game/core/GameManager.h"
#include "game/duel/PlayerControllers.h"
#include "game/level/LMC_GamePlay.h"
#include "platform/native/RecordingNativeServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdlib>
#include <filesystem>

namespace {

using engine::Rect;
using engine::Vec2;

// One screen shape to test, in pixels. Name ends up both in the gtest case name and in the
// screenshot's file name, so it has to be unique and made of letters and digits.
struct Frame {
    int Width, Height;
    const char* Name;
};

TEST(ImageCover, CoversTheRectangleAtOneScale) {
    struct Case {
        Vec2 Texture;
        Rect Dest;
        Rect Expected;
    };
    // The expected scale is the larger of the two side ratios, with the overflow split evenly. In
    // the tall case 1280/720 = 1.778 beats 720/1280, so the width becomes 2275.56 and X is (720 -
    // 2275.56) / 2 = -777.78. In the last case the scale is 1 and X is 10 + (50 - 100) / 2 = -15.
    const Case cases[] = {
        {{1280, 720}, {0, 0, 1280, 720}, {0, 0, 1280, 720}},         // same shape
        {{1280, 720}, {0, 0, 720, 1280}, {-777.78f, 0, 2275.56f, 1280}}, // tall frame: sides cropped
        {{720, 1560}, {0, 0, 2520, 1080}, {0, -2190, 2520, 5460}},    // wide frame: top and bottom cropped
        {{100, 100}, {10, 20, 50, 100}, {-15, 20, 100, 100}},          // offset rectangle
    };
    for (const auto& c : cases) {
        const Rect r = engine::ImageGeometry::Cover(c.Texture, c.Dest);
        EXPECT_NEAR(r.X, c.Expected.X, 0.05f);
        EXPECT_NEAR(r.Y, c.Expected.Y, 0.05f);
        EXPECT_NEAR(r.W, c.Expected.W, 0.05f);
        EXPECT_NEAR(r.H, c.Expected.H, 0.05f);
        // Checked apart from the rectangle, so a picture drawn at two scales fails with its own
        // message.
        EXPECT_NEAR(r.W / r.H, c.Texture.X / c.Texture.Y, 1e-3f) << "stretched";
    }
}

// Gives each test a game run at the parameter's screen size, with recorded native services in
// place of the platform's. The tests add the systems they need themselves: the menu test draws
// real pictures, the duel test works from positions and sizes alone.
class BackdropCover : public ::testing::TestWithParam<Frame> {
protected:
    void SetUp() override {
        const auto frame = GetParam();
        // The run has to exist before the native services, which install themselves into its
        // engine.
        Run = std::make_unique<testsupport::GameTestRun>(SLAPDUEL_SOURCE_DIR "/resources", frame.Width, frame.Height);
        Native = std::make_unique<platform::ScopedRecordingNativeServices>(); // into the run's engine
    }
    // Strictly taller than wide; a square screen would count as landscape.
    bool Portrait() const { return GetParam().Height > GetParam().Width; }

    // Recorded native services in the run's engine, for as long as the run's world lives.
    std::unique_ptr<platform::ScopedRecordingNativeServices> Native;
    // Declared after Native so that it is destroyed before it: members go in reverse order, and
    // the world can still reach the recorded services while it shuts down.
    std::unique_ptr<testsupport::GameTestRun> Run;
};

// The picture a backdrop should show on this screen, as a surface.
SDL_Surface* LoadPicture(const std::string& sprite) {
    // Returns null if the file cannot be loaded; otherwise the caller owns the surface and must
    // free it.
    SDL_Surface* raw = IMG_Load(engine::Resources::FullPath(sprite, ".png").c_str());
    if (!raw) return nullptr;
    // Brought to one 32-bit format, since PixelOf reads four bytes per pixel.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    return argb;
}
// Reads one pixel of a 32-bit surface. Coordinates are clamped, so a sample that rounds to just
// past the edge takes the border pixel. The row step comes from the pitch, as rows may be padded
// beyond the width.
testsupport::Pixel PixelOf(SDL_Surface* s, int x, int y) {
    x = std::clamp(x, 0, s->w - 1);
    y = std::clamp(y, 0, s->h - 1);
    const Uint32 v = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return {r, g, b};
}

TEST_P(BackdropCover, MenuBackdropsAreNeverStretched) {
    const auto frame = GetParam();
    engine::AddSimulationSystems(*Run->Engine);
    // Headless mode at the frame's own size, so the screenshot's pixels match the sample
    // coordinates one to one.
    auto& renderer = Run->Engine->AddSystem<engine::RenderSystem>(engine::RenderSettings{
        .Mode = engine::RenderMode::Headless, .Width = frame.Width, .Height = frame.Height, .VSync = false});
    auto started = renderer.Init();
    ASSERT_TRUE(started) << started.Error();
    Run->Engine->AddSystem<engine::UISystem>();
    Halcyra::Loomcraft::GameManager::Instance().InitializeGame();
    // Registered here so that the loop can load the splash screen by name.
    Run->Engine->Services.Scenes.Register(slapduel::SplashSceneName, slapduel::BuildSplashScene);

    struct Screen {
        const char* Scene;
        const char* Root; // the panel whose backdrop is checked
    };
    for (const Screen screen : {Screen{"SplashScreen", "SplashCanvas"}, Screen{"GamePlay", "MainMenu"},
                                Screen{"GamePlay", "PlayerSelection"}}) {
        // Loaded afresh for each entry, even though two share a scene, because the loop hides most
        // of what it loaded.
        ASSERT_TRUE(Run->Engine->Services.Scenes.LoadSceneNow(screen.Scene));
        Run->Engine->Frame();
        // Only the backdrop shows: every other canvas and the panel's other parts are hidden.
        for (auto* canvas : engine::World::Current().FindObjectsOfType<engine::Canvas>())
            if (canvas->Owner().Parent() == nullptr) canvas->Owner().SetActive(canvas->Owner().Name == screen.Root);
        auto* root = engine::GameObject::FindByPath(screen.Root);
        ASSERT_NE(root, nullptr) << screen.Root;
        root->SetActive(true);
        for (auto& child : root->Children()) child->SetActive(child->Name == "Background");
        auto* image = root->FindChild("Background")->GetComponent<engine::Image>();
        // Mirrors the choice expected of the image: the portrait picture on a tall screen if one
        // is set, the ordinary one otherwise.
        const std::string sprite = Portrait() && !image->PortraitSprite.empty() ? image->PortraitSprite : image->Sprite;
        if (Portrait()) {
            EXPECT_NE(sprite.find("_portrait"), std::string::npos) << screen.Root << ": no portrait picture";
        }

        // The environment variable lets the pictures be collected in a chosen directory; without
        // it they go into the run's own data.
        const std::string dir = std::getenv("SLAPDUEL_SHOT_DIR") ? std::getenv("SLAPDUEL_SHOT_DIR") : Run->Data.File("shots");
        std::filesystem::create_directories(dir);
        const std::string file = dir + "/backdrop-" + screen.Root + "-" + frame.Name + ".png";
        ASSERT_EQ(renderer.Screenshot(file).Error(), "");
        testsupport::ShotImage shot(file);
        SDL_Surface* picture = LoadPicture(sprite);
        ASSERT_TRUE(shot.Ok() && picture) << sprite;
        // Every sample of the frame shows the picture's pixel under one covering scale.
        const Rect placed = engine::ImageGeometry::Cover({float(picture->w), float(picture->h)},
                                                         {0.f, 0.f, float(frame.Width), float(frame.Height)});
        // One scale is enough for both axes, because Cover keeps the picture's aspect.
        const float scale = placed.W / float(picture->w);
        double difference = 0;
        int samples = 0;
        // Takes 11 by 11 points, 121 in all, at twelfths of the frame and away from its borders.
        for (int gy = 1; gy < 12; ++gy)
            for (int gx = 1; gx < 12; ++gx, ++samples) {
                const int x = frame.Width * gx / 12, y = frame.Height * gy / 12;
                const auto seen = shot.At(x, y);
                // Maps the screen point back into the picture by undoing the offset and then the
                // scale. For a 1280x720 picture on a 720x1280 frame, x = 360 gives (360 + 777.78)
                // / 1.778 = 640, the picture's middle.
                const auto want = PixelOf(picture, int((float(x) - placed.X) / scale), int((float(y) - placed.Y) / scale));
                // Adds up all three channels, so the average below is per sample and not per
                // channel.
                difference += std::abs(seen.R - want.R) + std::abs(seen.G - want.G) + std::abs(seen.B - want.B);
            }
        SDL_FreeSurface(picture);
        // A stretch by 4:3 against 16:9 already differs by 16 on average; covering stays under 1.
        EXPECT_LT(difference / samples, 6.0) << screen.Root << ": the backdrop is not the picture at one scale";
    }
}

// The picture size of an image file, from its PNG header.
Vec2 PictureSize(const std::string& sprite) {
    SDL_Surface* s = IMG_Load(engine::Resources::FullPath(sprite, ".png").c_str());
    // A picture that cannot be loaded gives a zero size, and the duel test then leaves out its
    // aspect check.
    if (!s) return {};
    const Vec2 size{float(s->w), float(s->h)};
    SDL_FreeSurface(s);
    return size;
}

TEST_P(BackdropCover, StageCoversTheViewThroughAWholeDuel) {
    const auto frame = GetParam();
    engine::AddSimulationSystems(*Run->Engine);
    Halcyra::Loomcraft::GameManager::Instance().InitializeGame();
    ASSERT_TRUE(Run->Engine->Services.Scenes.LoadSceneNow("GamePlay"));
    slapduel::StartLevelPanelNow();
    auto& world = engine::World::Current();
    auto* level = world.FindObjectOfType<Halcyra::Loomcraft::GamePlay::LMC_GamePlay>();
    auto* player = world.FindObjectOfType<PlayerControllers>();
    ASSERT_TRUE(level && player);
    // The renderers are collected once, before the duel, but their sprite, size and position are
    // read again every frame, so changes during play are seen.
    std::vector<engine::SpriteRenderer*> backdrops;
    for (auto* s : world.FindObjectsOfType<engine::SpriteRenderer>())
        if (s->Owner().Name == "Backdrop") backdrops.push_back(s);
    ASSERT_EQ(backdrops.size(), 2u);
    std::map<std::string, Vec2> pictures;

    const float aspect = float(frame.Width) / float(frame.Height);
    int frames = 0, uncovered = 0, stretched = 0, afterEnd = 0;
    std::string firstMiss;
    // Ends 240 frames after the duel does, so the closing camera moves are covered too, with a cap
    // of 5400 frames in case it does not end.
    while (frames < 60 * 90 && afterEnd < 60 * 4) {
        // Plays for the user: it punches whenever the slap button is on screen, which is what
        // moves the duel along.
        if (player->SlapBtn && player->SlapBtn->ActiveInHierarchy()) player->Punch();
        Run->Engine->Frame();
        ++frames;
        if (level->GameEnded) ++afterEnd;
        auto* camera = engine::Camera::Main();
        ASSERT_NE(camera, nullptr);
        const Vec2 c = camera->Owner().WorldPosition();
        // The orthographic size is half the view's height. A size of 5 on a 1280x720 screen gives
        // half extents of about 8.89 by 5.
        const Vec2 half{camera->OrthographicSize * aspect, camera->OrthographicSize};
        bool covered = false;
        for (auto* b : backdrops) {
            if (!b->Enabled() || !b->Owner().ActiveInHierarchy()) continue;
            const Vec2 at = b->Owner().WorldPosition();
            // The pivot's Y counts from the top while the world's Y grows upwards, hence the 1
            // minus: with a pivot of 0 the position is the top edge and the rectangle starts a
            // full height below it. The result's X and Y are the left and bottom edges.
            const Rect r{at.X - b->Pivot.X * b->Size.X, at.Y - (1.f - b->Pivot.Y) * b->Size.Y, b->Size.X, b->Size.Y};
            // One backdrop has to cover the view by itself; two that each cover a part do not
            // count. The small margin absorbs float rounding.
            if (r.X <= c.X - half.X + 1e-3f && r.X + r.W >= c.X + half.X - 1e-3f && r.Y <= c.Y - half.Y + 1e-3f &&
                r.Y + r.H >= c.Y + half.Y - 1e-3f)
                covered = true;
            // Sizes are remembered per sprite name, so a picture is read from disk once and not on
            // every frame, and a sprite that changes mid-duel gets its own entry.
            auto [it, fresh] = pictures.try_emplace(b->Sprite);
            if (fresh) it->second = PictureSize(b->Sprite);
            if (it->second.Y > 0 && std::fabs(b->Size.X / b->Size.Y - it->second.X / it->second.Y) > 0.01f) ++stretched;
        }
        // The count rises on every uncovered frame, but the test for zero lets just the first one
        // write the message.
        if (!covered && uncovered++ == 0)
            firstMiss = "frame " + std::to_string(frames) + ": view " + std::to_string(c.X) + "," + std::to_string(c.Y) +
                        " half " + std::to_string(half.X) + "x" + std::to_string(half.Y);
    }
    // Catches a loop that ran into its cap; the coverage counts would then speak for an unfinished
    // duel.
    EXPECT_TRUE(level->GameEnded) << "the duel did not end";
    EXPECT_EQ(uncovered, 0) << uncovered << " of " << frames << " frames show past the stage's backdrop; first at "
                            << firstMiss;
    EXPECT_EQ(stretched, 0) << "a backdrop is drawn at another aspect than its picture's";
    if (Portrait()) {
        // One portrait sprite among the two backdrops is enough, judged by what they show when the
        // loop ends.
        bool portraitArt = false;
        for (auto* b : backdrops) portraitArt = portraitArt || b->Sprite.find("_portrait") != std::string::npos;
        EXPECT_TRUE(portraitArt) << "the stage does not use its portrait picture";
    }
}

// Runs both tests on five shapes, ten cases in all, from very wide to very tall. The last argument
// takes the case name from Frame, so a failure names the screen and not an index.
INSTANTIATE_TEST_SUITE_P(EveryAspect, BackdropCover,
                         ::testing::Values(Frame{1024, 768, "Landscape4x3"}, Frame{1280, 720, "Landscape16x9"},
                                           Frame{2520, 1080, "Landscape21x9"}, Frame{720, 1280, "Portrait9x16"},
                                           Frame{1080, 2520, "Portrait9x21"}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
