#pragma once
// Runs the built game from outside, as a player or CI would: arguments, an input script,
// a data directory of its own; captures exit code, standard output and standard error.
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace testsupport {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct GameRun {
    int ExitCode = -1; // -signal when killed by a signal
    std::string Out, Err;
    bool TimedOut = false;
    std::string All() const { return Out + Err; }
};

// Runs SLAPDUEL_BINARY with `args`; kills it after `timeout`.
inline GameRun RunGame(const std::vector<std::string>& args,
                       std::chrono::milliseconds timeout = std::chrono::seconds(120),
                       const std::string& binary = SLAPDUEL_BINARY, const ChildSetUp& setUp = {}) {
    std::vector<std::string> all{binary};
    all.insert(all.end(), args.begin(), args.end());
    ChildOptions options;
    options.Timeout = timeout;
    options.SetUp = setUp;
    auto child = RunChild(std::move(all), options);
    GameRun run;
    run.ExitCode = child.ExitCode;
    run.Out = std::move(child.Out);
    run.Err = child.Started ? std::move(child.Err) : "cannot start " + binary;
    run.TimedOut = child.TimedOut;
    return run;
}

// The usual headless run: --headless, a data directory, optional script, extra flags.
inline GameRun RunHeadless(const TempDir& data, const std::vector<std::string>& extra,
                           std::chrono::milliseconds timeout = std::chrono::seconds(120),
                           const ChildSetUp& setUp = {}) {
    std::vector<std::string> args{"--headless", "--data-dir", data.Str(), "--resources",
                                  std::string(SLAPDUEL_SOURCE_DIR) + "/resources"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunGame(args, timeout, SLAPDUEL_BINARY, setUp);
}

} // namespace testsupport
