#include "engine/physics/Physics.h"

#include "engine/physics/Collider.h"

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
    auto hits = RaycastAll(point);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

Vec2 Physics::Gravity() {
    return GravityValue;
}
void Physics::SetGravity(Vec2 gravity) {
    GravityValue = gravity;
}

} // namespace engine
