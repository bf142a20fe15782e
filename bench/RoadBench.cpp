// From start to the main menu's first interactive frame, not counting the splash's authored
// WaitTime (set to 0 here): engine, drawing into off-screen frames, UI input, game set-up,
// splash scene (handshake, save file, store, reminders), the switch to the gameplay scene
// (menus, level panel, arena) and frames until the menu's play control can take a tap.
// Target: under 200 ms.
// RoadToMenuDrawnInWindow (run under Xvfb, e.g. `xvfb-run -a -s "-screen 0 1920x1080x24"
// build/bin/slapduel_bench --benchmark_filter=Windowed`): the same road drawn into a window
// at 1280x720, timed from the engine's creation; "first_menu_ms" is the median start to the
// first drawn frame in which the play control takes a tap (target: under 150 ms), and
// "worst_after_ms" the slowest of the 120 frames after it (target: under 16 ms).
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

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

struct RoadTimes {
    int Frames = 0;
    double FirstMenuMs = 0;
    double WorstAfterMs = 0;
};

// One road from the engine's creation to the menu's first interactive frame, then
// `framesAfter` more frames.
RoadTimes RunRoad(const std::string& dir, engine::RenderMode mode, int framesAfter) {
    RoadTimes times;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    {
        engine::EngineConfig config;
        config.Headless = mode != engine::RenderMode::Window;
        config.DataDir = dir;
        config.ResourcesDir = SLAPDUEL_RESOURCES_DIR;
        engine::Engine eng(config);
        engine::RenderSettings video;
        video.Mode = mode;
        video.VSync = false;
        if (!eng.AddSystem<engine::RenderSystem>(video).Init()) return times;
        eng.AddSystem<engine::UISystem>();
        engine::AddSimulationSystems(eng);
        slapduel::SetUpGame(eng);
        slapduel::SetUpRoad(eng);
        eng.Services.Scenes.LoadSceneNow(slapduel::SplashSceneName);
        if (auto* splash = engine::World::Current().FindObjectOfType<Halcyra::Loomcraft::LMC_SplashScreen>())
            splash->WaitTime = 0.f;
        engine::Vec2 pixel;
        for (; times.Frames < 600; ++times.Frames) {
            eng.Frame();
            auto* play = engine::GameObject::FindByPath("MainMenu/PlayButton", false);
            if (play && play->ActiveInHierarchy() && engine::UISystem::ScreenCenter(*play, pixel) &&
                engine::UISystem::HitTest(pixel) == play)
                break;
        }
        times.FirstMenuMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        for (int i = 0; i < framesAfter; ++i) {
            const auto before = Clock::now();
            eng.Frame(1.f / 60);
            times.WorstAfterMs =
                std::max(times.WorstAfterMs, std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        }
    }
    slapduel::ShutDownGame();
    return times;
}

void RoadToMenuDrawnInWindow(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    engine::Log::SetConsole(false);
    const auto dir = std::filesystem::temp_directory_path() / ("slapduel-roadbench-drawn-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<double> first, worst;
    for (auto _ : state) {
        RoadTimes t = RunRoad(dir.string(), engine::RenderMode::Window, 120);
        if (t.FirstMenuMs <= 0) {
            state.SkipWithError("cannot open a window");
            break;
        }
        first.push_back(t.FirstMenuMs);
        worst.push_back(t.WorstAfterMs);
    }
    std::sort(first.begin(), first.end());
    std::sort(worst.begin(), worst.end());
    if (!first.empty()) {
        state.counters["first_menu_ms"] = first[first.size() / 2];
        state.counters["worst_after_ms"] = worst[worst.size() / 2];
        state.counters["worst_after_max_ms"] = worst.back();
    }
    engine::Log::SetConsole(true);
    std::filesystem::remove_all(dir);
}
BENCHMARK(RoadToMenuDrawnInWindow)->Name("RoadToMenuDrawnInWindowed")->Unit(benchmark::kMillisecond)->Iterations(8);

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
