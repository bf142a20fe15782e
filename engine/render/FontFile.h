#pragma once
// The game's font file: shipped under resources/Fonts when present, else Debian's
// fonts-dejavu-core. Text is measured and drawn with the same file.
#include <string>

namespace engine {

std::string FontFile(bool bold);

} // namespace engine
