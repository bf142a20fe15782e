#pragma once
// What the studio may put on the server. The game reads every answer with a word test that
// takes "failed", "sorry", "invalid" or "mismatch" anywhere (any case) for a refusal, splits
// the catalogue answer at line feeds and builds analytics event names with ":" between parts;
// content that would trip any of that is refused when it is added, not when a game reads it.
// Each check answers "" when the value is acceptable, else the reason.
#include <string>
#include <string_view>

namespace sdserver {

// Any text that reaches an answer: no error word, no control character (line feed included),
// no text the catalogue answer reserves, at most `maxLength` bytes, not empty.
std::string CheckAnswerText(std::string_view text, std::string_view what, std::size_t maxLength = 200);
// A game's display name: answer text without ":".
std::string CheckGameName(std::string_view name);
// [A-Za-z0-9_-]{1,64} then .png .jpg .jpeg .mp4 or .webm: the only names the ads route serves.
bool IsAdFileName(std::string_view name);
// A house-ad file name (as above) that says no error word and fits `kind`.
std::string CheckAdFileName(std::string_view name, int kind);
// The kind of file the bytes are ("png", "jpeg", "mp4", "webm"), or "" when none.
std::string SniffFileType(std::string_view bytes);
// The file's bytes are of the type its name says and of a type its kind may use.
std::string CheckAdFileBytes(std::string_view name, int kind, std::string_view bytes);
// Content-Type of a house-ad file name, or "" for a name the ads route does not serve.
std::string ContentTypeOf(std::string_view name);
// A store page: https on the platform's store host, no user part, no odd characters.
std::string CheckStoreLink(int platform, std::string_view link);
// A mediation app key: 1 to 128 printable characters without blanks, and answer text.
std::string CheckMediationKey(std::string_view key);
// A developer's name: 1 to 80 characters, no control characters.
std::string CheckDeveloperName(std::string_view name);

} // namespace sdserver
