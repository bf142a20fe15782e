// What the player sees of a running duel, photographed headless with the software renderer in
// landscape and held upright: both health bars with their fills and captions, the aim marker
// on the rival's face, and the rival itself. Regions are found from where the game placed
// things (UI rectangles, the camera's view of the world), not from fixed pixels, so a layout
// change moves the samples with it. Set SLAPDUEL_SHOT_DIR to keep the pictures.
#include "support/GameTestRun.h"
#include "support/ShotImage.h"

#include "engine/app/SimulationSystems.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/content/MainMenuPanel.h"
#include "game/core/GameManager.h"
#include "game/duel/AiController.h"
#include "game/duel/PlayerControllers.h"
#include "platform/native/RecordingNativeServices.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using Halcyra::Loomcraft::GameManager;
using testsupport::Pixel;
using testsupport::ShotImage;

namespace {

// Starts the whole game headless at one frame size, steps it to the player's turn, saves a
// screenshot and measures how much of chosen screen areas has an expected colour. SetUp builds the
// run and opens the level, StepUntil drives frames, Shoot writes the picture and reads it back,
// and Share counts matching pixels. The areas come from the live UI and camera, so they must be
// read without stepping the game after the shot. The same Frame size goes into the run, the
// drawing and the camera conversion, which keeps areas and picture in one pixel space.
struct Frame {
    int Width, Height;
    // Goes into both the picture's file name and the test's name, so the orientations do not
    // overwrite each other's pictures.
    const char* Name;
};

class LevelPanelShot : public ::testing::TestWithParam<Frame> {
protected:
    // The simulation systems and the drawing are added before the scene loads. A failed ASSERT
    // here leaves SetUp at once, and GoogleTest then skips the test body, so the test never runs
    // on a half-built game.
    void SetUp() override {
        const auto frame = GetParam();
        Run = std::make_unique<testsupport::GameTestRun>(SLAPDUEL_SOURCE_DIR "/resources", frame.Width, frame.Height);
        engine::AddSimulationSystems(*Run->Engine);
        std::string error;
        ASSERT_TRUE(Run->AddHeadlessDrawing(frame.Width, frame.Height, error)) << error;
        Renderer = Run->Renderer;
        GameManager::Instance().InitializeGame();
        ASSERT_TRUE(Run->Engine->Services.Scenes.LoadSceneNow("GamePlay"));
        slapduel::StartLevelPanelNow();
    }

    // Looked up afresh in the current world on each call and dereferenced at once, so this is for
    // use only after SetUp has loaded the scene.
    PlayerControllers& Player() { return *engine::World::Current().FindObjectOfType<PlayerControllers>(); }
    AiController& Rival() { return *engine::World::Current().FindObjectOfType<AiController>(); }

    bool StepUntil(const std::function<bool()>& done, double seconds) {
        // Time is counted in frames, 60 to the second: 15.0 seconds allow 900 frames. The
        // condition is tested before each frame, so one that already holds costs none, and once
        // more after the last frame.
        for (int frames = static_cast<int>(seconds * 60); frames > 0; --frames) {
            if (done()) return true;
            Run->Engine->Frame();
        }
        return done();
    }
    std::unique_ptr<ShotImage> Shoot(const std::string& name) {
        std::string dir = std::getenv("SLAPDUEL_SHOT_DIR") ? std::getenv("SLAPDUEL_SHOT_DIR") : Run->Data.File("shots");
        std::filesystem::create_directories(dir);
        const std::string file = (std::filesystem::path(dir) / name).string();
        // A failed save is recorded but does not stop here, so the caller checks Ok() on the
        // returned image before sampling it.
        EXPECT_EQ(Renderer->Screenshot(file).Error(), "");
        return std::make_unique<ShotImage>(file);
    }
    engine::Rect ScreenRectOf(const std::string& path) {
        auto* object = engine::GameObject::FindByPath(path);
        EXPECT_NE(object, nullptr) << path;
        // A missing object or rectangle fails the test through the EXPECT above or gives an empty
        // rectangle, never a null dereference, so the remaining checks still report.
        auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
        return rect ? rect->ScreenRect() : engine::Rect{};
    }
    engine::Vec2 OnScreen(engine::Vec2 world) {
        return engine::Camera::Main()->WorldToScreen(world, GetParam().Width, GetParam().Height);
    }
    // Share of a rectangle's pixels for which `test` holds (clipped to the frame).
    static double Share(const ShotImage& shot, engine::Rect r, const std::function<bool(Pixel)>& test) {
        // The far edges are exclusive and fractions are cut off: X 10.7 with W 20 covers columns
        // 10 to 29. A rectangle wholly outside the picture leaves both loops without a pixel.
        const int x0 = std::max(0, static_cast<int>(r.X)), y0 = std::max(0, static_cast<int>(r.Y));
        const int x1 = std::min(shot.Width(), static_cast<int>(r.X + r.W));
        const int y1 = std::min(shot.Height(), static_cast<int>(r.Y + r.H));
        int hits = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all) hits += test(shot.At(x, y));
        // No pixels gives 0 instead of dividing by zero, so an area off screen fails the EXPECT_GT
        // checks.
        return all ? static_cast<double>(hits) / all : 0.0;
    }
    // Takes half the side, so a centre of (640, 360) with half 30 gives a 60 by 60 square from
    // (610, 330).
    static engine::Rect Around(engine::Vec2 centre, float half) {
        return {centre.X - half, centre.Y - half, 2 * half, 2 * half};
    }

    std::unique_ptr<testsupport::GameTestRun> Run;
    // Built with the fixture, so it is already in place when SetUp starts the game.
    platform::ScopedRecordingNativeServices Native;
    engine::RenderSystem* Renderer = nullptr;
};

// The lead over both other channels keeps pale colours out: (60, 200, 60) counts as green, (200,
// 220, 200) does not.
const auto Green = [](Pixel p) { return p.G > p.R + 40 && p.G > p.B + 40; };
const auto Red = [](Pixel p) { return p.R > p.G + 60 && p.R > p.B + 60; };
const auto White = [](Pixel p) { return p.R > 225 && p.G > 225 && p.B > 225; };
const auto Dark = [](Pixel p) { return p.R + p.G + p.B < 150; };
// Needs falling channels, so white, grey and pure red fail, while (225, 180, 150) passes.
const auto Skin = [](Pixel p) { return p.R > 170 && p.R > p.G + 15 && p.G > p.B; };

TEST_P(LevelPanelShot, AimingShowsBarsCaptionsMarkerAndRival) {
    ASSERT_TRUE(StepUntil(
        [&] { return Player().AimIndecator->ActiveInHierarchy() && Player().SlapBtn->ActiveInHierarchy(); }, 15.0))
        << "the player's turn never came";
    Run->Engine->Advance(1.0); // the camera settles on the rival's face
    // No frame runs after this, so the rectangles and camera positions read below belong to the
    // moment in the picture.
    auto shot = Shoot(std::string("level-aiming-") + GetParam().Name + ".png");
    ASSERT_TRUE(shot->Ok());

    const auto you = ScreenRectOf("LevelPanel/LevelCanvas/HUD/PlayerHealth");
    const auto rival = ScreenRectOf("LevelPanel/LevelCanvas/HUD/OpponentHealth");
    // The threshold is a share of the whole rectangle: a bar of 300 by 40 pixels needs more than
    // 4200 green ones.
    EXPECT_GT(Share(*shot, you, Green), 0.35) << "the player's bar is not filled green";
    EXPECT_GT(Share(*shot, rival, Red), 0.35) << "the rival's bar is not filled red";
    EXPECT_LT(you.X + you.W, rival.X) << "the bars overlap";

    for (const char* caption : {"PlayerHealth/Caption", "OpponentHealth/Caption"}) {
        const auto r = ScreenRectOf(std::string("LevelPanel/LevelCanvas/HUD/") + caption);
        EXPECT_GT(Share(*shot, r, White), 0.04) << caption << ": no letters";
        EXPECT_GT(Share(*shot, r, Dark), 0.02) << caption << ": no outline";
    }

    const auto marker = OnScreen(Player().AimIndecator->WorldPosition());
    // The square holds 3600 pixels when it lies fully in the frame, so more than 288 must be red.
    EXPECT_GT(Share(*shot, Around(marker, 30.f), Red), 0.08) << "no aim marker at " << marker.X << "," << marker.Y;
    // Share clips to the frame, so a marker partly over the side edge could still pass it; these
    // two checks hold its centre within the width.
    EXPECT_GE(marker.X, 0.f);
    EXPECT_LE(marker.X, static_cast<float>(GetParam().Width));

    // The rival's face around its cheek zone: skin, on screen.
    engine::Vec2 cheek{};
    // The zone's centre is its object's position plus the collider's own offset, still in world
    // units until OnScreen converts it.
    for (auto* zone : Rival().Owner().GetComponentsInChildren<engine::Collider>())
        if (zone->Owner().Name == "Perfect") cheek = zone->Owner().WorldPosition() + zone->Def.Offset;
    const auto face = OnScreen(cheek);
    EXPECT_GT(Share(*shot, Around(face, 60.f), Skin), 0.25) << "no face at " << face.X << "," << face.Y;
}

INSTANTIATE_TEST_SUITE_P(BothOrientations, LevelPanelShot,
                         ::testing::Values(Frame{1280, 720, "landscape"}, Frame{720, 1280, "portrait"}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
