#pragma once
// The game's road from the program's start: the scenes it passes through and the native
// services it talks to on the way.
#include <string>

namespace engine {
class Engine;
}

namespace slapduel {

// Everything the game's road needs from the program, called once after the engine is made:
// registers the splash and loading scenes (and the gameplay scene's preparation), installs
// the desktop native services (wrapped in a recorder that writes every call to
// `nativeLogFile` when one is given) and plugs them into the frame loop.
void SetUpRoad(engine::Engine& eng, const std::string& nativeLogFile = {});

} // namespace slapduel
