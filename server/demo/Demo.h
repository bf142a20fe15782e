#pragma once
// Seeds the demo studio: the game's own project as its settings asset names it, and the
// studio's other games with promo sentences and house-ad files, from resources/demo/.
#include "server/store/Store.h"

#include <ostream>
#include <string>

namespace sdserver {

// `resources` is the game's resources folder (holding Halcyra/Loomcraft/LMCSettings.json and
// demo/studio.json). Returns "" on success, else the reason; `log` gets one line per step.
std::string SeedDemo(Store& store, const std::string& adsRoot, const std::string& resources, std::ostream& log);

} // namespace sdserver
