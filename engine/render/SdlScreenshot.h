#pragma once
// Screenshots of the SDL frame as PNG files (through SDL2_image).
#include "engine/core/Result.h"
#include <string>

namespace engine {

class SdlWindow;

// Writes the frame drawn so far to `file`, making its folder.
Status SaveFramePng(const SdlWindow& frame, const std::string& file);

} // namespace engine
