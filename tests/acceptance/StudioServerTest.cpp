// Where the game finds the studio server: --server, else the shipped setting, else offline.
#include "support/GameProcess.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Steps one character past each match, so overlapping matches count too: "aa" is found twice in
// "aaa". The tests compare with 1 to catch a message that is missing as well as one logged twice.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

} // namespace

TEST(StudioServer, CommandLineSetsTheBaseAddressWithoutTrailingSlash) {
    TempDir data;
    auto run = RunHeadless(data, {"--no-render", "--quit-after", "0.5", "--server", "http://127.0.0.1:8931//"});
    EXPECT_EQ(run.ExitCode, 0) << run.All();
    // The newline in the expected text does the checking: with either slash left, "8931/" would
    // not match "8931\n" and the count would be 0.
    EXPECT_EQ(Count(run.All(), "Studio server: http://127.0.0.1:8931\n"), 1u) << run.All();
    EXPECT_EQ(run.All().find("offline"), std::string::npos) << run.All();
}

TEST(StudioServer, WithNeitherFlagNorSettingTheGameSaysOnceItIsOffline) {
    TempDir data;
    auto run = RunHeadless(data, {"--no-render", "--quit-after", "0.5"});
    EXPECT_EQ(run.ExitCode, 0) << run.All();
    EXPECT_EQ(Count(run.All(), "running offline"), 1u) << run.All();
}

TEST(StudioServer, AnAddressTheGameWouldNotRequestIsAUsageError) {
    struct Case {
        const char* Url;
        const char* Why;
    } cases[] = {
        {"ftp://127.0.0.1/", "only http and https"},
        {"http://studio.example.com", "needs https"},
        {"studio", "not a web address"},
    };
    for (const auto& c : cases) {
        TempDir data;
        // No --quit-after here: the run has to end by itself, with exit code 2, when the address
        // is turned down.
        auto run = RunHeadless(data, {"--server", c.Url});
        EXPECT_EQ(run.ExitCode, 2) << c.Url << "\n" << run.All();
        EXPECT_NE(run.Err.find(c.Why), std::string::npos) << c.Url << "\n" << run.Err;
    }
}

TEST(StudioServer, TheShippedSettingIsTheDefaultAndTheFlagWinsOverIt) {
    struct Case {
        const char* Setting;
        std::vector<std::string> Flags;
        const char* Expect;
    } cases[] = {
        {R"({"BaseAddress": "https://studio.example.com/"})", {}, "Studio server: https://studio.example.com\n"},
        {R"({"BaseAddress": "https://studio.example.com"})", {"--server", "http://localhost:9/"}, "Studio server: http://localhost:9\n"},
        {R"({"BaseAddress": "http://studio.example.com"})", {}, "running offline"},
        {R"({"BaseAddress": 7})", {}, "running offline"},
    };
    // A bad address in the settings file is milder than one on the command line: the last two
    // rows, plain http to a remote host and a number for a string, still exit with 0 and run
    // offline.
    for (const auto& c : cases) {
        TempDir data;
        const auto resources = data.Path / "resources";
        std::filesystem::copy(std::string(SLAPDUEL_SOURCE_DIR) + "/resources", resources,
                              std::filesystem::copy_options::recursive);
        // Written after the copy, since a recursive copy without an overwrite option fails on a
        // file that already exists. Only this case's own copy of the resources changes.
        data.Write("resources/Halcyra/Loomcraft/ServerSettings.json", c.Setting);
        std::vector<std::string> args{"--headless", "--no-render", "--data-dir", data.Str(), "--resources",
                                      resources.string(), "--quit-after", "0.5"};
        args.insert(args.end(), c.Flags.begin(), c.Flags.end());
        auto run = RunGame(args);
        EXPECT_EQ(run.ExitCode, 0) << c.Setting << "\n" << run.All();
        // Each expected address ends in a newline, so the first two rows also show that the
        // trailing slash is dropped from setting and flag alike.
        EXPECT_EQ(Count(run.All(), c.Expect), 1u) << c.Setting << "\n" << run.All();
    }
}
