#pragma once
// A whole world transform in one walk up the parent chain (GameObject's own accessors walk
// it once per component), and writing one back through the chain. Used by the physics and
// animation passes, which touch every bone of every character each frame.
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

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
// World transforms of many objects of the same trees, each worked out once per pass (the
// physics step asks for every bone of every character). Valid until something moves:
// Clear() then. Set() records a transform just written, for the objects below it.
class TransformCache {
public:
    const WorldTransform& Of(const GameObject& object);
    void Set(const GameObject& object, const WorldTransform& transform);
    void Clear() {
        ++Generation;
        Count = 0;
    }

private:
    struct Slot {
        const GameObject* Key = nullptr;
        std::uint32_t Stamp = 0;
        WorldTransform T;
        float Cos = 1.f, Sin = 0.f;
    };
    Slot& Find(const GameObject& object, bool& found);
    void Grow();
    std::vector<Slot> Slots;
    std::uint32_t Generation = 1;
    std::size_t Count = 0;
};

// Shortest signed difference b - a of two angles in degrees, in (-180, 180].
float DeltaAngle(float a, float b);

} // namespace engine
