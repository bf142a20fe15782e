#include "engine/physics/Physics.h"

#include "engine/physics/Collider.h"
#include "engine/physics/WorldTransform.h"

#include <algorithm>

namespace engine {
namespace {
Vec2 GravityValue{0.f, -9.81f};
}

std::vector<RaycastHit> Physics::RaycastAll(Vec2 point) {
    struct Found {
        RaycastHit Hit;
        float Depth, Area;
    };
    std::vector<Found> found;
    for (Collider* c : Collider::All()) {
        if (c->IsDestroyed() || !c->IsActiveAndEnabled() || !c->ContainsPoint(point)) continue;
        found.push_back({{c, point}, c->Def.Depth, c->Area()});
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.Depth != b.Depth) return a.Depth < b.Depth;
        return a.Area < b.Area;
    });
    std::vector<RaycastHit> hits;
    hits.reserve(found.size());
    for (auto& f : found)
        hits.push_back(f.Hit);
    return hits;
}

bool Physics::Raycast(Vec2 point, RaycastHit& hit) {
    // RaycastAll's first hit without gathering and sorting them all: the smallest depth, then
    // the smallest shape, and the earliest collider among equals (its sort is stable).
    Collider* best = nullptr;
    float bestDepth = 0.f, bestArea = 0.f;
    for (Collider* c : Collider::All()) {
        if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        const float depth = c->Def.Depth;
        if (best && depth > bestDepth) continue;
        if (!c->gameObject()) continue; // contains no point
        const WorldTransform t = WorldTransformOf(c->Owner());
        if (!c->ContainsPoint(point, t)) continue;
        const float area = c->Area(t);
        if (best && depth == bestDepth && !(area < bestArea)) continue;
        best = c;
        bestDepth = depth;
        bestArea = area;
    }
    if (!best) return false;
    hit = {best, point};
    return true;
}

Vec2 Physics::Gravity() {
    return GravityValue;
}
void Physics::SetGravity(Vec2 gravity) {
    GravityValue = gravity;
}

} // namespace engine
