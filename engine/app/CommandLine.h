#pragma once
// The command line shared by every run of a game (named by its description):
//   <program> [--headless] [--data-dir DIR] [--resources DIR] [--seed N] [--replay FILE]
//            [--record FILE] [--quit-after SECONDS] [--log FILE] [--size WxH] [--help]
// The game adds its own flags through `extend`. A wrong flag or value prints the usage
// and gives exit code 2; --help prints it and gives 0.
#include "engine/app/AppDescription.h"
#include "engine/app/Engine.h"

#include <functional>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace engine {

struct CommandLineResult {
    EngineConfig Config;
    std::string LogFile;
    std::optional<int> Exit; // set when the program should stop now with this code
};

class CommandLine {
public:
    // The usage, help text, default data folder and default resources come from `app`.
    static CommandLineResult Parse(const AppDescription& app, int argc, const char* const* argv,
                                   const std::function<void(CLI::App&)>& extend = {});
    // $XDG_DATA_HOME/<folder>, else ~/.local/share/<folder>, else .<folder> here.
    static std::string DefaultDataDir(const std::string& folder);
};

} // namespace engine
