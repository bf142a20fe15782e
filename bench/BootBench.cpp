// Headless boot to the first frame. Target: under 50 ms.
//  - in process: engine, game set-up, settings, boot scene with the handshake (save file
//    loaded), one frame;
//  - the whole program: start the built game with --quit-after 0 and wait for its exit;
//  - the same beside an empty SDL program (dummy video driver, a window and a renderer,
//    one present), started the same way in turn: "ratio" is game / empty. Target: under 2.
#include "engine/app/Engine.h"
#include "engine/app/SimulationSystems.h"
#include "engine/core/Log.h"
#include "game/app/GameApp.h"

#include "BenchProcess.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string BootDir(const char* name) {
    return benchsupport::BenchDataDir("bootbench", name);
}

void BootOnce(const std::string& dataDir) {
    engine::EngineConfig config;
    config.Headless = true;
    config.DataDir = dataDir;
    config.ResourcesDir = SLAPDUEL_RESOURCES_DIR;
    {
        engine::Engine eng(config);
        engine::AddSimulationSystems(eng); // as the program does
        slapduel::SetUpGame(eng);
        eng.Services.Scenes.LoadSceneNow("Boot");
        eng.Frame();
    }
    slapduel::ShutDownGame();
}

void BM_BootToFirstFrameInProcess(benchmark::State& state) {
    engine::Log::SetConsole(false);
    const std::string dir = BootDir("inprocess");
    const bool firstStart = state.range(0) == 1;
    BootOnce(dir); // a save file to load
    for (auto _ : state) {
        if (firstStart) {
            state.PauseTiming();
            std::filesystem::remove(dir + "/SavedGame.json");
            state.ResumeTiming();
        }
        BootOnce(dir);
    }
    engine::Log::SetConsole(true);
    std::filesystem::remove_all(dir);
}

std::vector<std::string> GameBoot(const std::string& dir) {
    return {SLAPDUEL_BINARY, "--headless", "--data-dir", dir, "--quit-after", "0", "--log", "/dev/null"};
}

void BM_BootToFirstFrameProcess(benchmark::State& state) {
    const std::string dir = BootDir("process");
    for (auto _ : state) {
        if (benchsupport::RunToEnd(GameBoot(dir)) != 0) {
            state.SkipWithError("the game did not exit 0");
            break;
        }
    }
    std::filesystem::remove_all(dir);
}

void BM_BootBesideEmptySdlProgram(benchmark::State& state) {
    const std::string dir = BootDir("beside");
    benchsupport::InTurn(state, {"game_ms", [&] { return benchsupport::TimedRunMs(GameBoot(dir)); }, "the game did not exit 0"},
                         {"empty_sdl_ms", [] { return benchsupport::TimedRunMs({EMPTY_SDL_BINARY}); },
                          "the empty SDL program did not exit 0"});
    std::filesystem::remove_all(dir);
}

BENCHMARK(BM_BootToFirstFrameInProcess)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("first_start")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BootToFirstFrameProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BootBesideEmptySdlProgram)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
