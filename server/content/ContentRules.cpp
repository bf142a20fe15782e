/*
 * Decides whether names, texts, links and file bytes may be stored, answering with the first rule
 * broken or an empty string. CheckAnswerText is the base that most of the other checks call,
 * adding their own limits before or after it. Ad files go through two stages: the name against its
 * kind, then the bytes against the name. The functions keep no state, so they can be called in any
 * order.
 */
#include "server/content/ContentRules.h"

#include "server/content/Names.h"

#include <algorithm>
#include <cctype>

namespace sdserver {

namespace {

std::string Lower(std::string_view s) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // above 0x7f would be where char is signed.
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string Extension(std::string_view name) {
    // Takes what follows the last dot, in its own case and without the dot: "icon.png" gives
    // "png", a name without a dot gives "".
    auto dot = name.rfind('.');
    return dot == std::string_view::npos ? "" : std::string(name.substr(dot + 1));
}

} // namespace

std::string CheckAnswerText(std::string_view text, std::string_view what, std::size_t maxLength) {
    std::string w(what);
    if (text.empty()) return w + " is empty";
    if (text.size() > maxLength) return w + " is longer than " + std::to_string(maxLength) + " bytes";
    // Bytes from 0x80 up pass, so UTF-8 text is accepted, and the length limit counts its bytes
    // rather than its letters.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return w + " holds a control character (line feeds included)";
    const std::string low = Lower(text);
    // Matches inside longer words as well: "Level Failed!" is lowered to "level failed!" and
    // refused for "failed".
    for (const char* word : {"failed", "sorry", "invalid", "mismatch"})
        if (low.find(word) != std::string::npos)
            return w + " contains \"" + word + "\", which the game reads as a refusal";
    // Searched in the original text, so this one is case-sensitive.
    if (text.find("No Promo Message Synced") != std::string_view::npos)
        return w + " contains the catalogue's \"nothing to promote\" text";
    return "";
}

std::string CheckGameName(std::string_view name) {
    auto why = CheckAnswerText(name, "the game's name", 80);
    if (!why.empty()) return why;
    if (name.find(':') != std::string_view::npos) return "the game's name contains \":\"";
    return "";
}

bool IsAdFileName(std::string_view name) {
    // The first dot ends the stem, so "a.b.png" leaves "b.png" as its extension and is refused.
    // Its position is also the stem's length, which must be 1 to 64. Extensions match in lower
    // case only.
    const auto dot = name.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot > 64) return false;
    for (unsigned char c : name.substr(0, dot))
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    const std::string_view ext = name.substr(dot + 1);
    return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "mp4" || ext == "webm";
}

std::string CheckAdFileName(std::string_view name, int kind) {
    if (!IsAdFileName(name))
        return "a file name is 1 to 64 of A-Z a-z 0-9 _ - then .png .jpg .jpeg .mp4 or .webm";
    // The character rules alone would let "sorry.png" through.
    auto why = CheckAnswerText(name, "the file name", 80);
    if (!why.empty()) return why;
    const std::string ext = Extension(name);
    const bool image = ext == "png" || ext == "jpg" || ext == "jpeg";
    // Known kinds are matched to their extensions first; a number that is no kind, such as 3,
    // passes both tests and is caught by the last one.
    if ((kind == AdIcon || kind == AdInterstitial) && !image) return "an icon or interstitial is a .png or .jpg image";
    if (kind == AdVideo && image) return "a video is an .mp4 or .webm file";
    if (kind != AdIcon && kind != AdInterstitial && kind != AdVideo) return "the kind is icon, interstitial or video";
    return "";
}

// Each length test guards the comparison after it, so short or empty input simply gives "". The
// explicit literal lengths keep the comparison to exactly those bytes.
std::string SniffFileType(std::string_view b) {
    if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return "png";
    if (b.size() >= 3 && b.substr(0, 3) == std::string_view("\xff\xd8\xff", 3)) return "jpeg";
    // An MP4 file starts with a box size that varies, so the mark is looked for at offset 4.
    if (b.size() >= 12 && b.substr(4, 4) == "ftyp") return "mp4";
    if (b.size() >= 4 && b.substr(0, 4) == std::string_view("\x1a\x45\xdf\xa3", 4)) return "webm";
    return "";
}

std::string CheckAdFileBytes(std::string_view name, int kind, std::string_view bytes) {
    auto why = CheckAdFileName(name, kind);
    if (!why.empty()) return why;
    std::string ext = Extension(name);
    // The sniffer knows one name for JPEG, so both spellings have to meet there. The message below
    // still quotes the extension as given.
    if (ext == "jpg") ext = "jpeg";
    const std::string sniffed = SniffFileType(bytes);
    if (sniffed.empty()) return "the file is not a PNG, JPEG, MP4 or WebM file";
    if (sniffed != ext) return "the file's bytes are " + sniffed + " but its name says ." + Extension(name);
    return "";
}

std::string ContentTypeOf(std::string_view name) {
    const std::string ext = Extension(name);
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "mp4") return "video/mp4";
    if (ext == "webm") return "video/webm";
    return "";
}

// The slash after the host belongs to the prefix, so a longer host that merely begins the same
// way, or a user part, does not match.
std::string CheckStoreLink(int platform, std::string_view link) {
    std::string host;
    switch (platform) {
    case 0: host = "play.google.com"; break;
    case 1: host = "apps.apple.com"; break;
    case 2: host = "www.amazon.com"; break;
    default: return "projects on this platform take no store link";
    }
    const std::string prefix = "https://" + host + "/";
    if (link.substr(0, std::min(link.size(), prefix.size())) != prefix)
        return "a store link for " + NameOf(NameSet::Platform, platform) + " starts with " + prefix;
    for (unsigned char c : link)
        if (c <= 0x20 || c >= 0x7f || c == '"' || c == '\\' || c == '<' || c == '>')
            return "the store link holds a blank, quote or non-ASCII character";
    return CheckAnswerText(link, "the store link", 300);
}

std::string CheckMediationKey(std::string_view key) {
    auto why = CheckAnswerText(key, "the mediation key", 128);
    if (!why.empty()) return why;
    // Stricter than the text check above: blanks, quotes, backslashes and non-ASCII bytes are
    // refused too.
    for (unsigned char c : key)
        if (c <= 0x20 || c >= 0x7f || c == '"' || c == '\\') return "the mediation key holds a blank or quote";
    return "";
}

// The answer-text rules are not applied, so a word such as "sorry" is allowed here.
std::string CheckDeveloperName(std::string_view name) {
    if (name.empty() || name.size() > 80) return "a developer's name is 1 to 80 characters";
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return "a developer's name holds a control character";
    return "";
}

} // namespace sdserver
