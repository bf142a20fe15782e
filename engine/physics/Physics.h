#pragma once
// Physics queries and settings. The game is drawn side-on, so a ray "along the view
// direction" from a point becomes: every enabled collider under that point, nearest first
// (smaller Depth first, then the smaller shape — the inner zone of nested zones).
#include "engine/core/Math.h"

#include <vector>

namespace engine {

class Collider;

struct RaycastHit {
    Collider* HitCollider = nullptr; // transient: do not store
    Vec2 Point{};
};

class Physics {
public:
    static std::vector<RaycastHit> RaycastAll(Vec2 point);
    // The nearest hit; false when nothing is under the point.
    static bool Raycast(Vec2 point, RaycastHit& hit);
    static Vec2 Gravity();
    static void SetGravity(Vec2 gravity);
};

} // namespace engine
