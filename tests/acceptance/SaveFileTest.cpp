// The save file across runs of the real game, including a run killed in the middle of saving.
#include "support/GameProcess.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/json/JsonRecord.h"
#include "engine/storage/FileSystem.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <linux/capability.h>
#include <map>
#include <random>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
    SaveData record;
    auto read = engine::json::FromJsonOverwrite(text, record);
    if (!read) return ::testing::AssertionFailure() << path << ": " << read.Error() << "\n" << text;
    if (!LMC_SaveSystem::IsIntact(record))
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

// Writes a save holding `edit`'s values with a digest recomputed to match, as anyone can.
void SaveValuesInto(const TempDir& dir, const std::function<void(SaveData&)>& edit) {
    engine::Log::SetConsole(false);
    engine::Application::SetPaths(dir.Str(), std::string(SLAPDUEL_SOURCE_DIR) + "/resources");
    SaveData::Instance = std::make_unique<SaveData>();
    edit(*SaveData::Instance);
    ASSERT_TRUE(LMC_SaveSystem::SaveProgress());
    SaveData::Instance.reset();
    engine::Log::SetConsole(true);
}

// Every entry of a directory: its type and, for a readable regular file, its bytes.
std::map<std::string, std::string> Snapshot(const TempDir& dir) {
    std::map<std::string, std::string> entries;
    for (auto& e : std::filesystem::directory_iterator(dir.Path)) {
        const auto type = std::filesystem::symlink_status(e.path()).type();
        std::string what = std::to_string(static_cast<int>(type));
        if (type == std::filesystem::file_type::symlink) what += " -> " + std::filesystem::read_symlink(e.path()).string();
        if (type == std::filesystem::file_type::regular) what += " " + ReadFile(e.path().string());
        if (type == std::filesystem::file_type::directory) what += " " + std::to_string(std::distance(
                                                                  std::filesystem::directory_iterator(e.path()), {}));
        entries[e.path().filename().string()] = what;
    }
    return entries;
}

TEST(SaveFile, TamperedOrDamagedSaveStartsOverAndIsKeptAside) {
    struct Case {
        const char* Name;
        std::function<void(const TempDir&)> Damage;
        const char* Reason; // in the log
    };
    auto replace = [](std::string from, std::string to) {
        return [from, to](const TempDir& data) {
            SaveProgressInto(data, 4321);
            std::string text = ReadFile(data.File("SavedGame.json"));
            ASSERT_NE(text.find(from), std::string::npos);
            data.Write("SavedGame.json", text.replace(text.find(from), from.size(), to));
        };
    };
    const std::vector<Case> cases = {
        {"not JSON", replace("{", "<html>"), "not valid JSON"},
        {"level 0, digest recomputed", [](const TempDir& d) { SaveValuesInto(d, [](SaveData& s) { s.Level = 0; }); },
         "Level is 0"},
        {"coins negative, digest recomputed",
         [](const TempDir& d) { SaveValuesInto(d, [](SaveData& s) { s.Coins = -100; }); }, "Coins is -100"},
        {"sub-level negative, digest recomputed",
         [](const TempDir& d) { SaveValuesInto(d, [](SaveData& s) { s.SubLevel = -1; }); }, "SubLevel is -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir data;
        const std::string path = data.File("SavedGame.json");
        data.Write("SavedGame.json.rejected", "an older rejected save");
        c.Damage(data);
        const std::string damaged = ReadFile(path);

        auto run = RunHeadless(data, {"--quit-after", "0.5"});
        ASSERT_EQ(run.ExitCode, 0) << run.All();
        EXPECT_NE(run.Err.find(kResetWarning), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find(c.Reason), std::string::npos) << run.Err;
        EXPECT_TRUE(IsIntactSave(path));
        EXPECT_NE(ReadFile(path).find("\"Coins\": 0,"), std::string::npos);
        EXPECT_EQ(ReadFile(path + ".rejected"), damaged) << "the latest rejected file is kept beside the new one";
        EXPECT_EQ(run.Err.find("successfully loaded"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("Game save file replaced by a fresh one at: " + path +
                               "; the rejected file is kept at: " + path + ".rejected"),
                  std::string::npos)
            << run.Err;
    }
}

// In the child: takes away root's power to open any file, so that a mode of 000 holds for it too.
bool DropRootsFileOverride() {
    if (::geteuid() != 0) return true;
    return ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
           ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
}

// Something in the save's place that cannot be read is never judged: the bot plays a level
// from a fresh record, and nothing of the run writes over, deletes or sets aside what is there.
TEST(SaveFile, ASaveThatCannotBeReadIsLeftAsItIsAndTheRunWritesNoSave) {
    struct Case {
        const char* Name;
        std::function<void(const TempDir&)> Make;
        const char* Reason;
        ChildSetUp SetUp;
    };
    auto save = [](const TempDir& d) { return d.File("SavedGame.json"); };
    const std::vector<Case> cases = {
        {"a directory",
         [&](const TempDir& d) {
             std::filesystem::create_directory(save(d));
             d.Write("SavedGame.json/inside", "x");
         },
         "is a directory, not a regular file", {}},
        {"a FIFO", [&](const TempDir& d) { ASSERT_EQ(::mkfifo(save(d).c_str(), 0644), 0); }, "is a FIFO", {}},
        {"a link to /dev/zero", [&](const TempDir& d) { std::filesystem::create_symlink("/dev/zero", save(d)); },
         "is a character device", {}},
        {"a link to itself", [&](const TempDir& d) { std::filesystem::create_symlink(save(d), save(d)); },
         "Too many levels of symbolic links", {}},
        {"an intact save past the size cap",
         [&](const TempDir& d) {
             SaveProgressInto(d, 4321);
             std::ofstream(save(d), std::ios::app) << std::string(LMC_SaveSystem::MaxFileBytes, ' ');
         },
         "bytes a file of this kind may hold", {}},
        {"an intact save without read permission",
         [&](const TempDir& d) {
             SaveProgressInto(d, 4321);
             std::filesystem::permissions(save(d), std::filesystem::perms::none);
         },
         "Permission denied", DropRootsFileOverride},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir data;
        c.Make(data);
        const auto before = Snapshot(data);

        auto run = RunHeadless(data, {"--autoplay", "--skill", "perfect", "--seed", "5", "--levels", "1"},
                               std::chrono::seconds(60), c.SetUp);
        if (run.ExitCode == 127 && run.Err.empty()) {
            std::cout << "note: row \"" << c.Name << "\": root's file override cannot be dropped here\n";
            continue;
        }
        ASSERT_FALSE(run.TimedOut) << run.All();
        EXPECT_EQ(run.ExitCode, 4) << "saves failed, so the bot says so\n" << run.All();
        EXPECT_NE(run.Err.find("Game save file cannot be read ("), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find(c.Reason), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("it is left as it is"), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find(kResetWarning), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find("successfully"), std::string::npos) << run.Err;
        EXPECT_NE(run.Out.find("1 level(s) completed"), std::string::npos) << run.Out;
        EXPECT_NE(run.Err.find("save(s) of this run did not reach the save file"), std::string::npos) << run.Err;
        auto after = Snapshot(data);
        // The preferences, reminders and analytics events are not the save's business.
        for (const char* other : {"preferences.json", "LocalNotifications.json", "analytics.jsonl"}) after.erase(other);
        EXPECT_EQ(after, before);
    }
}

// A save that cannot be written at all (storage full, for root too): no message says it was
// created, and the bot's run fails.
TEST(SaveFile, AFirstSaveThatCannotBeWrittenIsReportedAsSuch) {
    TempDir data;
    auto full = [] {
        rlimit none{0, 0};
        ::signal(SIGXFSZ, SIG_IGN);
        return ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    };
    auto run = RunHeadless(data, {"--autoplay", "--skill", "perfect", "--seed", "5", "--levels", "1"},
                           std::chrono::seconds(60), full);
    EXPECT_EQ(run.ExitCode, 4) << run.All();
    EXPECT_FALSE(engine::FileSystem::Exists(data.File("SavedGame.json")));
    EXPECT_EQ(run.Err.find("successfully created"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("Game save file could not be written"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("there is no save file yet"), std::string::npos) << run.Err;
    for (auto& e : std::filesystem::directory_iterator(data.Path))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path() << " left behind";
}

// A link planted at the temporary name of earlier versions is not written through: the save
// lands in the data folder, and the file the link points at is untouched.
TEST(SaveFile, ALinkPlantedAtTheTemporaryNameIsNotFollowed) {
    TempDir data, outside;
    const std::string victim = outside.Write("victim.txt", "someone else's file");
    std::filesystem::create_symlink(victim, data.File("SavedGame.json.tmp"));
    auto run = RunHeadless(data, {"--quit-after", "0.5"});
    ASSERT_EQ(run.ExitCode, 0) << run.All();
    EXPECT_EQ(ReadFile(victim), "someone else's file");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(data.File("SavedGame.json"))));
    EXPECT_TRUE(IsIntactSave(data.File("SavedGame.json")));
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
    // Temporaries of the killed writers go with the next save; none is left once it ran.

    auto run = RunHeadless(data, {"--autoplay", "--skill", "perfect", "--seed", "5", "--levels", "1"});
    EXPECT_EQ(run.ExitCode, 0) << run.All();
    EXPECT_EQ(run.Err.find(kResetWarning), std::string::npos) << run.Err;
    for (auto& e : std::filesystem::directory_iterator(data.Path))
        EXPECT_EQ(e.path().filename().string().find("SavedGame.json.tmp"), std::string::npos)
            << e.path() << " left behind";
}

} // namespace
