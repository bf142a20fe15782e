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
#include "BenchStats.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

void BM_BootToFirstFrameProcess(benchmark::State& state) {
    const std::string dir = BootDir("process");
    std::string binary = SLAPDUEL_BINARY;
    std::vector<std::string> args{binary,         "--headless", "--data-dir", dir,
                                  "--quit-after", "0",          "--log",      "/dev/null"};
    for (auto _ : state) {
        const pid_t pid = benchsupport::SpawnQuiet(args, false);
        if (pid == 0) {
            state.SkipWithError("cannot start the game");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game did not exit 0");
            break;
        }
    }
    std::filesystem::remove_all(dir);
}

// Starts the program and waits for it; its wall time in ms, or a negative number on failure.
double TimedRun(std::vector<std::string> args) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = benchsupport::SpawnQuiet(std::move(args), true);
    if (pid == 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

using benchsupport::Median;

void BM_BootBesideEmptySdlProgram(benchmark::State& state) {
    const std::string dir = BootDir("beside");
    const std::vector<std::string> game{SLAPDUEL_BINARY, "--headless", "--data-dir", dir,
                                        "--quit-after",  "0",          "--log",      "/dev/null"};
    const std::vector<std::string> empty{EMPTY_SDL_BINARY};
    std::vector<double> gameMs, emptyMs;
    for (auto _ : state) {
        const double g = TimedRun(game), e = TimedRun(empty);
        if (g < 0 || e < 0) {
            state.SkipWithError(g < 0 ? "the game did not exit 0" : "the empty SDL program did not exit 0");
            break;
        }
        gameMs.push_back(g);
        emptyMs.push_back(e);
    }
    const double g = Median(gameMs), e = Median(emptyMs);
    state.counters["game_ms"] = g;
    state.counters["empty_sdl_ms"] = e;
    state.counters["ratio"] = e > 0 ? g / e : 0;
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
