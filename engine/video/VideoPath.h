#pragma once
// Which files the video player may open: local files only, and only inside a folder the
// caller names (the house-ad cache). An address with a scheme ("http://", "concat:",
// "pipe:", even "file:") is refused before FFmpeg ever sees it, and so is anything that is
// not a regular file or that leaves the folder, through ".." or through a link.
#include "engine/core/Result.h"

#include <string>
#include <string_view>

namespace engine {

class VideoPath {
public:
    // True when `path` starts with a URL scheme ("name:" of two characters or more).
    static bool HasScheme(std::string_view path);
    // The canonical path (links resolved) of a regular file at `path` that lies inside `root`;
    // an empty root allows any local file. Fails with why the path is refused.
    static Result<std::string> Check(const std::string& path, const std::string& root);
};

} // namespace engine
