/*
 * Works out world position, rotation in degrees and scale from the local transforms up the parent
 * chain. WorldTransformOf() does it afresh each time; TransformCache keeps results in a hash
 * table, so objects sharing parents do not repeat the walk. A cached result does not notice a
 * changed local transform, so callers must clear the cache or call Set() after moving things.
 */
#include "engine/physics/WorldTransform.h"

#include "engine/object/GameObject.h"

#include <array>
#include <cmath>

namespace engine {

// Scale, then rotate, then move: (1, 0) with scale (2, 1), rotation 90 and position (5, 0) becomes
// (2, 0), (0, 2), (5, 2).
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
    // Goes from the root's child down to the object. Position comes first in each pass, as
    // TransformPoint() needs the parent's rotation and scale before they are overwritten.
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
    if (parent.Scale.X != 0.f && parent.Scale.Y != 0.f)
        object.Local.LocalPosition = parent.InverseTransformPoint(position);
    object.Local.LocalRotation = rotation - parent.Rotation;
}

// Linear probing. A slot with an old stamp counts as empty, and growing before the table is over
// half full guarantees the loop meets one. Sizes are 64 doubled, so the mask works as a modulo.
TransformCache::Slot& TransformCache::Find(const GameObject& object, bool& found) {
    if (Slots.empty() || (Count + 1) * 2 > Slots.size()) Grow();
    const std::size_t mask = Slots.size() - 1;
    std::size_t i = (reinterpret_cast<std::uintptr_t>(&object) >> 4) * 0x9E3779B97F4A7C15ull >> 20 & mask;
    while (Slots[i].Stamp == Generation) {
        if (Slots[i].Key == &object) {
            found = true;
            return Slots[i];
        }
        i = (i + 1) & mask;
    }
    found = false;
    return Slots[i];
}

void TransformCache::Grow() {
    std::vector<Slot> old = std::move(Slots);
    Slots.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
    const std::uint32_t live = Generation;
    Count = 0;
    for (auto& s : old)
        if (s.Stamp == live) {
            bool found = false;
            Slot& slot = Find(*s.Key, found);
            slot = s;
            ++Count;
        }
}

const WorldTransform& TransformCache::Of(const GameObject& object) {
    bool found = false;
    if (Slot& known = Find(object, found); found) return known.T;
    WorldTransform t;
    const Transform& l = object.Local;
    if (const GameObject* parent = object.Parent()) {
        Of(*parent);
        const Slot p = Find(*parent, found); // a copy: the table may grow below
        Vec2 s{l.LocalPosition.X * p.T.Scale.X, l.LocalPosition.Y * p.T.Scale.Y};
        t.Position = p.T.Position + Vec2{s.X * p.Cos - s.Y * p.Sin, s.X * p.Sin + s.Y * p.Cos};
        t.Rotation = p.T.Rotation + l.LocalRotation;
        t.Scale = {p.T.Scale.X * l.LocalScale.X, p.T.Scale.Y * l.LocalScale.Y};
    } else {
        t = {l.LocalPosition, l.LocalRotation, l.LocalScale};
    }
    Set(object, t);
    // Looked up again, since Set() may have grown the table. The reference holds until the next
    // growth.
    return Find(object, found).T;
}

void TransformCache::Set(const GameObject& object, const WorldTransform& transform) {
    bool found = false;
    Slot& slot = Find(object, found);
    if (!found) ++Count;
    slot.Key = &object;
    slot.Stamp = Generation;
    slot.T = transform;
    float r = transform.Rotation * 3.14159265358979f / 180.f;
    slot.Cos = std::cos(r);
    slot.Sin = std::sin(r);
}

// The shortest signed turn from a to b, above -180 and up to 180: from 350 to 10, fmod leaves -340
// and adding 360 gives 20.
float DeltaAngle(float a, float b) {
    float d = std::fmod(b - a, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d <= -180.f) d += 360.f;
    return d;
}

} // namespace engine
