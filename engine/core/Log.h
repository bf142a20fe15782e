#pragma once
// The engine log: one line per entry, to standard error and, when opened, a log file.
// Tests can capture lines in memory to check what the game reported.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel Level;
    std::string Text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Opens (appends to) a log file besides standard error. False when it cannot be opened.
    [[nodiscard]] static bool OpenFile(const std::string& path);
    static void CloseFile();
    // Standard error output can be silenced (tests, benchmarks); the file and capture stay.
    static void SetConsole(bool enabled);

    // Every line written while capturing is kept until StopCapture.
    static void StartCapture();
    static std::vector<LogLine> StopCapture();
    static const std::vector<LogLine>& Captured();
    static bool CapturedContains(std::string_view text);

    static const char* LevelName(LogLevel level);

    // Text from outside the game (a link, a script argument, a file name, a server's answer)
    // as it goes into a log line: in double quotes, with backslash, quote, control characters
    // and broken UTF-8 escaped (\n, \x1b), and cut after `maxBytes` with its full length noted,
    // so it can neither forge a line nor flood the log.
    static std::string Quote(std::string_view outside, std::size_t maxBytes = 256);
    // Every line is written with its control characters escaped (one entry stays one line);
    // this is that escape, leaving everything else as it is.
    static std::string EscapeControls(std::string_view text);
};

// Captures the log for the lifetime of the object (tests).
class LogCapture {
public:
    LogCapture() { Log::StartCapture(); }
    ~LogCapture() { Log::StopCapture(); }
    const std::vector<LogLine>& Lines() const { return Log::Captured(); }
    bool Contains(std::string_view text) const { return Log::CapturedContains(text); }
    int Count(std::string_view text) const;
};

} // namespace engine
