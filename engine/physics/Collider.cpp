/*
 * Keeps the list of colliders that queries walk, and answers point and area questions about each
 * shape. A collider joins the list when first enabled and leaves it only in its destructor, so
 * disabled ones remain and callers must filter them. Enabling, disabling and destruction each mark
 * the physics system dirty, and the last two also give up the fixture.
 */
#include "engine/physics/Collider.h"

#include "engine/object/GameObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/WorldTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
std::vector<Collider*>& Registry() {
    static std::vector<Collider*> all;
    return all;
}
constexpr float Pi = 3.14159265358979f;
} // namespace

// Returns the live list, not a copy: enabling a new collider while looping over it can invalidate
// the iterators.
const std::vector<Collider*>& Collider::All() {
    if (Registry().empty()) Registry().reserve(64);
    return Registry();
}

Collider::~Collider() {
    if (Fixture || Body)
        if (auto* ps = PhysicsSystem::Get()) ps->DestroyFixture(*this);
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    PhysicsSystem::MarkDirty();
}

void Collider::OnEnable() {
    auto& all = Registry();
    // Enabling again must not add a second entry; the collider keeps its first place, which
    // decides ties in Physics::Raycast.
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
    PhysicsSystem::MarkDirty();
}

void Collider::OnDisable() {
    // A disabled collider takes part in nothing from now on, not from the next step.
    if (auto* ps = PhysicsSystem::Get()) ps->DestroyFixture(*this);
    PhysicsSystem::MarkDirty();
}

void Collider::OnDestroy() {
    OnDisable();
}

bool Collider::ContainsPoint(Vec2 world) const {
    if (!gameObject()) return false;
    return ContainsPoint(world, WorldTransformOf(Owner()));
}

bool Collider::ContainsPoint(Vec2 world, const WorldTransform& t) const {
    // A shape flattened to zero scale has no inverse transform, so it contains nothing.
    if (t.Scale.X == 0.f || t.Scale.Y == 0.f) return false;
    // The point is taken into the shape's own frame, so rotation and scale need no further care.
    // For a 2 by 1 box offset by (1, 0), local point (1.8, 0.4) becomes (0.8, 0.4), inside the
    // half extents 1 and 0.5.
    const Vec2 q = t.InverseTransformPoint(world) - Def.Offset;
    switch (Def.Shape) {
    case ColliderShape::Box:
        return std::fabs(q.X) <= Def.Size.X * 0.5f && std::fabs(q.Y) <= Def.Size.Y * 0.5f;
    case ColliderShape::Circle: {
        float r = Def.Size.X * 0.5f;
        return r > 0.f && q.X * q.X + q.Y * q.Y <= r * r;
    }
    case ColliderShape::Ellipse: {
        float rx = Def.Size.X * 0.5f, ry = Def.Size.Y * 0.5f;
        if (rx <= 0.f || ry <= 0.f) return false;
        return (q.X * q.X) / (rx * rx) + (q.Y * q.Y) / (ry * ry) <= 1.f;
    }
    }
    return false;
}

float Collider::Area() const {
    return gameObject() ? Area(WorldTransformOf(Owner())) : Area(WorldTransform{});
}

float Collider::Area(const WorldTransform& t) const {
    const Vec2 s = t.Scale;
    // The absolute value keeps mirrored objects' areas positive: a circle of diameter 2 at scale
    // (-1, 3) covers 3 pi.
    float scale = std::fabs(s.X * s.Y);
    switch (Def.Shape) {
    case ColliderShape::Box:
        return Def.Size.X * Def.Size.Y * scale;
    case ColliderShape::Circle:
        return Pi * Def.Size.X * Def.Size.X * 0.25f * scale;
    case ColliderShape::Ellipse:
        return Pi * Def.Size.X * Def.Size.Y * 0.25f * scale;
    }
    return 0.f;
}

} // namespace engine
