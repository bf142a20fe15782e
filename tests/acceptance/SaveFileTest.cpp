// The save file across runs of the real game, including a run killed in the middle of saving.
#include "support/GameProcess.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/json/JsonRecord.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace testsupport;
using Halcyra::Loomcraft::LMC_SaveSystem;
using Halcyra::Loomcraft::PlayerData;
using Halcyra::Loomcraft::SaveData;

namespace {

constexpr const char* kResetWarning = "[warning] Save file modification detected, Resetting your progress !";

// Saves a record with progress into `dir` the way the game does, in this process.
void SaveProgressInto(const TempDir& dir, int coins) {
    engine::Log::SetConsole(false);
    engine::Application::SetPaths(dir.Str(), std::string(SLAPDUEL_SOURCE_DIR) + "/resources");
    SaveData::Instance = std::make_unique<SaveData>();
    auto& s = *SaveData::Instance;
    s.Coins = coins;
    s.Level = 4;
    for (int i = 0; i < 5; ++i)
        s.AiHealth *= 1.15f, s.AiSlapPower *= 1.1f;
    s.PlayersData.assign(8, PlayerData(false));
    s.PlayersData[0].isUnlocked = true;
    s.MusicVolume = 0.45f;
    ASSERT_TRUE(LMC_SaveSystem::SaveProgress());
    SaveData::Instance.reset();
    engine::Log::SetConsole(true);
}

// Whether the file at `path` is a complete save whose digest matches its values.
::testing::AssertionResult IsIntactSave(const std::string& path) {
    std::string text = ReadFile(path);
    if (text.empty()) return ::testing::AssertionFailure() << path << " is missing or empty";
    SaveData::Instance = std::make_unique<SaveData>();
    auto read = engine::json::FromJsonOverwrite(text, *SaveData::Instance);
    if (!read) return ::testing::AssertionFailure() << path << ": " << read.Error << "\n" << text;
    const bool matches =
        LMC_SaveSystem::HashGenerator(LMC_SaveSystem::SaveObjectJSON()) == SaveData::Instance->hashOfSaveData;
    SaveData::Instance.reset();
    if (!matches)
        return ::testing::AssertionFailure() << path << " has a digest that does not match\n" << text;
    return ::testing::AssertionSuccess();
}

TEST(SaveFile, FirstBootCreatesTheSaveFile) {
    TempDir data;
    auto run = RunHeadless(data, {"--quit-after", "2"});
    ASSERT_EQ(run.ExitCode, 0) << run.All();
    const std::string path = data.File("SavedGame.json");
    EXPECT_TRUE(IsIntactSave(path));
    EXPECT_NE(ReadFile(path).find("\"Level\": 1,"), std::string::npos);
    // The shipped settings switch the kit log on from its first line.
    EXPECT_NE(run.Err.find("[info] Loomcraft: Game save file successfully created at: " + path),
              std::string::npos)
        << run.Err;
}

TEST(SaveFile, ProgressSurvivesRunsUntouched) {
    TempDir data;
    SaveProgressInto(data, 4321);
    const std::string saved = ReadFile(data.File("SavedGame.json"));
    for (int i = 0; i < 2; ++i) {
        auto run = RunHeadless(data, {"--quit-after", "0.5"});
        ASSERT_EQ(run.ExitCode, 0) << run.All();
        EXPECT_EQ(run.Err.find(kResetWarning), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("Loomcraft: Game save file successfully loaded from: " +
                               data.File("SavedGame.json")),
                  std::string::npos)
            << run.Err;
    }
    EXPECT_EQ(ReadFile(data.File("SavedGame.json")), saved);
}

TEST(SaveFile, TamperedOrDamagedSaveStartsOver) {
    struct Case {
        const char* Name;
        std::string From, To;
    } cases[] = {
        {"coins edited", "\"Coins\": 4321", "\"Coins\": 999999"},
        {"not JSON", "{", "<html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir data;
        SaveProgressInto(data, 4321);
        const std::string path = data.File("SavedGame.json");
        std::string text = ReadFile(path);
        ASSERT_NE(text.find(c.From), std::string::npos);
        data.Write("SavedGame.json", text.replace(text.find(c.From), c.From.size(), c.To));

        auto run = RunHeadless(data, {"--quit-after", "0.5"});
        ASSERT_EQ(run.ExitCode, 0) << run.All();
        EXPECT_NE(run.Err.find(kResetWarning), std::string::npos) << run.Err;
        EXPECT_TRUE(IsIntactSave(path));
        EXPECT_NE(ReadFile(path).find("\"Coins\": 0,"), std::string::npos);
    }
}

TEST(SaveFile, EditedVolumeIsAccepted) {
    TempDir data;
    SaveProgressInto(data, 10);
    std::string text = ReadFile(data.File("SavedGame.json"));
    const std::string from = "\"MusicVolume\": 0.45";
    ASSERT_NE(text.find(from), std::string::npos);
    data.Write("SavedGame.json", text.replace(text.find(from), from.size(), "\"MusicVolume\": 0.3"));
    auto run = RunHeadless(data, {"--quit-after", "0.5"});
    EXPECT_EQ(run.ExitCode, 0) << run.All();
    EXPECT_EQ(run.Err.find(kResetWarning), std::string::npos) << run.Err;
}

// A process saving as fast as it can is killed at random moments; the file it leaves must
// always be a whole save, old or new, and the game must take it without a reset.
TEST(SaveFile, KillMidSaveNeverLeavesAPartialFile) {
    TempDir data;
    const std::string path = data.File("SavedGame.json");
    SaveProgressInto(data, 1);
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMs(0, 25);
    int kills = 0;
    for (int round = 0; round < 40; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            engine::Log::SetConsole(false);
            SaveData::Instance = std::make_unique<SaveData>();
            for (int coins = round * 100000;; ++coins) {
                SaveData::Instance->Coins = coins;
                SaveData::Instance->PlayersData.assign(static_cast<std::size_t>(coins % 9),
                                                       PlayerData(coins % 2 == 0));
                (void)LMC_SaveSystem::SaveProgress();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) ++kills;
        ASSERT_TRUE(IsIntactSave(path)) << "after round " << round;
    }
    EXPECT_EQ(kills, 40);

    auto run = RunHeadless(data, {"--quit-after", "0.5"});
    EXPECT_EQ(run.ExitCode, 0) << run.All();
    EXPECT_EQ(run.Err.find(kResetWarning), std::string::npos) << run.Err;
}

} // namespace
