// The windowed game from outside, as a player starts it (needs a display: run the benchmarks
// under `xvfb-run -a build/bin/slapduel_bench --benchmark_filter=Windowed`):
//  - BM_WindowedStartToFirstPresentedFrame: start the built game with a window, as a player
//    does (the splash screen first), with --quit-after 0 (it quits once the first frame is presented) and
//    wait for its exit. The figure includes the shutdown, so it bounds the start to the first presented frame
//    from above. Target: under 150 ms.
//  - BM_WindowedStartToFirstFrameInProcess: the same start inside this process, timed from
//    making the engine to the end of its first frame (drawn and presented), shutdown excluded.
//  - BM_WindowedResidentMemory: the windowed game on the road to the main menu for 6 s, and
//    a whole level of three duels (both stages: each win changes the stage) played by the
//    autoplay bot in the window, every dialog answered, at 1280x720 and held upright at
//    720x1280. Between duels the bot goes through the menu to the character screen and buys
//    and chooses the next fighter (the save starts with coins for two), so three fighters
//    play. Its resident memory (VmRSS from /proc) is sampled every 50 ms; counters give the
//    sampled peak, the kernel's high-water mark (VmHWM, the figure held to the targets), the
//    second it last rose, and the sampled peak of each duel and of the menus between them;
//    the label says where the high-water mark was reached.
//    Targets: under 100 MB landscape, under 120 MB upright.
#include "engine/app/Engine.h"
#include "engine/app/SimulationSystems.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"
#include "game/app/GameApp.h"
#include "game/app/Road.h"
#include "game/content/SplashScene.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"

#include "BenchProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::string DataDir(const char* name) {
    return benchsupport::BenchDataDir("frontbench", name);
}

// Starts the built game with a window on the road (splash, then the menu), quitting after
// `quitAfter` seconds, or playing the input script `replay`; its output goes nowhere.
pid_t StartWindowed(const std::string& dataDir, const std::string& quitAfter) {
    std::string binary = SLAPDUEL_BINARY;
    std::vector<std::string> args{binary, "--data-dir", dataDir, "--log", "/dev/null", "--quit-after", quitAfter};
    return benchsupport::SpawnQuiet(std::move(args), true);
}

// Coins for the two fighters the level's changes buy (300 and 1000), in a fresh save.
constexpr int FighterCoins = 1300;

// A whole level (three duels) played by the bot in a window of the given size, changing
// fighter between duels; its standard output (one line per slap, duel and change) goes to `out`.
pid_t StartWindowedLevel(const std::string& dataDir, const std::string& size, int out) {
    Halcyra::Loomcraft::SaveData save;
    save.Coins = FighterCoins;
    if (!Halcyra::Loomcraft::LMC_SaveSystem::WriteRecord(save, dataDir + "/SavedGame.json")) return 0;
    benchsupport::SpawnOptions options;
    options.StdoutFd = out;
    return benchsupport::Spawn({SLAPDUEL_BINARY, "--data-dir", dataDir, "--log", "/dev/null", "--size", size,
                                "--autoplay", "--skill", "perfect", "--levels", "1", "--change-fighter"},
                               options);
}

// Where the bot's run is, from its output so far: "start", "duel N (Fighter)" from its first
// slap to its end dialog, and "menus after duel N" while it changes fighter.
class RunPhase {
public:
    // Takes whatever the run has written to the non-blocking descriptor `fd`.
    void Read(int fd) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) Pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = Pending.find('\n')) != std::string::npos; Pending.erase(0, end + 1))
            Line(Pending.substr(0, end));
    }
    const std::string& Name() const { return Current; }

private:
    void Line(const std::string& line) {
        if (line.rfind("slap ", 0) == 0 && !InDuel) {
            InDuel = true;
            Current = "duel " + std::to_string(++Duel) + " (" + Fighter + ")";
        } else if (line.rfind("duel ", 0) == 0) {
            InDuel = false;
            Current = "menus after duel " + std::to_string(Duel);
        } else if (line.rfind("fighter  ", 0) == 0 && line.rfind("fighter  no other", 0) != 0) {
            Fighter = line.substr(9, line.find("  ", 9) - 9);
        }
    }
    std::string Pending, Current = "start", Fighter = "Brawler";
    int Duel = 0;
    bool InDuel = false;
};

// A "VmRSS:" style line of /proc/PID/status in kB, or -1.
long StatusKb(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return -1;
}

bool HasDisplay(benchmark::State& state) {
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return true;
    state.SkipWithError("no display: run under xvfb-run -a");
    return false;
}

void BM_WindowedStartToFirstPresentedFrame(benchmark::State& state) {
    if (!HasDisplay(state)) return;
    const std::string dir = DataDir("start");
    for (auto _ : state) {
        // The X server resets itself when its last client leaves (40-60 ms in which a new
        // connection waits, more under load): each start finds it settled, as a player's does.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        state.ResumeTiming();
        const pid_t pid = StartWindowed(dir, "0");
        if (!pid) {
            state.SkipWithError("cannot start the game");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the windowed game did not exit 0");
            break;
        }
    }
    std::filesystem::remove_all(dir);
}

void BM_WindowedStartToFirstFrameInProcess(benchmark::State& state) {
    if (!HasDisplay(state)) return;
    engine::Log::SetConsole(false);
    const std::string dir = DataDir("inprocess");
    for (auto _ : state) {
        {
            engine::EngineConfig config;
            config.Headless = false;
            config.DataDir = dir;
            config.ResourcesDir = SLAPDUEL_RESOURCES_DIR;
            engine::Engine eng(config);
            // As the program starts a window: drawing, UI input, sound, simulation, the road.
            engine::RenderSettings video;
            video.Mode = engine::RenderMode::Window;
            if (!eng.AddSystem<engine::RenderSystem>(video).Init()) {
                state.SkipWithError("no window");
                break;
            }
            eng.AddSystem<engine::UISystem>();
            eng.AddSystem<engine::AudioSystem>(true);
            engine::AddSimulationSystems(eng);
            slapduel::SetUpGame(eng);
            slapduel::SetUpRoad(eng, "");
            eng.Services.Scenes.LoadSceneNow(slapduel::SplashSceneName);
            eng.Frame();
            state.PauseTiming();
        }
        slapduel::ShutDownGame();
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the X server's reset, as above
        state.ResumeTiming();
    }
    engine::Log::SetConsole(true);
    std::filesystem::remove_all(dir);
}

void BM_WindowedResidentMemory(benchmark::State& state) {
    if (!HasDisplay(state)) return;
    const std::string dir = DataDir("memory");
    long peakKb = 0, hwmKb = 0;
    double peakAt = 0;
    std::string peakPhase;
    std::map<std::string, long> phasePeakKb; // in the order of the phase names, which sort as they come
    for (auto _ : state) {
        // 0: the road for 6 s (splash, fade, main menu); 1 and 2: a level of three duels.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        int out[2] = {-1, -1};
        if (state.range(0) != 0 && ::pipe2(out, O_CLOEXEC | O_NONBLOCK) != 0) {
            state.SkipWithError("cannot make a pipe");
            break;
        }
        const pid_t pid = state.range(0) == 0   ? StartWindowed(dir, "6")
                          : state.range(0) == 1 ? StartWindowedLevel(dir, "1280x720", out[1])
                                                : StartWindowedLevel(dir, "720x1280", out[1]);
        if (out[1] >= 0) ::close(out[1]);
        if (!pid) {
            if (out[0] >= 0) ::close(out[0]);
            state.SkipWithError("cannot start the game");
            break;
        }
        RunPhase phase;
        const auto started = std::chrono::steady_clock::now();
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (out[0] >= 0) phase.Read(out[0]);
            const long rss = StatusKb(pid, "VmRSS:"), hwm = StatusKb(pid, "VmHWM:");
            peakKb = std::max(peakKb, rss);
            long& p = phasePeakKb[phase.Name()];
            p = std::max(p, rss);
            // The kernel's high-water mark sees every page between two samples: the peak is
            // placed where it last rose.
            if (hwm > hwmKb) {
                hwmKb = hwm;
                peakAt = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
                peakPhase = phase.Name();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (out[0] >= 0) {
            phase.Read(out[0]);
            ::close(out[0]);
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the windowed game did not exit 0");
            break;
        }
        if (state.range(0) != 0 && phase.Name().find("duel 3") == std::string::npos) {
            state.SkipWithError("the run did not play three duels");
            break;
        }
    }
    state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["vm_hwm_MB"] = static_cast<double>(hwmKb) / 1024.0;
    state.counters["peak_at_s"] = peakAt;
    if (state.range(0) != 0) {
        for (const auto& [name, kb] : phasePeakKb) {
            if (kb <= 0) continue; // the run ended before a sample of it was read
            // "duel 2 (Granny)" reads "duel2_MB"; "menus after duel 1" reads "menus1_MB".
            if (name.rfind("duel ", 0) == 0) state.counters["duel" + name.substr(5, 1) + "_MB"] = kb / 1024.0;
            else if (name.rfind("menus", 0) == 0) state.counters["menus" + name.substr(name.size() - 1) + "_MB"] = kb / 1024.0;
        }
    }
    state.SetLabel("peak in " + peakPhase);
    std::filesystem::remove_all(dir);
}

BENCHMARK(BM_WindowedStartToFirstPresentedFrame)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WindowedStartToFirstFrameInProcess)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WindowedResidentMemory)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("road_level_upright")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
