// One headless frame of a running duel: the fighters' and the marker's updates, the
// animators with the hand IK, the physics step and, in every duel's last seconds, a rag
// doll falling. The bot plays perfectly, so the frames cover whole duels from the first
// aim to the fall. Target: median under 20 us.
#include "engine/app/Engine.h"
#include "engine/app/SimulationSystems.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "game/autoplay/Balance.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/duel/AiController.h"
#include "game/duel/PlayerControllers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>
#include <unistd.h>

namespace {
using Halcyra::Loomcraft::GameManager;
using Halcyra::Loomcraft::SaveData;

void BM_DuelFrame(benchmark::State& state) {
    engine::Log::SetConsole(false);
    const auto dir = std::filesystem::temp_directory_path() / ("slapduel-duelbench-" + std::to_string(::getpid()));
    engine::EngineConfig config;
    config.Headless = true;
    config.DataDir = dir.string();
    config.ResourcesDir = SLAPDUEL_RESOURCES_DIR;
    long long frames = 0, duels = 0;
    {
        engine::Engine eng(config);
        engine::AddSimulationSystems(eng);
        SaveData::Instance = std::make_unique<SaveData>();
        const SaveData values;
        slapduel::LeanDuel duel;
        std::uint64_t seed = 1;
        eng.Services.Scenes.Register("BenchDuel", [&](engine::Scene&) {
            duel = slapduel::BuildLeanDuel(values, slapduel::BotSkill::Perfect, seed++);
        });
        double fallenAt = -1;
        auto fresh = [&] {
            eng.Services.Scenes.LoadSceneNow("BenchDuel");
            GameManager::Instance().InitializeGC();
            fallenAt = -1;
            ++duels;
        };
        fresh();
        std::vector<double> micros;
        micros.reserve(1 << 20);
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            eng.Frame();
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            ++frames;
            auto* referee = duel.Referee.Get();
            if (referee && referee->Result != 0) {
                if (fallenAt < 0) fallenAt = engine::Time::Now();
                // Let the rag doll fall and settle for two seconds, then the next duel.
                if (engine::Time::Now() - fallenAt > 2.0) {
                    state.PauseTiming();
                    fresh();
                    state.ResumeTiming();
                }
            }
        }
        eng.Services.Objects.ReplaceActiveScene("Shutdown");
        // The frame median and the slow tail, measured frame by frame.
        if (!micros.empty()) {
            std::sort(micros.begin(), micros.end());
            state.counters["frame_median_us"] = micros[micros.size() / 2];
            state.counters["frame_p99_us"] = micros[micros.size() * 99 / 100];
        }
    }
    GameManager::DestroyInstance();
    SaveData::Instance.reset();
    std::filesystem::remove_all(dir);
    state.counters["duels"] = static_cast<double>(duels);
    engine::Log::SetConsole(true);
}
BENCHMARK(BM_DuelFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
