/*
 * Keeps the facts and services that are about the whole application rather than one scene:
 * identity, folders, pause state, opening links and quitting. Apart from the list of started
 * openers, the state lives in the current context, so a context must exist before a call here. A
 * link passes the length and scheme checks, is recorded, and then goes to an installed opener or
 * to a spawned xdg-open, whose process is collected later by ReapOpeners. Quitting is handed to
 * the Engine registered in that context.
 */
#include "engine/app/Application.h"

#include "engine/app/Engine.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program. Passing it on gives the opener the environment of
// the game.
extern char** environ;

namespace engine {
namespace {
ApplicationState& State() { return Context::Current().App; }

// Openers started and not yet reaped. Each is reaped without blocking when it has ended
// (every frame and at every new link), so none lingers as a zombie.
std::vector<pid_t>& Openers() {
    // One list for the process, not for the context: child processes belong to the process,
    // whichever context started them.
    static std::vector<pid_t> pids;
    return pids;
}

bool LaunchOpener(const std::string& url) {
    Application::ReapOpeners();
    // xdg-open gets the link as one argument; no shell sees it.
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = 0;
    // The spawn call returns its error number instead of setting errno, so strerror gets rc. A
    // true result means only that the opener started, not that a page was shown.
    if (const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
        rc != 0) {
        Log::Error(std::string("OpenURL: cannot start xdg-open: ") + std::strerror(rc));
        return false;
    }
    Openers().push_back(pid);
    return true;
}
} // namespace

void Application::Describe(AppDescription description) {
    State().Description = std::move(description);
    // Only an empty data path is filled in, so a folder chosen through SetPaths survives a later
    // Describe.
    if (State().Data.empty()) State().Data = State().Description.ResourcesDir;
}
const AppDescription& Application::Description() { return State().Description; }
const std::string& Application::PersistentDataPath() { return State().Persistent; }
const std::string& Application::DataPath() { return State().Data; }
void Application::SetPaths(std::string persistentDataPath, std::string dataPath) {
    State().Persistent = std::move(persistentDataPath);
    State().Data = std::move(dataPath);
}

bool Application::IsPaused() { return State().Paused; }
void Application::SetPaused(bool paused) {
    // Repeating the current state neither raises the event nor writes preferences.
    if (State().Paused == paused) return;
    State().Paused = paused;
    // The flag is already changed here, so listeners that ask IsPaused see the new value.
    // Preferences are written after them, to include what they changed.
    State().PauseChanged.Raise(paused);
    // A paused game may be ended without another frame: what it changed goes to disk now.
    if (paused) Context::Current().Prefs.Flush();
}
Event<bool>& Application::OnPauseChanged() { return State().PauseChanged; }

bool Application::IsOpenableURL(std::string_view url) {
    static constexpr std::string_view schemes[] = {"https://", "http://", "market://", "itms-apps://", "amzn://"};
    for (auto s : schemes) {
        if (url.size() > s.size() && url.substr(0, s.size()) == s) {
            // Read as unsigned, bytes from 0x80 up pass; as signed chars they would be negative
            // and count as control characters.
            for (unsigned char c : url)
                if (c <= 0x20 || c == 0x7f) return false;
            return true;
        }
    }
    return false;
}

bool Application::OpenURL(std::string_view url) {
    std::string link(url);
    // The limit itself is allowed: 32768 bytes pass, 32769 do not.
    if (link.size() > kMaxURLBytes) {
        Log::Warning("OpenURL: refusing a link of " + std::to_string(link.size()) + " bytes (at most " +
                     std::to_string(kMaxURLBytes) + " are opened): " + Log::Quote(link, 80));
        return false;
    }
    if (!IsOpenableURL(link)) {
        Log::Warning("OpenURL: refusing to open " + Log::Quote(link) +
                     " (only http, https and store links without spaces or control characters are opened)");
        return false;
    }
    // Recorded before the opener runs, so the list also holds links whose opener then failed, but
    // no refused ones.
    State().Opened.push_back(link);
    Log::Info("OpenURL: " + Log::Quote(link));
    if (State().Opener) return State().Opener(link);
    return LaunchOpener(link);
}

std::size_t Application::ReapOpeners() {
    auto& pids = Openers();
    // With WNOHANG, waitpid gives 0 for a child that still runs, and that entry stays in the list.
    std::erase_if(pids, [](pid_t pid) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD); // ended, or reaped by someone else
    });
    return pids.size();
}

const std::vector<std::string>& Application::OpenedURLs() { return State().Opened; }
// An empty function brings xdg-open back.
void Application::SetURLOpener(std::function<bool(const std::string&)> opener) { State().Opener = std::move(opener); }

void Application::Quit(int exitCode) {
    Context::Current().Get<Engine>().Quit(exitCode);
}

} // namespace engine
