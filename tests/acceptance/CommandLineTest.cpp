// The command line and input scripts, seen from outside the game.
#include "support/GameProcess.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST(CommandLine, HeadlessBootRunsAndExits) {
    TempDir data;
    auto run = RunHeadless(data, {"--quit-after", "2"});
    EXPECT_EQ(run.ExitCode, 0) << run.All();
}

TEST(CommandLine, WrongFlagsPrintUsageAndExitTwo) {
    struct Case {
        std::vector<std::string> Args;
        const char* Expect;
    } cases[] = {
        {{"--no-such-flag"}, "Usage"},
        {{"--seed", "abc"}, "Usage"},
        {{"--quit-after", "-1"}, "Usage"},
        {{"--size", "big"}, "--size"},
        {{"--replay", "/nonexistent/script.txt"}, "Usage"},
        {{"--quit-after", "nan"}, "--quit-after must be a number of seconds"},
        {{"--quit-after", "inf"}, "--quit-after must be a number of seconds"},
        {{"--quit-after", ""}, "--quit-after must be a number of seconds"},
        {{"--seed", "18446744073709551616"}, "--seed must be a whole number"},
        {{"--seed", "-1"}, "--seed must be a whole number"},
        {{"--seed", ""}, "--seed must be a whole number"},
        {{"--record", ""}, "--record must name a file"},
        {{"--headless", "--data-dir", ""}, "--data-dir must name a folder"}, // run as given
    };
    for (const auto& c : cases) {
        TempDir data;
        auto args = c.Args;
        auto run = args[0] == "--headless" ? RunGame(args) : RunHeadless(data, args);
        EXPECT_EQ(run.ExitCode, 2) << c.Args[0] << "\n" << run.All();
        EXPECT_NE(run.All().find(c.Expect), std::string::npos) << c.Args[0] << "\n" << run.All();
    }
}

TEST(CommandLine, HelpExitsZero) {
    auto run = RunGame({"--help"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_NE(run.Out.find("--headless"), std::string::npos);
}

// The parser's table of bad lines is tested on its own; here one bad line shows that the
// game refuses the script with exit code 2 and names the script's path, line and reason.
TEST(InputScript, BadLineNamesFileLineAndReason) {
    TempDir data;
    auto script = data.Write("script.txt", "1.0 quit\n2.0 jump\n");
    auto run = RunHeadless(data, {"--replay", script});
    EXPECT_EQ(run.ExitCode, 2) << run.All();
    EXPECT_NE(run.Err.find(script + ":2: unknown verb \"jump\""), std::string::npos) << run.Err;
}

TEST(InputScript, QuitVerbEndsTheRun) {
    TempDir data;
    auto script = data.Write("script.txt", "0.5 quit   # stop early\n");
    auto run = RunHeadless(data, {"--replay", script, "--quit-after", "30"}, std::chrono::seconds(20));
    EXPECT_EQ(run.ExitCode, 0) << run.All();
    EXPECT_FALSE(run.TimedOut);
}

TEST(InputScript, RecordWritesAReplayableScript) {
    TempDir data;
    auto script = data.Write("script.txt", "0.5 key space\n0.7 click 100 200\n0.8 click 1e-40 5\n1.0 quit\n");
    auto recorded = data.File("recorded.txt");
    auto run = RunHeadless(data, {"--replay", script, "--record", recorded});
    ASSERT_EQ(run.ExitCode, 0) << run.All();
    auto text = ReadFile(recorded);
    EXPECT_NE(text.find("0.500 key space"), std::string::npos) << text;
    EXPECT_NE(text.find("0.700 click 100 200"), std::string::npos) << text;
    EXPECT_NE(text.find("0.800 click 0 5"), std::string::npos) << text; // a coordinate too small to matter
    auto again = RunHeadless(data, {"--replay", recorded, "--quit-after", "2"});
    EXPECT_EQ(again.ExitCode, 0) << again.All();
}

// The loading screen is torn down while its sequence still waits for the scene it brings in;
// starting there must reach the main menu, then (through the loading screen again) the duel.
TEST(CommandLine, LoadingScreenRunsToTheGameAndQuitsCleanly) {
    TempDir data;
    auto script = data.Write("script.txt",
                             "8 tap MainMenu/PlayButton\n"
                             "16 send LMC_GamePlay.PauseGame\n"
                             "17 quit\n");
    auto run = RunHeadless(data, {"--scene", "LoadingScreen", "--replay", script});
    EXPECT_EQ(run.ExitCode, 0) << run.All();
    EXPECT_FALSE(run.TimedOut);
}

TEST(InputScript, ScreenshotOnAFullDiskIsAFailureNotWritten) {
    TempDir data;
    auto script = data.Write("script.txt", "1 shot /dev/full\n1 shot " + data.File("ok.png") + "\n2 quit\n");
    auto run = RunHeadless(data, {"--replay", script});
    EXPECT_EQ(run.ExitCode, 3) << run.All(); // the script's failures decide the exit code
    EXPECT_NE(run.All().find("cannot write \"/dev/full\": No space left on device"), std::string::npos) << run.All();
    EXPECT_EQ(run.All().find("screenshot written: \"/dev/full\""), std::string::npos) << run.All();
    EXPECT_EQ(ReadFile(data.File("ok.png")).substr(0, 4), "\x89PNG");
}

namespace {
// The shipped resources, linked entry by entry, with Art/Characters/index.json replaced by
// `index` (or left out when it is null).
std::string ResourcesWithCharacterIndex(const TempDir& dir, const char* index) {
    namespace fs = std::filesystem;
    const fs::path shipped = fs::path(SLAPDUEL_SOURCE_DIR) / "resources";
    const fs::path root = dir.Path / "resources";
    auto linkEntries = [](const fs::path& from, const fs::path& to, const std::string& except) {
        fs::create_directories(to);
        for (const auto& e : fs::directory_iterator(from))
            if (e.path().filename() != except) fs::create_symlink(e.path(), to / e.path().filename());
    };
    linkEntries(shipped, root, "Art");
    linkEntries(shipped / "Art", root / "Art", "Characters");
    linkEntries(shipped / "Art" / "Characters", root / "Art" / "Characters", "index.json");
    if (index) std::ofstream(root / "Art" / "Characters" / "index.json") << index;
    return root.string();
}
} // namespace

// A duel without fighters cannot be played: the bot must not wait for it for ever.
TEST(CommandLine, AutoplayWithABrokenCharacterIndexStopsWithTheReason) {
    struct Case {
        const char* Index;
        const char* Reason;
    } cases[] = {
        {"garbage", "no player fighter could be loaded"},
        {"{}", "no player fighter could be loaded"},
        {R"({"players": 5, "opponents": [1, null]})", "no player fighter could be loaded"},
        {R"({"players": ["Brawler"], "opponents": ["NoSuchFighter"]})", "no opponent fighter could be loaded"},
        {nullptr, "no player fighter could be loaded"},
    };
    for (const auto& c : cases) {
        TempDir data;
        const auto resources = ResourcesWithCharacterIndex(data, c.Index);
        auto run = RunGame({"--headless", "--data-dir", data.File("save"), "--resources", resources, "--autoplay"},
                           std::chrono::seconds(60));
        const std::string name = c.Index ? c.Index : "(no index)";
        EXPECT_FALSE(run.TimedOut) << name;
        EXPECT_EQ(run.ExitCode, 4) << name << "\n" << run.All();
        EXPECT_NE(run.Err.find(std::string("Scene \"GamePlay\" cannot be built: ") + c.Reason), std::string::npos)
            << name << "\n" << run.Err;
    }
}
