// Opening links with the desktop's opener: refused links say why, and no opener lingers.
#include "engine/app/Application.h"
#include "engine/app/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Children of this process that have ended and not been reaped. Other processes of the
// machine come and go while /proc is walked: one that ends mid-read is simply not ours to count.
int ZombieChildren() {
    int zombies = 0;
    std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
    if (!proc) return -1;
    while (dirent* e = readdir(proc.get())) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        const int fd = open((std::string("/proc/") + e->d_name + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char buf[1024];
        const ssize_t n = read(fd, buf, sizeof buf - 1);
        close(fd);
        if (n <= 0) continue;
        const std::string text(buf, static_cast<size_t>(n));
        const auto end = text.rfind(')');
        if (end == std::string::npos || end + 2 >= text.size()) continue;
        std::istringstream rest(text.substr(end + 2));
        char state = 0;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == getpid() && state == 'Z') ++zombies;
    }
    return zombies;
}

// Puts a stand-in xdg-open first on PATH that notes its argument and exits at once.
class ApplicationOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = std::filesystem::temp_directory_path() / ("slapduel-opener-" + std::to_string(getpid()));
        std::filesystem::create_directories(Dir);
        const auto script = Dir / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (Dir / "opened.txt").string() << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        OldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (Dir.string() + ":" + OldPath).c_str(), 1);
        engine::Application::SetURLOpener(nullptr);
    }
    void TearDown() override {
        setenv("PATH", OldPath.c_str(), 1);
        std::filesystem::remove_all(Dir);
    }
    std::string Opened() const {
        std::ifstream in(Dir / "opened.txt");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::filesystem::path Dir;
    std::string OldPath;
};

TEST_F(ApplicationOpenerTest, EveryOpenerIsReapedWhileTheGameRuns) {
    engine::Engine eng{engine::EngineConfig{}};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(engine::Application::OpenURL("https://example.com/page" + std::to_string(i)));
    // The openers end on their own, however slowly this machine runs them; the frame after
    // an opener ends reaps it (and any other that has ended by then).
    for (int i = 0; i < 3; ++i) {
        siginfo_t ended{};
        // Blocks until a child has ended, and leaves it unreaped for the game.
        if (waitid(P_ALL, 0, &ended, WEXITED | WNOWAIT) != 0) {
            ASSERT_EQ(errno, ECHILD) << std::strerror(errno);
            break; // the game has reaped every opener
        }
        eng.Frame();
        siginfo_t still{};
        const int rc = waitid(P_PID, ended.si_pid, &still, WEXITED | WNOHANG | WNOWAIT);
        ASSERT_TRUE(rc < 0 && errno == ECHILD) << "opener " << ended.si_pid << " outlived the frame after its end";
    }
    siginfo_t left{};
    EXPECT_TRUE(waitid(P_ALL, 0, &left, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD) << "a child is left";
    EXPECT_EQ(engine::Application::ReapOpeners(), 0u);
    EXPECT_EQ(ZombieChildren(), 0);
    // The openers run side by side, so they note their links in any order.
    std::vector<std::string> links;
    std::istringstream lines(Opened());
    for (std::string line; std::getline(lines, line);) links.push_back(line);
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, (std::vector<std::string>{"https://example.com/page0", "https://example.com/page1",
                                               "https://example.com/page2"}));
}

TEST_F(ApplicationOpenerTest, RefusedLinksSayWhyOnOneLine) {
    struct Case {
        std::string Link;
        std::string Reason;
    } cases[] = {
        {"https://example.com/\n[error] forged", "refusing to open \"https://example.com/\\n[error] forged\""},
        {"file:///etc/passwd", "refusing to open \"file:///etc/passwd\""},
        {"https://example.com/" + std::string(200 * 1024, 'a'), "refusing a link of 204820 bytes (at most 32768"},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        EXPECT_FALSE(engine::Application::OpenURL(c.Link));
        ASSERT_EQ(log.Lines().size(), 1u) << c.Reason;
        EXPECT_NE(log.Lines()[0].Text.find(c.Reason), std::string::npos) << log.Lines()[0].Text.substr(0, 300);
        EXPECT_EQ(log.Lines()[0].Text.find('\n'), std::string::npos);
        EXPECT_LT(log.Lines()[0].Text.size(), 1000u);
    }
    EXPECT_EQ(Opened(), "");
}

} // namespace
