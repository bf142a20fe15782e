// On the road to the menu every picture is read ahead, off the frame: the splash's while the
// window opens, the first menu's while the splash shows. A menu that draws a picture the
// splash did not read ahead would decode it on the frame the player first sees the menu.
#include "engine/app/Engine.h"
#include "engine/app/SimulationSystems.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"
#include "game/app/GameApp.h"
#include "game/app/Road.h"
#include "game/content/SplashScene.h"
#include "game/scenes/LMC_SplashScreen.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void ExpectRoadReadAhead(int width, int height) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    const testsupport::TempDir dir;
    {
        engine::EngineConfig config;
        config.Headless = true;
        config.DataDir = dir.Str();
        config.ResourcesDir = SLAPDUEL_SOURCE_DIR "/resources";
        config.Width = width;
        config.Height = height;
        engine::Engine eng(config);
        engine::RenderSettings video;
        video.Mode = engine::RenderMode::Headless;
        video.Width = width;
        video.Height = height;
        video.DrawEveryHeadlessFrame = true; // every frame drawn, as in a window
        video.FirstArt = slapduel::SplashArt(height > width);
        auto& renderer = eng.AddSystem<engine::RenderSystem>(video);
        ASSERT_TRUE(renderer.Init());
        eng.AddSystem<engine::UISystem>();
        engine::AddSimulationSystems(eng);
        slapduel::SetUpGame(eng);
        slapduel::SetUpRoad(eng);
        eng.Services.Scenes.LoadSceneNow(slapduel::SplashSceneName);
        if (auto* splash = engine::World::Current().FindObjectOfType<Halcyra::Loomcraft::LMC_SplashScreen>())
            splash->WaitTime = 0.f;
        bool menu = false;
        engine::Vec2 pixel;
        for (int frame = 0; frame < 600 && !menu; ++frame) {
            eng.Frame(1.f / 60);
            auto* play = engine::GameObject::FindByPath("MainMenu/PlayButton", false);
            menu = play && play->ActiveInHierarchy() && engine::UISystem::ScreenCenter(*play, pixel) &&
                   engine::UISystem::HitTest(pixel) == play;
        }
        ASSERT_TRUE(menu) << "the menu never took a tap";
        EXPECT_GE(renderer.ImagesDecoded(), 20);
        EXPECT_EQ(renderer.ImagesPrefetched(), renderer.ImagesDecoded())
            << "pictures decoded on the frame on the road to the menu";
    }
    slapduel::ShutDownGame();
}

TEST(RoadReadAhead, EveryPictureOnTheRoadToTheMenuIsReadAheadInBothOrientations) {
    engine::Log::SetConsole(false);
    ExpectRoadReadAhead(1280, 720);
    ExpectRoadReadAhead(720, 1280);
    engine::Log::SetConsole(true);
}

} // namespace
