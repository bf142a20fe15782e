// SaveProgress() against the floor it stands on: writing and renaming the same bytes with
// the same durability (temporary file, fsync, rename, directory fsync). Target: median
// within 1.5x of the floor. Both run in the same data directory, in one run.
#include "engine/app/Application.h"
#include "engine/core/Context.h"
#include "engine/json/JsonRecord.h"
#include "engine/storage/FileSystem.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

using namespace Halcyra::Loomcraft;

namespace {

// The data directory: $SLAPDUEL_BENCH_DIR (to measure a particular disk), else the
// system's temporary folder.
const std::string& BenchDir() {
    static const std::string dir = [] {
        const char* chosen = std::getenv("SLAPDUEL_BENCH_DIR");
        auto base =
            chosen && *chosen ? std::filesystem::path(chosen) : std::filesystem::temp_directory_path();
        auto path = base / ("slapduel-savebench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return dir;
}

void UseRecordWithEightCharacters() {
    engine::Application::SetPaths(BenchDir(), SLAPDUEL_RESOURCES_DIR);
    SaveData::Instance = std::make_unique<SaveData>();
    auto& s = *SaveData::Instance;
    s.Level = 12, s.SubLevel = 2, s.Coins = 48210, s.PlayerHealth = 160, s.SlapPower = 95;
    for (int i = 0; i < 9; ++i)
        s.AiHealth *= 1.15f, s.AiSlapPower *= 1.1f;
    for (int i = 0; i < 8; ++i)
        s.PlayersData.emplace_back(i % 3 == 0);
    s.MusicVolume = 0.6f;
}

void BM_SaveProgress(benchmark::State& state) {
    engine::Context services; // the application's paths, without a whole engine
    UseRecordWithEightCharacters();
    for (auto _ : state) {
        SaveData::Instance->Coins += 1;
        if (!LMC_SaveSystem::SaveProgress()) state.SkipWithError("save failed");
    }
    state.counters["bytes"] = static_cast<double>(engine::json::ToJson(*SaveData::Instance, true).size());
}

void BM_WriteAndRenameSameBytes(benchmark::State& state) {
    engine::Context services; // the application's paths, without a whole engine
    UseRecordWithEightCharacters();
    LMC_SaveSystem::SaveProgress();
    const std::string bytes = engine::json::ToJson(*SaveData::Instance, true);
    const std::string path = LMC_SaveSystem::GetSavePath();
    for (auto _ : state)
        if (!engine::FileSystem::WriteAtomic(path, bytes)) state.SkipWithError("write failed");
}

// Serialising and hashing alone: what SaveProgress adds to the write.
void BM_SaveProgressWithoutTheWrite(benchmark::State& state) {
    engine::Context services; // the application's paths, without a whole engine
    UseRecordWithEightCharacters();
    for (auto _ : state) {
        SaveData::Instance->hashOfSaveData = LMC_SaveSystem::HashGenerator(LMC_SaveSystem::SaveObjectJSON());
        benchmark::DoNotOptimize(engine::json::ToJson(*SaveData::Instance, true));
    }
}

BENCHMARK(BM_WriteAndRenameSameBytes)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveProgress)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveProgressWithoutTheWrite)->Unit(benchmark::kMicrosecond);

} // namespace
