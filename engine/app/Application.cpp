#include "engine/app/Application.h"

#include "engine/app/Engine.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace engine {
namespace {
ApplicationState& State() { return Context::Current().App; }

bool LaunchOpener(const std::string& url) {
    // xdg-open gets the link as one argument; no shell sees it.
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        Log::Error("OpenURL: cannot start xdg-open");
        return false;
    }
    // Reap it without blocking the frame: xdg-open returns quickly after handing off.
    int status = 0;
    waitpid(pid, &status, WNOHANG);
    return true;
}
} // namespace

void Application::Describe(AppDescription description) {
    State().Description = std::move(description);
    if (State().Data.empty()) State().Data = State().Description.ResourcesDir;
}
const AppDescription& Application::Description() { return State().Description; }
const std::string& Application::PersistentDataPath() { return State().Persistent; }
const std::string& Application::DataPath() { return State().Data; }
void Application::SetPaths(std::string persistentDataPath, std::string dataPath) {
    State().Persistent = std::move(persistentDataPath);
    State().Data = std::move(dataPath);
}

bool Application::IsOpenableURL(std::string_view url) {
    static constexpr std::string_view schemes[] = {"https://", "http://", "market://", "itms-apps://", "amzn://"};
    for (auto s : schemes) {
        if (url.size() > s.size() && url.substr(0, s.size()) == s) {
            for (unsigned char c : url)
                if (c <= 0x20 || c == 0x7f) return false;
            return true;
        }
    }
    return false;
}

bool Application::OpenURL(std::string_view url) {
    std::string link(url);
    if (!IsOpenableURL(link)) {
        Log::Warning("OpenURL: refusing to open \"" + link + "\" (only http, https and store links are opened)");
        return false;
    }
    State().Opened.push_back(link);
    Log::Info("OpenURL: " + link);
    if (State().Opener) return State().Opener(link);
    return LaunchOpener(link);
}

const std::vector<std::string>& Application::OpenedURLs() { return State().Opened; }
void Application::SetURLOpener(std::function<bool(const std::string&)> opener) { State().Opener = std::move(opener); }

void Application::Quit(int exitCode) {
    Context::Current().Get<Engine>().Quit(exitCode);
}

} // namespace engine
