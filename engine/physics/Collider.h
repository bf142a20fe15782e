#pragma once
// Colliders: shapes in world units on an object, carrying its name and tag. A collider
// belongs to the RigidBody on its object or its nearest parent; without one it follows its
// object's transform. Disabled colliders take part in nothing.
#include "engine/core/Math.h"
#include "engine/object/Component.h"

namespace engine {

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
};

class Collider : public Component {
    SD_COMPONENT(Collider)
public:
    Collider() = default;
    explicit Collider(ColliderDef def) : Def(def) {}
    ColliderDef Def;

    // True when the world point lies inside the shape.
    bool ContainsPoint(Vec2 world) const;
    float Area() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsSystem;
    void* Fixture = nullptr; // b2Fixture*, owned by the physics world
    void* Body = nullptr;    // the b2Body it is attached to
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
