// Start to the main menu's first interactive frame with the studio server on loopback, beside
// the same road offline: the launch's project data fetch runs while the splash shows and must
// not hold a frame back. Both roads are the road benchmark's (drawing into off-screen frames,
// the splash's WaitTime set to 0), taken in turn; "online_ms" and "offline_ms" are medians and
// "ratio" is online / offline. Target: ratio under 1.2.
// The server is the built slapduel-server seeded with the demo studio in a temporary folder.
#include "engine/core/Log.h"
#include "game/app/StudioServer.h"

#include "BenchRoad.h"
#include "BenchProcess.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <vector>

namespace {

// The demo studio served on a free loopback port while the object lives.
class DemoServer {
public:
    explicit DemoServer(const std::string& dir) {
        const std::string db = dir + "/studio.db", ads = dir + "/ads";
        std::filesystem::create_directories(ads);
        if (benchsupport::RunQuiet({SLAPDUEL_SERVER_BINARY, "demo", "--db", db, "--ads-root", ads, "--resources",
                                    SLAPDUEL_RESOURCES_DIR}) != 0)
            return;
        // "listening on http://127.0.0.1:PORT" is the first line.
        std::string line;
        Pid = benchsupport::SpawnServer({SLAPDUEL_SERVER_BINARY, "serve", "--db", db, "--ads-root", ads, "--region",
                                         "outside"},
                                        line);
        const std::string prefix = "listening on ";
        if (line.rfind(prefix, 0) == 0) Url = line.substr(prefix.size());
    }
    ~DemoServer() {
        if (!Pid) return;
        kill(Pid, SIGTERM);
        int status = 0;
        waitpid(Pid, &status, 0);
    }
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    std::string Url; // empty when the server did not come up

private:
    pid_t Pid = 0;
};

// Milliseconds from the engine's creation to the menu's first frame whose play control takes
// a tap, or a negative number when it never came.
double RoadToMenu(const std::string& dir, const std::string& server) {
    const auto road = benchsupport::RunRoad(dir, engine::RenderMode::Headless, 0,
                                            [&] { slapduel::StudioServer::Configure(server); });
    return road.ReachedMenu ? road.FirstMenuMs : -1;
}

void BM_RoadToMenuWithServerBesideOffline(benchmark::State& state) {
    engine::Log::SetConsole(false);
    const std::string dir = benchsupport::BenchDataDir("fetchbench", "road");
    const std::string serverDir = benchsupport::BenchDataDir("fetchbench", "server");
    DemoServer server(serverDir);
    if (server.Url.empty()) state.SkipWithError("the demo server did not start");
    else
        benchsupport::InTurn(state, {"online_ms", [&] { return RoadToMenu(dir, server.Url); }, "the main menu never took a tap"},
                             {"offline_ms", [&] { return RoadToMenu(dir, ""); }, "the main menu never took a tap"});
    engine::Log::SetConsole(true);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(serverDir);
}

BENCHMARK(BM_RoadToMenuWithServerBesideOffline)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
