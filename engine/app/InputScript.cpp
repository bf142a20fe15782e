/*
 * Turns a script's text into a time-sorted list of checked commands; running them is left to the
 * caller. Load reads the file and hands its text to Parse, which splits each line into words,
 * reads the time, looks the verb up in a table and then checks the arguments by verb. The first
 * bad line ends the parse with an error, so a caller gets either the whole script or nothing.
 */
#include "engine/app/InputScript.h"

#include "engine/app/Input.h"
#include "engine/core/Log.h"
#include "engine/storage/FileSystem.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace engine {
namespace {
// Both bounds are inclusive. The verb list in Parse's "unknown verb" message is written by hand
// and has to follow this table.
struct VerbRule {
    const char* Name;
    int MinArgs, MaxArgs;
};
constexpr VerbRule kVerbs[] = {{"tap", 1, 1}, {"key", 1, 1}, {"click", 2, 2},
                               {"send", 1, 1}, {"shot", 1, 1}, {"quit", 0, 0},
                               {"focus", 1, 1}, {"wait", 1, 1}};
// Splits on white space; "double quotes" keep an argument with spaces in one piece
// (object names such as "Not Now").
bool SplitWords(const std::string& line, std::vector<std::string>& words) {
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        std::string word;
        bool quoted = false;
        // Quote marks are dropped and only switch whether white space ends the word, so tap "Not
        // Now" gives two words, tap and Not Now.
        while (i < line.size() && (quoted || !std::isspace(static_cast<unsigned char>(line[i])))) {
            if (line[i] == '"') quoted = !quoted;
            else word += line[i];
            ++i;
        }
        if (quoted) return false;
        words.push_back(std::move(word));
    }
    return true;
}
} // namespace

Result<std::vector<ScriptCommand>> InputScript::Parse(const std::string& text, const std::string& fileName) {
    std::vector<ScriptCommand> commands;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& reason) { return Fail(fileName + ":" + std::to_string(number) + ": " + reason); };
    while (std::getline(in, line)) {
        ++number;
        // Cut before the split, so a lone quote mark inside a comment does not count as an
        // unclosed argument.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::vector<std::string> tokens;
        if (!SplitWords(line, tokens)) return fail("a quoted argument is not closed");
        if (tokens.empty()) continue;
        ScriptCommand cmd;
        cmd.Line = number;
        const std::string& t = tokens[0];
        auto r = std::from_chars(t.data(), t.data() + t.size(), cmd.Time);
        // The end check refuses text with a tail, such as "3.5s", and the finite check refuses
        // "inf" and "nan", which from_chars reads as numbers.
        if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(cmd.Time) || cmd.Time < 0)
            return fail(Log::Quote(t) + " is not a time in seconds");
        if (tokens.size() < 2) return fail("a verb is missing after the time");
        cmd.Verb = tokens[1];
        const VerbRule* rule = nullptr;
        for (const auto& v : kVerbs)
            if (cmd.Verb == v.Name) rule = &v;
        if (!rule) return fail("unknown verb " + Log::Quote(cmd.Verb) + " (tap, key, click, send, shot, focus, wait, quit)");
        // The two size checks above guarantee at least two tokens, so this range is valid; it is
        // empty for a bare "9.0 quit".
        cmd.Args.assign(tokens.begin() + 2, tokens.end());
        const int n = static_cast<int>(cmd.Args.size());
        if (n < rule->MinArgs || n > rule->MaxArgs)
            return fail(Log::Quote(cmd.Verb) + " takes " + std::to_string(rule->MinArgs) +
                        (rule->MinArgs == 1 ? " argument" : " arguments") + ", got " + std::to_string(n));
        if (cmd.Verb == "key" && !Input::IsKnownKey(cmd.Args[0])) return fail("unknown key " + Log::Quote(cmd.Args[0]));
        if (cmd.Verb == "focus" && cmd.Args[0] != "lost" && cmd.Args[0] != "gained")
            return fail("focus takes lost or gained, got " + Log::Quote(cmd.Args[0]));
        if (cmd.Verb == "wait" && cmd.Args[0] != "net") {
            const std::string& path = cmd.Args[0];
            if (path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos)
                return fail("wait takes net or an object path, got " + Log::Quote(path));
        }
        if (cmd.Verb == "send") {
            auto dot = cmd.Args[0].find('.');
            // Both sides of the first dot must hold text: "Punch", ".Punch" and "Player." all fail
            // here. Whether the component and method exist is not checked.
            if (dot == std::string::npos || dot == 0 || dot + 1 == cmd.Args[0].size())
                return fail("send needs Component.Method, got " + Log::Quote(cmd.Args[0]));
        }
        if (cmd.Verb == "click") {
            for (auto& a : cmd.Args) {
                double v = 0;
                auto pr = std::from_chars(a.data(), a.data() + a.size(), v);
                // An out-of-range result is let through here on purpose: "12px" stops early and is
                // no number at all, while "1e999" is read to its end and gets the range message
                // below.
                if (pr.ec == std::errc::invalid_argument || pr.ptr != a.data() + a.size())
                    return fail(Log::Quote(a) + " is not a pixel coordinate");
                if (pr.ec != std::errc() || !IsPixelCoordinate(v)) // beyond a double (1e999, 1e-999) or a screen
                    return fail(Log::Quote(a) + " is not a pixel coordinate (-100000 to 100000)");
                cmd.Numbers.push_back(v);
            }
        }
        commands.push_back(std::move(cmd));
    }
    // Stable, so commands with the same time keep their order in the file. Lines may be written
    // out of order; each command's Line still gives its place in the text.
    std::stable_sort(commands.begin(), commands.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.Time < b.Time; });
    return commands;
}

Result<std::vector<ScriptCommand>> InputScript::Load(const std::string& path) {
    auto text = FileSystem::ReadAll(path);
    if (!text) return Fail(path + ":0: " + text.Error());
    return Parse(*text, path);
}

// The limit itself passes: 100000 and -100000 are accepted, 100000.5 is not.
bool InputScript::IsPixelCoordinate(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxPixel; }

std::string InputScript::FormatTime(double seconds) {
    char buf[32];
    // Rounds to milliseconds, so 3.5 becomes "3.500"; text longer than the buffer is cut, not
    // written past its end.
    std::snprintf(buf, sizeof buf, "%.3f", seconds);
    return buf;
}

} // namespace engine
