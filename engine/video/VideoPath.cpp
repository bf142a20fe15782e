#include "engine/video/VideoPath.h"

#include "engine/core/Log.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

bool VideoPath::HasScheme(std::string_view path) {
    // RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":". FFmpeg reads the same prefix
    // as a protocol name, so a local name like "pipe:0" would otherwise reach a protocol.
    std::size_t i = 0;
    if (path.empty() || !std::isalpha(static_cast<unsigned char>(path[0]))) return false;
    while (i < path.size() && (std::isalnum(static_cast<unsigned char>(path[i])) || path[i] == '+' ||
                               path[i] == '-' || path[i] == '.'))
        ++i;
    return i >= 2 && i < path.size() && path[i] == ':';
}

Result<std::string> VideoPath::Check(const std::string& path, const std::string& root) {
    if (path.empty()) {
        return Fail("no video file given");
    }
    if (HasScheme(path) || path.find("://") != std::string::npos) {
        return Fail("not a local file: " + Log::Quote(path));
    }
    if (path.find('\0') != std::string::npos) {
        return Fail("not a file name: " + Log::Quote(path));
    }
    std::error_code ec;
    const fs::path file = fs::canonical(path, ec);
    if (ec) {
        return Fail("cannot open " + Log::Quote(path) + ": " + ec.message());
    }
    if (!fs::is_regular_file(file, ec)) {
        return Fail("not a regular file: " + Log::Quote(path));
    }
    if (!root.empty()) {
        const fs::path folder = fs::canonical(root, ec);
        if (ec) {
            return Fail("video folder " + Log::Quote(root) + ": " + ec.message());
        }
        // Component by component, so "/cache-other" is not inside "/cache".
        auto f = file.begin();
        for (auto r = folder.begin(); r != folder.end(); ++r, ++f) {
            if (r->empty()) continue; // a trailing separator
            if (f == file.end() || *f != *r) {
                return Fail(Log::Quote(path) + " is outside the video folder " + Log::Quote(root));
            }
        }
    }
    return file.string();
}

} // namespace engine
