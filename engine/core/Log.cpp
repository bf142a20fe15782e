/*
 * Turns log calls into single lines and hands them to up to three outputs: standard error, an open
 * file and a capture buffer. The level calls go through Write, which escapes control characters
 * before an output sees the text. Quote is the stricter escape, which a caller applies to a piece
 * of outside text while building its line. The outputs and their switches sit in one process-wide
 * state, so changing one affects every later call.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {
struct LogState {
    FILE* File = nullptr;
    bool Console = true;
    bool Capturing = false;
    std::vector<LogLine> Lines;
};
// Built on first use, so logging from another file's static initialisers finds it ready.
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

namespace {
const char* ShortEscape(unsigned char c) {
    switch (c) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: return nullptr;
    }
}
// Writes two lower-case digits, high half first: byte 27 becomes \x1b.
void AppendHex(std::string& out, unsigned char c) {
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 15];
}
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }
// Length of the well-formed UTF-8 sequence at text[i] that is not a C1 control, else 0.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    std::size_t n = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
    // A sequence cut off by the end of the text counts as broken; this check also keeps the reads
    // below inside the view.
    if (n == 0 || i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xc0) != 0x80) return 0;
    const unsigned char d = b(i + 1);
    if (c == 0xc2 && d < 0xa0) return 0;               // C1 controls (U+0080 to U+009F)
    if ((c == 0xe0 && d < 0xa0) || (c == 0xf0 && d < 0x90) || (c == 0xf4 && d > 0x8f)) return 0; // overlong, too big
    if (c == 0xed && d > 0x9f) return 0;               // surrogates
    return n;
}
} // namespace

// Backslashes pass through unchanged, so text that Quote has already escaped is not escaped a
// second time by Write.
std::string Log::EscapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (!IsControl(c)) out += static_cast<char>(c);
        else if (const char* e = ShortEscape(c)) out += e;
        else AppendHex(out, c);
    }
    return out;
}

std::string Log::Quote(std::string_view outside, std::size_t maxBytes) {
    // The limit counts input bytes, so the quoted result can be longer once escapes are added.
    const std::size_t shown = std::min(outside.size(), maxBytes);
    std::string out = "\"";
    for (std::size_t i = 0; i < shown;) {
        const unsigned char c = static_cast<unsigned char>(outside[i]);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (IsControl(c)) {
            if (const char* e = ShortEscape(c)) out += e;
            else AppendHex(out, c);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const std::size_t n = Utf8Length(outside, i); n > 0 && i + n <= shown) {
            // A sequence is copied whole and stepped over at once. One that would cross the cut
            // goes to the hex branch instead: the bytes c3 a9 with maxBytes 1 give "\xc3"... (2
            // bytes).
            out.append(outside.substr(i, n));
            i += n;
            continue;
        } else {
            AppendHex(out, c);
        }
        ++i;
    }
    out += '"';
    if (shown < outside.size()) out += "... (" + std::to_string(outside.size()) + " bytes)";
    return out;
}

void Log::Write(LogLevel level, std::string_view raw) {
    auto& s = State();
    std::string escaped;
    std::string_view text = raw;
    // Text without control characters is used in place, with no copy. Otherwise `text` views
    // `escaped`, which therefore has to live until the last output is done.
    if (std::any_of(raw.begin(), raw.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); })) {
        escaped = EscapeControls(raw);
        text = escaped;
    }
    if (s.Console) {
        // The precision is needed because a string_view need not end in a null character.
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
    }
    if (s.File) {
        std::fprintf(s.File, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
        // Flushed line by line, so an error logged just before an abort still reaches the file.
        std::fflush(s.File);
    }
    if (s.Capturing) s.Lines.push_back({level, std::string(text)});
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

bool Log::OpenFile(const std::string& path) {
    // The old file is closed first, so a failed open leaves no log file at all.
    CloseFile();
    State().File = std::fopen(path.c_str(), "a");
    return State().File != nullptr;
}

void Log::CloseFile() {
    if (State().File) std::fclose(State().File);
    State().File = nullptr;
}

void Log::SetConsole(bool enabled) { State().Console = enabled; }

// There is a single capture buffer: starting again drops the lines held so far.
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

// Counts matching lines, not matches: a line holding the text twice adds one.
int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (const auto& line : Lines())
        if (line.Text.find(text) != std::string::npos) ++n;
    return n;
}

} // namespace engine
