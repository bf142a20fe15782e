#pragma once
// A whole world transform in one walk up the parent chain (GameObject's own accessors walk
// it once per component), and writing one back through the chain. Used by the physics and
// animation passes, which touch every bone of every character each frame.
#include "engine/core/Math.h"

namespace engine {

class GameObject;

struct WorldTransform {
    Vec2 Position{};
    float Rotation = 0.f; // degrees, counter-clockwise
    Vec2 Scale{1.f, 1.f};

    // A point of the local frame in world space (scale, then rotation, then position).
    Vec2 TransformPoint(Vec2 local) const;
    // A world point in the local frame; the origin when a scale component is 0.
    Vec2 InverseTransformPoint(Vec2 world) const;
};

WorldTransform WorldTransformOf(const GameObject& object);
// Sets the object's local position and rotation so that its world position and rotation
// become the given ones (its scale is left alone).
void SetWorldTransform(GameObject& object, Vec2 position, float rotation);
// Shortest signed difference b - a of two angles in degrees, in (-180, 180].
float DeltaAngle(float a, float b);

} // namespace engine
