/*
 * Drifts the aim marker between random points and casts its ray on a tap or the space key. Update
 * calls Move each frame unless the duel is on hold, and Move draws a new destination on arrival.
 * Raycast leaves its result in hitPoint and hitZone.
 */
#include "game/duel/AimMovement.h"
#include "game/duel/DuelHold.h"

#include "engine/app/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/object/GameObject.h"
#include "engine/object/MethodRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace {
const bool Registered = engine::RegisterMethods<AimMovement>({{"PressedButton", &AimMovement::PressedButton},
                                                              {"GetRandomPoint", &AimMovement::GetRandomPoint},
                                                              {"Move", &AimMovement::Move},
                                                              {"Raycast", &AimMovement::Raycast}});
}

void AimMovement::OnEnable() { GetRandomPoint(); }

void AimMovement::GetRandomPoint() {
    const float x = engine::Random::Range(miniX, maxX);
    const float y = engine::Random::Range(miniY, maxY);
    destinationPos = {x, y};
    isReached = false;
}

void AimMovement::Move() {
    auto& self = Owner();
    if (!isReached) {
        // With smoothness 2 and a 0.02 s frame the step is 0.04 of the remaining way; the cap
        // stops a long frame from overshooting.
        const float t = std::min(LerpSmoothness * engine::Time::DeltaTime(), 1.f);
        self.SetWorldPosition(engine::Vec2::Lerp(self.WorldPosition(), destinationPos, t));
    }
    if (engine::Vec2::Distance(self.WorldPosition(), destinationPos) < ArriveDistance) {
        isReached = true;
        // Sets isReached back to false at once, so arriving does not halt the drift.
        GetRandomPoint();
    }
}

void AimMovement::Update() {
    if (DuelOnHold()) return;
    Move();
    if (engine::Input::GetKeyDown("space")) {
        isReached = true;
        // Cast after Move, so the ray starts from this frame's position.
        Raycast();
    }
}

bool AimMovement::IdleUntil(engine::IdleHorizon&) const {
    // The same condition that makes Update return early; the two must stay in step, or the marker
    // could freeze mid-drift.
    return DuelOnHold();
}

void AimMovement::PressedButton() {
    isReached = true;
    Raycast();
}

void AimMovement::Raycast() {
    engine::RaycastHit hit;
    // A ray that hits nothing leaves the previous hitPoint and hitZone in place.
    if (!engine::Physics::Raycast(Owner().WorldPosition(), hit) || !hit.HitCollider) return;
    hitPoint = hit.HitCollider->Owner().Name;
    // Something other than a face zone under the marker rates no zone, as its name would not.
    hitZone.reset();
    if (auto* zone = hit.HitCollider->Owner().GetComponent<FaceZone>()) hitZone = zone->Row;
    engine::Log::Info("Hit point name is " + hitPoint);
}
