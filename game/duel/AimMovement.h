#pragma once
// The aim marker: it drifts from one random point of the opponent's face to the next,
// slowing as it arrives, and never stops on its own. A tap on the slap control (through
// PressedButton) or the space key stops it and casts its ray: hitPoint then names the
// face zone under it ("Perfect", "Medium", "Bad", "Missed").
#include "engine/core/Math.h"
#include "engine/object/Component.h"
#include "game/duel/FaceZone.h"

#include <optional>
#include <string>

class AimMovement : public engine::Component {
    SD_COMPONENT(AimMovement)
public:
    // Each frame covers LerpSmoothness x frame time of the remaining way (clamped to all of it).
    float LerpSmoothness = 2.f;
    float miniX = -1.f, maxX = 1.f; // drift area, world units
    float miniY = -1.f, maxY = 1.f;
    // Name of the zone hit by the last ray; empty until a ray has hit anything.
    std::string hitPoint;
    // The table row of that zone; empty until a ray has hit one, and when the last hit was
    // not a face zone.
    std::optional<FaceZoneRow> hitZone;
    bool isReached = false;       // the marker stands still
    engine::Vec2 destinationPos{}; // the point it drifts to (the marker's own depth; only x and y are drawn)

    // Closer than this to the destination counts as arrived.
    static constexpr float ArriveDistance = 0.05f;

    void PressedButton(); // stop and rate the zone under the marker
    void GetRandomPoint();
    void Move();
    void Raycast();

    void OnEnable() override;
    void Update() override;
    // The marker drifts every frame unless the duel is on hold.
    bool IdleUntil(engine::IdleHorizon&) const override;
};
