// What web requests in flight add to a frame. The requests go to a loopback socket that
// takes connections and never answers, so all three stay on their way for the whole run and
// every poll has live transfers to move. Target: a frame with 3 requests in flight costs
// under 50 us more than one without (compare the two medians).
#include "engine/app/Engine.h"
#include "engine/net/WebRequests.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

class SilentListener {
public:
    SilentListener() {
        Fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(Fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(Fd, reinterpret_cast<sockaddr*>(&addr), &len);
        listen(Fd, 16);
        Url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/lmc/fetchproject.php";
    }
    ~SilentListener() { close(Fd); }
    std::string Url;

private:
    int Fd = -1;
};

void RunFrames(benchmark::State& state, int requests) {
    SilentListener server;
    engine::Engine eng{engine::EngineConfig{}};
    engine::WebLimits limits;
    limits.ConnectTimeoutMs = 600'000;
    limits.TotalTimeoutMs = 600'000;
    std::vector<engine::WebRequest> inFlight;
    for (int i = 0; i < requests; ++i)
        inFlight.push_back(eng.Services.Web.Post(server.Url, {{"ProjectId", "7"}, {"Platform", "Google"}}, limits));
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
