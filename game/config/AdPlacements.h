#pragma once
// One ad placement of the project: whether the screen or moment may show ads, and which
// kind (a network ad, a house ad, or the two alternating).
#include "game/core/SharedEnums.h"

namespace Halcyra::Loomcraft {

struct AdPlacements {
    bool Use = false;
    PlacementNames PlacementName = PlacementNames::MainMenu;
    PlacementTypes PlacementType = PlacementTypes::Network;

    // The defaults only serve reading a placement table from JSON.
    AdPlacements(bool use = false, PlacementNames placementName = PlacementNames::MainMenu,
                 PlacementTypes placementType = PlacementTypes::Network)
        : Use(use), PlacementName(placementName), PlacementType(placementType) {}

    bool operator==(const AdPlacements&) const = default;

    template <class V> void Reflect(V& v) {
        v("Use", Use);
        v("PlacementName", PlacementName);
        v("PlacementType", PlacementType);
    }
};

} // namespace Halcyra::Loomcraft
