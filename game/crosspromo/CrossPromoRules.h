#pragma once
// What the house-ad engine accepts from the studio's server before it touches the disk or
// opens a link: the shape of a file's path in the cache, the bytes of a downloaded file, the
// cache folders it may delete, and the store links a tap may open.
#include "game/core/SharedEnums.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Halcyra::TamselAds {

// Largest files a download keeps, by kind.
inline constexpr std::size_t MaxImageBytes = 8u << 20;
inline constexpr std::size_t MaxVideoBytes = 64u << 20;
// Largest image (either side) that is decoded.
inline constexpr int MaxImageSide = 4096;

enum class AdFileKind { None, Png, Jpeg, Mp4, Webm };

// The kind named by a file name's extension, or None.
AdFileKind KindOfFileName(std::string_view name);
bool IsImageKind(AdFileKind kind);

// "" when `fileLink` is "<project>/<name>" with `project` the entry's own project in decimal
// and name of 1 to 64 letters, digits, "_" or "-" with a .png, .jpg, .jpeg, .mp4 or .webm
// extension that fits the entry's kind (images for icons and full-screen images, videos for
// videos); else the reason.
std::string CheckFileLink(std::string_view fileLink, int project, int adType);

// "" when `body` may be kept as the file `fileLink` names: the bytes start as its kind's
// files do and fit that kind's size; else the reason.
std::string CheckFileBody(std::string_view fileLink, std::string_view body);

// True for a whole name that is a project number: 1 to 10 digits, no leading zero.
bool IsProjectFolderName(std::string_view name);

// True when a tap may open `url`: https on the platform's store host, or the platform's store
// scheme.
bool IsStoreLink(std::string_view url, Shared::Platforms platform);

// Each path component percent-encoded, the slashes kept.
std::string EncodePath(std::string_view path);

} // namespace Halcyra::TamselAds
