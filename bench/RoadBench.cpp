// From start to the main menu's first interactive frame, not counting the splash's authored
// WaitTime (set to 0 here): engine, drawing into off-screen frames, UI input, game set-up,
// splash scene (handshake, save file, store, reminders), the switch to the gameplay scene
// (menus, level panel, arena) and frames until the menu's play control can take a tap.
// Target: under 200 ms.
// RoadToMenuDrawnInWindow (run under Xvfb, e.g. `xvfb-run -a -s "-screen 0 1920x1080x24"
// build/bin/slapduel_bench --benchmark_filter=Windowed`): the same road drawn into a window
// at 1280x720 with the sound device open, timed from the engine's creation; "first_menu_ms"
// is the median start to the first drawn frame in which the play control takes a tap (target:
// under 150 ms), and "worst_after_ms" the slowest of the 120 frames after it (target: under
// 16 ms). Where the time goes, as medians: "setup_ms" up to the first frame (engine, window,
// sound, game and splash scene), "first_frame_ms" the splash's first frame, "frames_ms" all
// the road's frames together, "fade_frame_ms" the median frame after the splash's first three
// (nearly all of them draw a fade), and "frames" how many frames the road takes (the fades'
// authored 0.4 s each way at 1/60 s).
// The authored splash (3 s) and fades (0.8 s) alone are far over 150 ms: the figure is the
// machine's cost of the road with its frames stepped at 1/60 s, not the seconds it shows for.
#include "engine/core/Log.h"

#include "BenchRoad.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

using benchsupport::RoadTimes;
using benchsupport::RunRoad;

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void RoadToMenuDrawnInWindow(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    engine::Log::SetConsole(false);
    const auto dir = std::filesystem::temp_directory_path() / ("slapduel-roadbench-drawn-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<double> first, worst, setUp, firstFrame, fade, allFrames, frames;
    for (auto _ : state) {
        // An X server resets itself when its last client leaves, and a connection made during
        // the reset waits for it (40-60 ms under Xvfb): each road waits for the one before to
        // have let the server settle, as a game launched by a player finds it.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        state.ResumeTiming();
        RoadTimes t = RunRoad(dir.string(), engine::RenderMode::Window, 120);
        if (t.FirstMenuMs <= 0 || t.FrameMs.empty()) {
            state.SkipWithError("cannot open a window");
            break;
        }
        first.push_back(t.FirstMenuMs);
        worst.push_back(t.WorstAfterMs);
        setUp.push_back(t.SetUpMs);
        firstFrame.push_back(t.FrameMs.front());
        frames.push_back(double(t.FrameMs.size()));
        double sum = 0;
        for (double f : t.FrameMs) sum += f;
        allFrames.push_back(sum);
        fade.push_back(Median({t.FrameMs.begin() + std::min<std::size_t>(3, t.FrameMs.size()), t.FrameMs.end()}));
    }
    if (!first.empty()) {
        state.counters["first_menu_ms"] = Median(first);
        state.counters["worst_after_ms"] = Median(worst);
        state.counters["worst_after_max_ms"] = *std::max_element(worst.begin(), worst.end());
        state.counters["setup_ms"] = Median(setUp);
        state.counters["first_frame_ms"] = Median(firstFrame);
        state.counters["frames_ms"] = Median(allFrames);
        state.counters["fade_frame_ms"] = Median(fade);
        state.counters["frames"] = Median(frames);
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
