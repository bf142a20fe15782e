#pragma once
// The command line shared by every run of the game:
//   slapduel [--headless] [--data-dir DIR] [--resources DIR] [--seed N] [--replay FILE]
//            [--record FILE] [--quit-after SECONDS] [--log FILE] [--size WxH] [--help]
// The game adds its own flags through `extend`. A wrong flag or value prints the usage
// and gives exit code 2; --help prints it and gives 0.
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
    static CommandLineResult Parse(int argc, const char* const* argv, const std::function<void(CLI::App&)>& extend = {});
    // $XDG_DATA_HOME/slapduel, else ~/.local/share/slapduel.
    static std::string DefaultDataDir();
};

} // namespace engine
