#pragma once
// The game's road from the program's start: the scenes it passes through and the native
// services it talks to on the way.
#include <string>

namespace engine {
class Engine;
}

namespace slapduel {

// How the desktop's ads behave in this run (--ads, --ads-log).
struct AdsOptions {
    std::string Fill = "fill"; // fill | nofill | fail
    std::string LogFile;       // every ad-mediation call and event, one JSON line each
};

// Everything the game's road needs from the program, called once after the engine is made:
// registers the splash and loading scenes (and the gameplay scene's preparation), installs
// the desktop native services (wrapped in a recorder that writes every call to
// `nativeLogFile` when one is given), the desktop ad network (likewise with the ads' log)
// and the desktop analytics SDK (likewise recorded to `analyticsLogFile`), and plugs them
// into the frame loop.
void SetUpRoad(engine::Engine& eng, const std::string& nativeLogFile = {}, const AdsOptions& ads = {},
               const std::string& analyticsLogFile = {});

} // namespace slapduel
