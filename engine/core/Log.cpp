#include "engine/core/Log.h"

#include <cstdio>

namespace engine {
namespace {
struct LogState {
    FILE* File = nullptr;
    bool Console = true;
    bool Capturing = false;
    std::vector<LogLine> Lines;
};
LogState& State() {
    static LogState state;
    return state;
}
} // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    if (s.Console) {
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
    }
    if (s.File) {
        std::fprintf(s.File, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
        std::fflush(s.File);
    }
    if (s.Capturing) s.Lines.push_back({level, std::string(text)});
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

bool Log::OpenFile(const std::string& path) {
    CloseFile();
    State().File = std::fopen(path.c_str(), "a");
    return State().File != nullptr;
}

void Log::CloseFile() {
    if (State().File) std::fclose(State().File);
    State().File = nullptr;
}

void Log::SetConsole(bool enabled) { State().Console = enabled; }

void Log::StartCapture() {
    State().Capturing = true;
    State().Lines.clear();
}

std::vector<LogLine> Log::StopCapture() {
    State().Capturing = false;
    return std::move(State().Lines);
}

const std::vector<LogLine>& Log::Captured() { return State().Lines; }

bool Log::CapturedContains(std::string_view text) {
    for (const auto& line : State().Lines)
        if (line.Text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (const auto& line : Lines())
        if (line.Text.find(text) != std::string::npos) ++n;
    return n;
}

} // namespace engine
