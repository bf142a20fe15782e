// From start to the main menu's first interactive frame, not counting the splash's authored
// WaitTime (set to 0 here): engine, drawing into off-screen frames, UI input, game set-up,
// splash scene (handshake, save file, store, reminders), the switch to the gameplay scene
// (menus, level panel, arena) and frames until the menu's play control can take a tap.
// Target: under 200 ms.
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

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

void RoadToMenu(benchmark::State& state) {
    engine::Log::SetConsole(false);
    const auto dir = std::filesystem::temp_directory_path() / ("slapduel-roadbench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    int frames = 0;
    for (auto _ : state) {
        {
            engine::EngineConfig config;
            config.Headless = true;
            config.DataDir = dir.string();
            config.ResourcesDir = SLAPDUEL_RESOURCES_DIR;
            engine::Engine eng(config);
            engine::RenderSettings video;
            video.Mode = engine::RenderMode::Headless;
            video.VSync = false;
            (void)eng.AddSystem<engine::RenderSystem>(video).Init();
            eng.AddSystem<engine::UISystem>();
            engine::AddSimulationSystems(eng);
            slapduel::SetUpGame(eng);
            slapduel::SetUpRoad(eng);
            eng.Services.Scenes.LoadSceneNow(slapduel::SplashSceneName);
            if (auto* splash = engine::World::Current().FindObjectOfType<Halcyra::Loomcraft::LMC_SplashScreen>())
                splash->WaitTime = 0.f;
            frames = 0;
            engine::Vec2 pixel;
            for (; frames < 600; ++frames) {
                eng.Frame();
                auto* play = engine::GameObject::FindByPath("MainMenu/PlayButton", false);
                if (play && play->ActiveInHierarchy() && engine::UISystem::ScreenCenter(*play, pixel) &&
                    engine::UISystem::HitTest(pixel) == play)
                    break;
            }
        }
        slapduel::ShutDownGame();
    }
    state.counters["frames"] = frames;
    std::filesystem::remove_all(dir);
}
BENCHMARK(RoadToMenu)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
