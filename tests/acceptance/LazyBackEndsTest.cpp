// The back ends load when first needed: a run that never plays a video or asks a server never
// maps FFmpeg or libcurl, a headless run, which never opens the sound device, never maps
// SDL_mixer, and one that draws no picture maps neither SDL_image nor SDL_ttf. Checked with
// the dynamic loader's own record of the files it opened (LD_DEBUG=files) over whole headless
// runs.
#include "support/GameProcess.h"
#include "support/LoopbackPort.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

extern char** environ;

using namespace testsupport;

namespace {

// Every file the loader opened during the run, one record per line.
std::string LoadedFiles(const TempDir& data, const std::vector<std::string>& extra, GameRun& run) {
    const std::string prefix = data.File("loader");
    std::vector<std::string> args{SLAPDUEL_BINARY, "--headless", "--data-dir", data.Str(), "--resources",
                                  std::string(SLAPDUEL_SOURCE_DIR) + "/resources"};
    args.insert(args.end(), extra.begin(), extra.end());
    ChildOptions options;
    options.Timeout = std::chrono::seconds(60);
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("LD_DEBUG", 0) != 0) options.Environment.emplace_back(*e);
    options.Environment.push_back("LD_DEBUG=files");
    options.Environment.push_back("LD_DEBUG_OUTPUT=" + prefix);
    auto child = RunChild(std::move(args), options);
    run.ExitCode = child.ExitCode;
    run.Out = child.Out;
    run.Err = child.Err;
    std::string all;
    for (auto& e : std::filesystem::directory_iterator(data.Path))
        if (e.path().filename().string().rfind("loader", 0) == 0) all += ReadFile(e.path().string());
    return all;
}

bool Loaded(const std::string& record, const std::string& library) {
    return record.find("file=" + library) != std::string::npos ||
           record.find("/" + library) != std::string::npos;
}

} // namespace

TEST(LazyBackEnds, EachLoadsOnlyWhenARunNeedsIt) {
    LoopbackPort refusing(false);
    TempDir scripts;
    const std::string shot = scripts.File("splash.png"), script = scripts.File("shot.txt");
    std::ofstream(script) << "1.0 shot " << shot << "\n1.5 quit\n";
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        bool Net, Drawn;
    } cases[] = {
        {"offline boot", {"--quit-after", "0"}, false, false},
        {"the menu offline for two seconds", {"--no-render", "--quit-after", "2"}, false, false},
        {"a launch that asks a server", {"--no-render", "--quit-after", "0.5", "--server", refusing.Url("")}, true, false},
        {"a screenshot of the splash", {"--replay", script}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir data;
        GameRun run;
        const std::string record = LoadedFiles(data, c.Args, run);
        ASSERT_EQ(run.ExitCode, 0) << run.All();
        ASSERT_TRUE(Loaded(record, "libSDL2-2.0.so")) << "the loader's record is there";
        EXPECT_FALSE(Loaded(record, "libavcodec.so")) << "no run here plays a video";
        EXPECT_FALSE(Loaded(record, "slapduel-video.so"));
        EXPECT_EQ(Loaded(record, "slapduel-net.so"), c.Net);
        EXPECT_EQ(Loaded(record, "libcurl.so"), c.Net);
        EXPECT_FALSE(Loaded(record, "libSDL2_mixer")) << "a headless run opens no sound device";
        EXPECT_EQ(Loaded(record, "libSDL2_image"), c.Drawn);
        EXPECT_EQ(Loaded(record, "libSDL2_ttf"), c.Drawn);
    }
    EXPECT_GT(std::filesystem::file_size(shot), 10000u) << "the splash, art and text, was drawn";
}
