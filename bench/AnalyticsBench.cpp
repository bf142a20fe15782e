// What analytics costs the frame that makes an event: one line appended to the data
// directory's event file (no sync), and the per-frame work of the SDK while a batch is on its
// way to a collector that never answers. Target: an event under 50 us, and a frame with a
// batch in flight under 50 us more than one without (compare with BM_FrameNoRequests).
#include "engine/app/Engine.h"
#include "platform/analytics/DesktopAnalytics.h"

#include "support/LoopbackPort.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

struct BenchDir {
    BenchDir() {
        Path = std::filesystem::temp_directory_path() /
               ("slapduel-analytics-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(Path);
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    std::filesystem::path Path;
};

engine::EngineConfig On(const BenchDir& dir) {
    engine::EngineConfig c;
    c.DataDir = dir.Path.string();
    return c;
}

void BM_AnalyticsEvent(benchmark::State& state) {
    BenchDir dir;
    engine::Engine eng{On(dir)};
    platform::DesktopAnalytics sdk(dir.Path.string());
    platform::AnalyticsSetup offline;
    offline.Settings.MaxStoredEvents = 1 << 30;
    sdk.Initialize(offline);
    for (auto _ : state)
        sdk.ProgressionEvent(platform::ProgressionStatus::Start, "GamePlay", "7");
    if (sdk.Unsent() != static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("an event was not kept");
}

void BM_AnalyticsFrameWithBatchInFlight(benchmark::State& state) {
    const testsupport::LoopbackPort silent(true);
    BenchDir dir;
    engine::Engine eng{On(dir)};
    platform::DesktopAnalytics sdk(dir.Path.string());
    platform::AnalyticsSetup setup;
    setup.Settings.ProjectId = 1021;
    setup.Settings.SecretKey = "bench-only-key";
    setup.ServerAddress = silent.Url("");
    sdk.Initialize(setup);
    for (int i = 0; i < 100; ++i)
        sdk.ProgressionEvent(platform::ProgressionStatus::Start, std::to_string(i));
    sdk.SendNow();
    for (int i = 0; i < 60; ++i) {
        eng.Frame();
        sdk.Update();
    }
    for (auto _ : state) {
        eng.Frame();
        sdk.Update();
    }
    if (!sdk.Sending()) state.SkipWithError("the batch ended early");
}

} // namespace

BENCHMARK(BM_AnalyticsEvent)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_AnalyticsFrameWithBatchInFlight)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
