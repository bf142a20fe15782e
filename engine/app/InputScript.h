#pragma once
// Input scripts: one command a line, "SECONDS VERB ARGS", '#' starts a comment.
//   3.5 tap MainMenu/PlayButton    a touch on the named object's centre
//   4.0 key space                  a key press
//   4.2 click 640 360              a touch at a pixel
//   5.0 send PlayerControllers.Punch   calls a component's method by name
//   6.0 shot after-slap.png        a screenshot
//   7.0 wait net                   holds the script until the web requests have their answers
//   7.5 wait MainMenu/PlayButton   holds the script until that object is active
//   9.0 quit
// An argument with spaces goes in double quotes: tap "Dialog/Buttons/Not Now".
// Seconds count real (unscaled) time since start: the simulated clock in headless runs.
// A headless run's clock outruns any server, so a script that must see an answer waits for
// it: while `wait net` holds, the script's clock stands still (later lines keep their distance
// from it), frames go on, and after a minute of the machine's time without the answers the
// line fails and the script goes on. A windowed run's clock is the real one, and a slow machine
// reaches a screen later: a script waits for the screen's object the same way.
#include "engine/core/Result.h"
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ScriptCommand {
    double Time = 0;
    std::string Verb;
    std::vector<std::string> Args;
    std::vector<double> Numbers; // the numeric arguments (click's x and y), range-checked when parsed
    int Line = 0;
};


class InputScript {
public:
    // The commands sorted by time (stable); fails with "file:line: reason" on the first bad line
    // (line 0: the file could not be read).
    static Result<std::vector<ScriptCommand>> Parse(const std::string& text, const std::string& fileName);
    static Result<std::vector<ScriptCommand>> Load(const std::string& path);
    static std::string FormatTime(double seconds);
    // Pixel coordinates a script may name: finite and within +-kMaxPixel (generous for any
    // screen, small enough to convert to int exactly as written).
    static constexpr double kMaxPixel = 100000;
    static bool IsPixelCoordinate(double v);
};

} // namespace engine
