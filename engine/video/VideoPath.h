#pragma once
// Which files the video player may open: local files only, and only inside a folder the
// caller names (the house-ad cache). An address with a scheme ("http://", "concat:",
// "pipe:", even "file:") is refused before FFmpeg ever sees it, and so is anything that is
// not a regular file or that leaves the folder, through ".." or through a link.
#include <string>
#include <string_view>

namespace engine {

struct VideoPathResult {
    bool Ok = false;
    std::string Resolved; // the file's canonical path (links resolved), when Ok
    std::string Error;    // why it was refused, when not Ok
    explicit operator bool() const { return Ok; }
};

class VideoPath {
public:
    // True when `path` starts with a URL scheme ("name:" of two characters or more).
    static bool HasScheme(std::string_view path);
    // The canonical path of a regular file at `path` that lies inside `root`; an empty root
    // allows any local file.
    [[nodiscard]] static VideoPathResult Check(const std::string& path, const std::string& root);
};

} // namespace engine
