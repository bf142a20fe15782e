// The fades on the road to the menu draw the unchanged picture under the fader from the
// software frame's steady-bottom layer: every frame comes out byte for byte as drawn call
// by call, most fade frames issue the layer instead of the scene's calls, and a change
// under the fader (a logo's tint, a logo moved by a few pixels) is on screen the very frame
// it is made.
#include "engine/app/Engine.h"
#include "engine/app/SimulationSystems.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderBackend.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/app/GameApp.h"
#include "game/app/Road.h"
#include "game/content/SplashScene.h"
#include "game/scenes/LMC_SplashScreen.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Pixels = std::vector<Uint32>;

struct Road {
    std::vector<Pixels> Frames;
    std::vector<std::size_t> Calls; // SDL calls issued per frame
    bool ReachedMenu = false;
};

// Frames of the fade-out over the splash at which the scene under the fader changes.
constexpr int TintAt = 9, MoveAt = 14;

// The road from the splash to the menu's first interactive frame, every frame drawn and
// read back; `changes` makes the two changes under the fader.
Road Drive(bool layer, bool changes) {
    Road road;
    const testsupport::TempDir dir;
    {
        engine::EngineConfig config;
        config.Headless = true;
        config.DataDir = dir.Str();
        config.ResourcesDir = SLAPDUEL_SOURCE_DIR "/resources";
        engine::Engine eng(config);
        engine::RenderSettings video;
        video.Mode = engine::RenderMode::Headless;
        video.DrawEveryHeadlessFrame = true;
        auto& renderer = eng.AddSystem<engine::RenderSystem>(video);
        EXPECT_TRUE(renderer.Init());
        auto* sdl = dynamic_cast<engine::SdlRenderBackend*>(renderer.GetBackend());
        EXPECT_NE(sdl, nullptr);
        if (!sdl) return road;
        sdl->SetLayerCaching(layer);
        eng.AddSystem<engine::UISystem>();
        engine::AddSimulationSystems(eng);
        slapduel::SetUpGame(eng);
        slapduel::SetUpRoad(eng);
        eng.Services.Scenes.LoadSceneNow(slapduel::SplashSceneName);
        if (auto* splash = engine::World::Current().FindObjectOfType<Halcyra::Loomcraft::LMC_SplashScreen>())
            splash->WaitTime = 0.f;
        engine::Vec2 pixel;
        for (int frame = 0; frame < 300 && !road.ReachedMenu; ++frame) {
            if (changes && (frame == TintAt || frame == MoveAt)) {
                auto* logo = engine::GameObject::FindByPath("SplashCanvas/StudioLogo", false);
                EXPECT_NE(logo, nullptr);
                if (logo && frame == TintAt) logo->GetComponent<engine::Image>()->Tint = engine::Color::Rgba(255, 230, 230);
                if (logo && frame == MoveAt) logo->GetComponent<engine::RectTransform>()->Layout.Position.X += 3.f;
            }
            sdl->StartRecording();
            eng.Frame(1.f / 60);
            road.Calls.push_back(sdl->StopRecording().size());
            Pixels pixels(std::size_t(renderer.FrameWidth()) * std::size_t(renderer.FrameHeight()));
            EXPECT_EQ(SDL_RenderReadPixels(sdl->Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                           renderer.FrameWidth() * 4),
                      0);
            road.Frames.push_back(std::move(pixels));
            auto* play = engine::GameObject::FindByPath("MainMenu/PlayButton", false);
            road.ReachedMenu = play && play->ActiveInHierarchy() && engine::UISystem::ScreenCenter(*play, pixel) &&
                               engine::UISystem::HitTest(pixel) == play;
        }
    }
    slapduel::ShutDownGame();
    return road;
}

std::size_t Differing(const Pixels& a, const Pixels& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

TEST(FadePicture, FadeFramesReuseThePictureUnderTheFaderAndShowAChangeAtOnce) {
    engine::Log::SetConsole(false);
    const Road layered = Drive(true, true), direct = Drive(false, true), unchanged = Drive(true, false);
    engine::Log::SetConsole(true);
    ASSERT_TRUE(layered.ReachedMenu && direct.ReachedMenu && unchanged.ReachedMenu);
    ASSERT_EQ(layered.Frames.size(), direct.Frames.size());
    ASSERT_GT(layered.Frames.size(), std::size_t(MoveAt + 2));

    // The same picture with the layer and without, every frame of the road.
    for (std::size_t f = 0; f < layered.Frames.size(); ++f)
        EXPECT_EQ(Differing(layered.Frames[f], direct.Frames[f]), 0u) << "frame " << f;

    // Most frames of the fades issue the layer: far fewer calls than the scene's own.
    int reused = 0;
    for (std::size_t f = 3; f < layered.Frames.size(); ++f) reused += layered.Calls[f] * 2 < direct.Calls[f];
    EXPECT_GE(reused, int(layered.Frames.size()) * 2 / 3) << "of " << layered.Frames.size() << " frames";

    // Each change is on screen the frame it is made (the fader is part-way over the logo then).
    ASSERT_EQ(unchanged.Frames.size(), layered.Frames.size());
    for (int f = 0; f < TintAt; ++f) EXPECT_EQ(Differing(layered.Frames[f], unchanged.Frames[f]), 0u) << "frame " << f;
    EXPECT_GT(Differing(layered.Frames[TintAt], unchanged.Frames[TintAt]), 10000u);
    EXPECT_GT(Differing(layered.Frames[MoveAt], unchanged.Frames[MoveAt]),
              Differing(layered.Frames[MoveAt - 1], unchanged.Frames[MoveAt - 1]) + 500u)
        << "the moved logo";
}

} // namespace
