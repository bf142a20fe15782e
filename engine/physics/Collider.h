#pragma once
// Colliders: shapes in world units on an object, carrying its name and tag. A collider
// belongs to the RigidBody on its object or its nearest parent; without one it follows its
// object's transform. Disabled colliders take part in nothing.
#include "engine/core/Math.h"
#include "engine/object/Component.h"

#include <cstdint>
#include <vector>

namespace engine {

struct WorldTransform;

enum class ColliderShape { Box, Circle, Ellipse };

struct ColliderDef {
    ColliderShape Shape = ColliderShape::Box;
    Vec2 Size{1.f, 1.f}; // box and ellipse: full width and height; circle: Size.X is the diameter
    Vec2 Offset{};       // from the object's position, in its local frame
    bool IsTrigger = false;
    float Density = 1.f;
    float Friction = 0.4f;
    float Restitution = 0.1f;
    // Nearness to the viewer for queries along the view direction: smaller is nearer.
    float Depth = 0.f;
    // Colliders sharing a negative group never touch each other (the bones of one rag doll).
    std::int16_t Group = 0;
};

class Collider : public Component {
    SD_COMPONENT(Collider)
public:
    Collider() = default;
    explicit Collider(ColliderDef def) : Def(def) {}
    ~Collider() override;
    ColliderDef Def; // read again each physics step; changes rebuild the shape

    // Every collider alive, in creation order.
    static const std::vector<Collider*>& All();

    // True when the world point lies inside the shape.
    bool ContainsPoint(Vec2 world) const;
    float Area() const;
    // The same, with the object's world transform already worked out (WorldTransformOf).
    bool ContainsPoint(Vec2 world, const WorldTransform& transform) const;
    float Area(const WorldTransform& transform) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsSystem;
    void* Fixture = nullptr;            // b2Fixture*, owned by the physics world
    void* Body = nullptr;               // the b2Body it is attached to
    bool OwnsBody = false;              // Body is this collider's own kinematic body (no RigidBody above it)
    ColliderDef BuiltDef;               // the shape as it was built, to notice changes
    Vec2 BuiltPosition{}, BuiltScale{}; // its transform in the body's frame when built
    float BuiltRotation = 0.f;
};

// Implemented by components that want contact callbacks on their object. Called after the
// physics step, so a handler may destroy what it touched.
class CollisionReceiver {
public:
    virtual ~CollisionReceiver() = default;
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnCollisionEnter(Collider& /*other*/) {}
};

} // namespace engine
