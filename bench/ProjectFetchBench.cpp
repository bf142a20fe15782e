// Start to the main menu's first interactive frame with the studio server on loopback, beside
// the same road offline: the launch's project data fetch runs while the splash shows and must
// not hold a frame back. Both roads are the road benchmark's (drawing into off-screen frames,
// the splash's WaitTime set to 0), taken in turn; "online_ms" and "offline_ms" are medians and
// "ratio" is online / offline. Target: ratio under 1.2.
// The server is the built slapduel-server seeded with the demo studio in a temporary folder.
#include "engine/app/Engine.h"
#include "engine/app/SimulationSystems.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"
#include "game/app/GameApp.h"
#include "game/app/Road.h"
#include "game/app/StudioServer.h"
#include "game/content/SplashScene.h"
#include "game/scenes/LMC_SplashScreen.h"

#include "BenchProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <vector>

namespace {

// The demo studio served on a free loopback port while the object lives.
class DemoServer {
public:
    explicit DemoServer(const std::string& dir) {
        const std::string db = dir + "/studio.db", ads = dir + "/ads";
        std::filesystem::create_directories(ads);
        const pid_t seed = benchsupport::SpawnQuiet({SLAPDUEL_SERVER_BINARY, "demo", "--db", db, "--ads-root",
                                                     ads, "--resources", SLAPDUEL_RESOURCES_DIR},
                                                    true);
        int status = 0;
        if (seed == 0 || waitpid(seed, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return;
        int out[2];
        if (pipe(out) != 0) return;
        std::vector<std::string> args{SLAPDUEL_SERVER_BINARY, "serve", "--db",     db,
                                      "--ads-root",           ads,     "--region", "outside"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&Pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) Pid = 0;
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        // "listening on http://127.0.0.1:PORT" is the first line.
        std::string line;
        char c;
        pollfd p{out[0], POLLIN, 0};
        while (Pid && poll(&p, 1, 20000) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
            line.push_back(c);
        close(out[0]);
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
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    double ms = -1;
    {
        engine::EngineConfig config;
        config.Headless = true;
        config.DataDir = dir;
        config.ResourcesDir = SLAPDUEL_RESOURCES_DIR;
        engine::Engine eng(config);
        engine::RenderSettings video;
        video.Mode = engine::RenderMode::Headless;
        video.VSync = false;
        if (!eng.AddSystem<engine::RenderSystem>(video).Init()) return -1;
        eng.AddSystem<engine::UISystem>();
        engine::AddSimulationSystems(eng);
        slapduel::SetUpGame(eng);
        slapduel::StudioServer::Configure(server);
        slapduel::SetUpRoad(eng);
        eng.Services.Scenes.LoadSceneNow(slapduel::SplashSceneName);
        if (auto* splash = engine::World::Current().FindObjectOfType<Halcyra::Loomcraft::LMC_SplashScreen>())
            splash->WaitTime = 0.f;
        engine::Vec2 pixel;
        for (int frame = 0; frame < 600; ++frame) {
            eng.Frame();
            auto* play = engine::GameObject::FindByPath("MainMenu/PlayButton", false);
            if (play && play->ActiveInHierarchy() && engine::UISystem::ScreenCenter(*play, pixel) &&
                engine::UISystem::HitTest(pixel) == play) {
                ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                break;
            }
        }
    }
    slapduel::ShutDownGame();
    return ms;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_RoadToMenuWithServerBesideOffline(benchmark::State& state) {
    engine::Log::SetConsole(false);
    const std::string dir = benchsupport::BenchDataDir("fetchbench", "road");
    const std::string serverDir = benchsupport::BenchDataDir("fetchbench", "server");
    DemoServer server(serverDir);
    if (server.Url.empty()) {
        state.SkipWithError("the demo server did not start");
        engine::Log::SetConsole(true);
        return;
    }
    std::vector<double> online, offline;
    for (auto _ : state) {
        const double on = RoadToMenu(dir, server.Url), off = RoadToMenu(dir, "");
        if (on < 0 || off < 0) {
            state.SkipWithError("the main menu never took a tap");
            break;
        }
        online.push_back(on);
        offline.push_back(off);
    }
    const double on = Median(online), off = Median(offline);
    state.counters["online_ms"] = on;
    state.counters["offline_ms"] = off;
    state.counters["ratio"] = off > 0 ? on / off : 0;
    engine::Log::SetConsole(true);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(serverDir);
}

BENCHMARK(BM_RoadToMenuWithServerBesideOffline)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
