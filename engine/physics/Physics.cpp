#include "engine/physics/Physics.h"

#include "engine/physics/Collider.h"
#include "engine/physics/WorldTransform.h"

#include "engine/object/GameObject.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>

namespace engine {
namespace {
Vec2 GravityValue{0.f, -9.81f};

// The world transforms of the objects one query passes through, each worked out once: a
// fighter's colliders hang off one chain of bones, so most of each chain is shared. Every
// transform is built from the root down with WorldTransformOf's own steps, so it is the one
// WorldTransformOf gives, to the bit; chains deeper than it walks itself are left to it.
class ChainTransforms {
public:
    WorldTransform Of(const GameObject& object) {
        constexpr std::size_t Deepest = 32; // WorldTransformOf's own walk
        std::array<const GameObject*, Deepest> chain; // object first, up to the first one known
        std::size_t n = 0;
        const Kept* above = nullptr;
        for (const GameObject* o = &object; o; o = o->Parent()) {
            if ((above = Known(*o))) break;
            if (n == Deepest) return WorldTransformOf(object);
            chain[n++] = o;
        }
        const std::size_t depth = n + (above ? above->Depth : 0);
        if (depth > Deepest) return WorldTransformOf(object);
        WorldTransform t;
        if (above) {
            t = above->T;
        } else {
            const Transform& root = chain[--n]->Local;
            t = {root.LocalPosition, root.LocalRotation, root.LocalScale};
            Keep(*chain[n], t, depth - n);
        }
        while (n-- > 0) {
            const Transform& l = chain[n]->Local;
            t.Position = t.TransformPoint(l.LocalPosition);
            t.Rotation += l.LocalRotation;
            t.Scale = {t.Scale.X * l.LocalScale.X, t.Scale.Y * l.LocalScale.Y};
            Keep(*chain[n], t, depth - n);
        }
        return t;
    }

private:
    struct Kept {
        const GameObject* Object;
        WorldTransform T;
        std::size_t Depth; // objects from the root down to this one, both counted
    };
    // Left unset until kept: a query makes one of these every frame of the bot's turn.
    union Slot {
        Slot() {}
        Kept K;
    };
    const Kept* Known(const GameObject& object) const {
        for (std::size_t i = Count; i-- > 0;)
            if (Slots[i].K.Object == &object) return &Slots[i].K;
        return nullptr;
    }
    void Keep(const GameObject& object, const WorldTransform& t, std::size_t depth) {
        if (Count == Slots.size()) return; // past this many, the rest are worked out each time
        std::construct_at(&Slots[Count++].K, Kept{&object, t, depth});
    }
    std::array<Slot, 64> Slots;
    std::size_t Count = 0;
};
} // namespace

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
    ChainTransforms chains;
    for (Collider* c : Collider::All()) {
        if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        const float depth = c->Def.Depth;
        if (best && depth > bestDepth) continue;
        if (!c->gameObject()) continue; // contains no point
        const WorldTransform t = chains.Of(c->Owner());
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
