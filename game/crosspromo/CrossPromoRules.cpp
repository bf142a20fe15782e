/*
 * Decides which catalogue entries, downloaded files and store links the house ads accept, and
 * prepares paths for use in a URL. CheckFileLink judges an entry's path by its folder, name and ad
 * type, and CheckFileBody then judges the content against the kind that the same name promises;
 * both rely on KindOfFileName. The two checks return an empty string for acceptance and otherwise
 * the reason. The functions keep no state between calls and touch no files.
 */
#include "game/crosspromo/CrossPromoRules.h"

#include "engine/net/WebRequests.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace Halcyra::TamselAds {
namespace {

// The dot and the slash are left out on purpose: CheckFileLink relies on that to refuse "..",
// nested folders and second extensions.
bool IsNameChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

} // namespace

AdFileKind KindOfFileName(std::string_view name) {
    // The last dot counts, so "a.png.mp4" is an Mp4. A name ending in a dot has an empty extension
    // and is None.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return AdFileKind::None;
    const std::string ext = Lower(name.substr(dot + 1));
    if (name.substr(dot + 1) != ext) return AdFileKind::None; // the studio names files in lower case
    if (ext == "png") return AdFileKind::Png;
    if (ext == "jpg" || ext == "jpeg") return AdFileKind::Jpeg;
    if (ext == "mp4") return AdFileKind::Mp4;
    if (ext == "webm") return AdFileKind::Webm;
    return AdFileKind::None;
}

bool IsImageKind(AdFileKind kind) { return kind == AdFileKind::Png || kind == AdFileKind::Jpeg; }

bool IsProjectFolderName(std::string_view name) {
    // A leading zero is refused, so a project number has just one folder spelling.
    if (name.empty() || name.size() > 10 || name[0] < '1' || name[0] > '9') return false;
    if (!std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    // Ten digits may still pass the largest project number.
    return name.size() < 10 || name <= std::string_view("2147483647");
}

std::string CheckFileLink(std::string_view fileLink, int project, int adType) {
    const auto slash = fileLink.find('/');
    if (slash == std::string_view::npos) return "not <project>/<file>";
    const std::string_view folder = fileLink.substr(0, slash), name = fileLink.substr(slash + 1);
    // Comparing with the number's own decimal text also refuses other spellings: for project 12,
    // "12/icon.png" passes and "012/icon.png" does not.
    if (project <= 0 || folder != std::to_string(project)) return "not in the folder of its own project";
    const auto dot = name.rfind('.');
    // The part before the last dot must have 1 to 64 characters.
    if (dot == std::string_view::npos || dot == 0 || dot > 64) return "not a file name the studio gives";
    // Only the part before the last dot is checked here, which refuses "12/a/b.png" for its second
    // slash. A slash after that dot becomes part of the extension, which KindOfFileName does not
    // recognise.
    if (!std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dot),
                     [](char c) { return IsNameChar(static_cast<unsigned char>(c)); }))
        return "not a file name the studio gives";
    const AdFileKind kind = KindOfFileName(name);
    if (kind == AdFileKind::None) return "not a .png, .jpg, .jpeg, .mp4 or .webm file";
    const auto type = static_cast<Shared::AdTypes>(adType);
    // ICON and INTERSTITIAL need an image and VIDEO needs a video; NATIVE, BANNER and REWARDED
    // take either.
    if ((type == Shared::AdTypes::ICON || type == Shared::AdTypes::INTERSTITIAL) && !IsImageKind(kind))
        return "not an image";
    if (type == Shared::AdTypes::VIDEO && IsImageKind(kind)) return "not a video";
    return {};
}

std::string CheckFileBody(std::string_view fileLink, std::string_view body) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole link is taken as the
    // name.
    const AdFileKind kind = KindOfFileName(fileLink.substr(fileLink.rfind('/') + 1));
    const std::size_t cap = IsImageKind(kind) ? MaxImageBytes : MaxVideoBytes;
    if (body.size() > cap) return "larger than " + std::to_string(cap) + " bytes";
    auto starts = [&](std::initializer_list<unsigned char> magic, std::size_t at = 0) {
        // The length is tested first, so a short or empty body is refused rather than read past
        // its end.
        if (body.size() < at + magic.size()) return false;
        std::size_t i = at;
        for (unsigned char m : magic)
            if (static_cast<unsigned char>(body[i++]) != m) return false;
        return true;
    };
    bool ok = false;
    switch (kind) {
    case AdFileKind::Png: ok = starts({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}); break;
    case AdFileKind::Jpeg: ok = starts({0xFF, 0xD8, 0xFF}); break;
    // An MP4 file begins with a four-byte box size, so the "ftyp" mark is looked for at offset 4
    // and the body needs at least 8 bytes.
    case AdFileKind::Mp4: ok = starts({'f', 't', 'y', 'p'}, 4); break;
    case AdFileKind::Webm: ok = starts({0x1A, 0x45, 0xDF, 0xA3}); break;
    case AdFileKind::None: break;
    }
    return ok ? std::string() : std::string("its bytes are not those of its kind of file");
}

bool IsStoreLink(std::string_view url, Shared::Platforms platform) {
    struct Store {
        std::initializer_list<const char*> Hosts;
        const char* Scheme;
    };
    static const Store google{{"play.google.com"}, "market://"};
    static const Store apple{{"apps.apple.com", "itunes.apple.com"}, "itms-apps://"};
    static const Store amazon{{"www.amazon.com", "amazon.com"}, "amzn://"};
    // Google and UDP both use the Google entry.
    const Store& store = platform == Shared::Platforms::Apple ? apple : platform == Shared::Platforms::Amazon ? amazon : google;
    // Spaces and control characters are refused anywhere in the link, before its parts are looked
    // at.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    // The store's own scheme must be in lower case and have something after it; the https prefix
    // below is accepted in either case.
    if (StartsWith(url, store.Scheme)) return url.size() > std::strlen(store.Scheme);
    if (!StartsWith(Lower(url.substr(0, 8)), "https://")) return false;
    const std::string_view rest = url.substr(8);
    const auto end = rest.find_first_of("/?#");
    // The host must match as a whole, so a longer name that merely begins with a store's host
    // fails, as does one with a port or user name, which stays part of this text. With no
    // delimiter, end is npos and the rest is all host.
    const std::string host = Lower(rest.substr(0, end));
    return std::any_of(store.Hosts.begin(), store.Hosts.end(), [&](const char* h) { return host == h; });
}

std::string EncodePath(std::string_view path) {
    std::string out;
    for (std::size_t start = 0;;) {
        const auto slash = path.find('/', start);
        // Encoding piece by piece keeps the separators out of the encoder. After the last slash
        // the count is npos - start, which substr cuts down to what remains.
        out += engine::WebRequests::PercentEncode(path.substr(start, slash - start));
        if (slash == std::string_view::npos) break;
        out += '/';
        start = slash + 1;
    }
    return out;
}

} // namespace Halcyra::TamselAds
