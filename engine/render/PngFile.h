#pragma once
// Screenshots as PNG files. SDL_image's IMG_SavePNG writes through buffered stdio and does
// not look at the result of the final flush, so a full disk still reads as success; here
// the picture is encoded in memory and every write of the file is checked.
#include "engine/core/Result.h"

#include <string>

struct SDL_Surface;

namespace engine {

// Writes `surface` to `file` as a PNG; fails unless every byte reached the file.
Status WritePng(SDL_Surface* surface, const std::string& file);

} // namespace engine
