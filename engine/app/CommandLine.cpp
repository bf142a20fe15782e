/*
 * Turns the arguments of a run into an EngineConfig, a log file name and, when the program should
 * stop, an exit code. Defaults from the game's description are set first, CLI11 then overwrites
 * the ones that were given, and the remaining checks run on the parsed values. The first bad value
 * ends the parse with code 2, so a caller must look at Exit before using Config. Files are touched
 * last: the replay script is loaded and then the log is opened.
 */
#include "engine/app/CommandLine.h"

#include "engine/core/Log.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <regex>

namespace engine {

std::string CommandLine::DefaultDataDir(const std::string& folder) {
    // A variable that is set but empty counts as unset; otherwise the folder would land directly
    // under the root, as "/" plus its name.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/" + folder;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/" + folder;
    return "." + folder;
}

CommandLineResult CommandLine::Parse(const AppDescription& description, int argc, const char* const* argv,
                                     const std::function<void(CLI::App&)>& extend) {
    CommandLineResult result;
    auto& cfg = result.Config;
    cfg.App = description;
    cfg.Headless = false;
    // These values stand unless their flag is given, because CLI11 writes a bound variable only
    // for an option it met. The directory check on --resources likewise applies to a given value,
    // not to this default.
    cfg.DataDir = DefaultDataDir(description.DataFolderName);
    cfg.ResourcesDir = description.ResourcesDir;
    const std::string prefix = description.ProgramName + ": ";

    CLI::App app{description.HelpText, description.ProgramName};
    std::string replay, size;
    // Numbers are read as text and parsed here: CLI11 wraps "-1" and anything past 64 bits into a
    // seed and lets "nan" through as a time.
    std::string seedText, quitAfterText;
    app.add_flag("--headless", cfg.Headless, "Run without a window, at a fixed 1/60 s step");
    app.add_option("--data-dir", cfg.DataDir, "Where the save file and preferences live");
    app.add_option("--resources", cfg.ResourcesDir, "The shipped resources folder")->check(CLI::ExistingDirectory);
    app.add_option("--seed", seedText, "Seed of the game's one random source")->type_name("UINT");
    app.add_option("--replay", replay, "Play an input script")->check(CLI::ExistingFile);
    app.add_option("--record", cfg.RecordFile, "Record the input of this run as an input script");
    app.add_option("--quit-after", quitAfterText, "Stop after this many seconds")->type_name("SECONDS");
    app.add_option("--log", result.LogFile, "Also write the log to this file");
    app.add_option("--size", size, "Window or headless frame size, WIDTHxHEIGHT (720x1280 is a phone held upright)");
    // The game's flags join before parsing so that they appear in the help too. They need names
    // not used above: CLI11 throws on a duplicate, and this call is outside the try block.
    if (extend) extend(app);

    try {
        // CallForHelp derives from ParseError, so its handler has to come first; the other way
        // round, --help would end with code 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        result.Exit = 0;
        return result;
    } catch (const CLI::ParseError& e) {
        std::cerr << prefix << e.what() << "\n\n" << app.help();
        result.Exit = 2;
        return result;
    }
    // For values CLI11 accepted but the checks below refuse. It returns a copy of the result with
    // Exit set, which the caller must return at once.
    auto usage = [&](const std::string& why) {
        std::cerr << prefix << why << "\n\n" << app.help();
        result.Exit = 2;
        return result;
    };
    if (!size.empty()) {
        std::smatch m;
        // Two to five digits keep stoi within range, the largest being 99999. The real limits
        // follow: "99x720" matches the pattern but fails the 160 minimum.
        static const std::regex pattern("^([0-9]{2,5})x([0-9]{2,5})$");
        if (!std::regex_match(size, m, pattern)) return usage("--size must be WIDTHxHEIGHT, e.g. 1280x720");
        cfg.Width = std::stoi(m[1]);
        cfg.Height = std::stoi(m[2]);
        if (cfg.Width < 160 || cfg.Height < 160 || cfg.Width > 8192 || cfg.Height > 8192)
            return usage("--size must be between 160 and 8192 pixels each way");
    }
    if (cfg.DataDir.empty()) return usage("--data-dir must name a folder");
    // The count tells a flag given with an empty value from one not given at all, which is fine.
    if (app.count("--record") && cfg.RecordFile.empty()) return usage("--record must name a file");
    if (app.count("--log") && result.LogFile.empty()) return usage("--log must name a file");
    if (app.count("--seed")) {
        const std::string& t = seedText;
        std::uint64_t seed = 0;
        // For an unsigned type from_chars accepts no sign, so "-1" fails. "12abc" parses as 12 but
        // stops before the end, and 18446744073709551616 reports out of range; the three tests
        // below catch these cases.
        auto r = std::from_chars(t.data(), t.data() + t.size(), seed);
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
            return usage("--seed must be a whole number from 0 to 18446744073709551615, got " + Log::Quote(t));
        cfg.Seed = seed;
    }
    if (app.count("--quit-after")) {
        const std::string& t = quitAfterText;
        // from_chars reads "inf" and "nan" as numbers, hence the isfinite test. Zero is allowed
        // and ends the run after its first frame.
        double seconds = -1;
        auto r = std::from_chars(t.data(), t.data() + t.size(), seconds);
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(seconds) || seconds < 0)
            return usage("--quit-after must be a number of seconds, 0 or more, got " + Log::Quote(t));
        cfg.QuitAfter = seconds;
    }
    if (!replay.empty()) {
        // A script that does not load is reported without the usage text, since the flag was right
        // and the file's content or access was the trouble.
        auto script = InputScript::Load(replay);
        if (!script) {
            std::cerr << prefix << script.Error() << "\n";
            result.Exit = 2;
            return result;
        }
        cfg.Script = std::move(*script);
    }
    // Opened last, so a command line refused by an earlier check leaves no log file behind.
    if (!result.LogFile.empty() && !Log::OpenFile(result.LogFile)) return usage("--log: cannot write " + Log::Quote(result.LogFile));
    return result;
}

} // namespace engine
