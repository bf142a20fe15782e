#pragma once
// Application facts and services: directories, identity, opening a link, quitting.
#include "engine/app/AppDescription.h"
#include "engine/core/Event.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What the application facts below read and write; the run's context owns it.
struct ApplicationState {
    AppDescription Description;
    std::string Persistent;
    std::string Data;
    std::vector<std::string> Opened;
    std::function<bool(const std::string&)> Opener;
    bool Paused = false;
    Event<bool> PauseChanged;
};

class Application {
public:
    // The game describes itself once at start-up (the command line hands the description to
    // the engine's configuration; the game's set-up describes it again for tests).
    static void Describe(AppDescription description);
    static const AppDescription& Description();
    static const std::string& Identifier() { return Description().Identifier; }
    static const std::string& ProductName() { return Description().ProductName; }
    static const std::string& Version() { return Description().Version; }

    // Where the game keeps its save file, preferences and caches.
    static const std::string& PersistentDataPath();
    // The shipped resources folder (the application's data directory).
    static const std::string& DataPath();
    static void SetPaths(std::string persistentDataPath, std::string dataPath);

    // Opens an http, https or store-scheme link with the desktop's opener (never through a
    // shell). False, with a log line, for any other link. Headless runs record the link
    // instead of starting a browser.
    // Links longer than kMaxURLBytes are refused with the reason (no opener takes them whole).
    static bool OpenURL(std::string_view url);
    static constexpr std::size_t kMaxURLBytes = 32 * 1024;
    // Reaps openers that have ended, without waiting; the engine calls it every frame.
    // Returns how many are still running.
    static std::size_t ReapOpeners();
    static bool IsOpenableURL(std::string_view url);
    static const std::vector<std::string>& OpenedURLs();
    static void SetURLOpener(std::function<bool(const std::string&)> opener);

    static void Quit(int exitCode = 0);

    // Paused: the game went to the background (a phone's home button, the desktop window
    // losing focus); resumed when it comes back. Only changes are raised, on the main thread.
    static bool IsPaused();
    static void SetPaused(bool paused);
    static Event<bool>& OnPauseChanged();
};

} // namespace engine
