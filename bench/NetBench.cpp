// What web requests in flight add to a frame. The requests go to a loopback socket that
// takes connections and never answers, so all three stay on their way for the whole run and
// every poll has live transfers to move. Target: a frame with 3 requests in flight costs
// under 50 us more than one without (compare the two medians).
#include "engine/app/Engine.h"
#include "engine/net/WebRequests.h"

#include "support/LoopbackPort.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void RunFrames(benchmark::State& state, int requests) {
    const testsupport::LoopbackPort server(true);
    const std::string url = server.Url("/lmc/fetchproject.php");
    engine::Engine eng{engine::EngineConfig{}};
    engine::WebLimits limits;
    limits.ConnectTimeoutMs = 600'000;
    limits.TotalTimeoutMs = 600'000;
    std::vector<engine::WebRequest> inFlight;
    for (int i = 0; i < requests; ++i)
        inFlight.push_back(eng.Services.Web.Post(url, {{"ProjectId", "7"}, {"Platform", "Google"}}, limits));
    // Let the connections open and the requests go out before measuring.
    for (int i = 0; i < 60; ++i) eng.Frame();
    for (auto _ : state) eng.Frame();
    if (eng.Services.Web.InFlight() != static_cast<std::size_t>(requests)) state.SkipWithError("a request ended early");
}

void BM_FrameNoRequests(benchmark::State& state) { RunFrames(state, 0); }
void BM_FrameThreeRequestsInFlight(benchmark::State& state) { RunFrames(state, 3); }

} // namespace

BENCHMARK(BM_FrameNoRequests)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameThreeRequestsInFlight)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
