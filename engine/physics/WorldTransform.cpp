#include "engine/physics/WorldTransform.h"

#include "engine/object/GameObject.h"

#include <array>
#include <cmath>

namespace engine {

Vec2 WorldTransform::TransformPoint(Vec2 local) const {
    return Position + Vec2{local.X * Scale.X, local.Y * Scale.Y}.Rotated(Rotation);
}

Vec2 WorldTransform::InverseTransformPoint(Vec2 world) const {
    if (Scale.X == 0.f || Scale.Y == 0.f) return {};
    Vec2 r = (world - Position).Rotated(-Rotation);
    return {r.X / Scale.X, r.Y / Scale.Y};
}

WorldTransform WorldTransformOf(const GameObject& object) {
    // Deep chains are rare; fall back to the recursive accessors beyond 32 levels.
    std::array<const GameObject*, 32> chain{};
    std::size_t n = 0;
    for (const GameObject* o = &object; o; o = o->Parent()) {
        if (n == chain.size()) return {object.WorldPosition(), object.WorldRotation(), object.WorldScale()};
        chain[n++] = o;
    }
    WorldTransform t{chain[n - 1]->Local.LocalPosition, chain[n - 1]->Local.LocalRotation,
                     chain[n - 1]->Local.LocalScale};
    for (std::size_t i = n - 1; i-- > 0;) {
        const Transform& l = chain[i]->Local;
        t.Position = t.TransformPoint(l.LocalPosition);
        t.Rotation += l.LocalRotation;
        t.Scale = {t.Scale.X * l.LocalScale.X, t.Scale.Y * l.LocalScale.Y};
    }
    return t;
}

void SetWorldTransform(GameObject& object, Vec2 position, float rotation) {
    if (!object.Parent()) {
        object.Local.LocalPosition = position;
        object.Local.LocalRotation = rotation;
        return;
    }
    WorldTransform parent = WorldTransformOf(*object.Parent());
    if (parent.Scale.X != 0.f && parent.Scale.Y != 0.f) object.Local.LocalPosition = parent.InverseTransformPoint(position);
    object.Local.LocalRotation = rotation - parent.Rotation;
}

float DeltaAngle(float a, float b) {
    float d = std::fmod(b - a, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d <= -180.f) d += 360.f;
    return d;
}

} // namespace engine
