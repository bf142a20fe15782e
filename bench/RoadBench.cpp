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
#include "engine/core/Log.h"

#include "BenchRoad.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using benchsupport::RoadTimes;
using benchsupport::RunRoad;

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
    for (auto _ : state)
        frames = RunRoad(dir.string(), engine::RenderMode::Headless, 0).Frames;
    state.counters["frames"] = frames;
    std::filesystem::remove_all(dir);
}
BENCHMARK(RoadToMenu)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
