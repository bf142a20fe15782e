/*
 * Looks for the shipped font on disk at each call; the system path is returned unchecked, so a
 * missing font shows only when it is opened.
 */
#include "engine/render/FontFile.h"

#include "engine/scene/Resources.h"
#include "engine/storage/FileSystem.h"

namespace engine {

std::string FontFile(bool bold) {
    const char* name = bold ? "DejaVuSans-Bold" : "DejaVuSans";
    const std::string shipped = Resources::FullPath(std::string("Fonts/") + name, ".ttf");
    if (FileSystem::Exists(shipped)) return shipped;
    return std::string("/usr/share/fonts/truetype/dejavu/") + name + ".ttf";
}

} // namespace engine
