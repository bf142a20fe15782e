#pragma once
// One zone of the opponent's face: the collider the aim ray can hit carries the row of the
// player's zone table it stands for, handed over when the arena is built, so the slap is
// rated from the zone itself rather than from its object's name.
#include "engine/object/Component.h"

#include <string_view>

// A row of the player's zone table (PlayerControllers::Zones).
struct FaceZoneRow {
    std::string_view Word;
    float DamagePercent;
    float HitStrength;
};

class FaceZone : public engine::Component {
    SD_COMPONENT(FaceZone)
public:
    FaceZoneRow Row{};
};
