#pragma once
// A body for the physics world. Kinematic bodies follow their object's transform (the
// animator drives them); dynamic ones fall under gravity and move their object (rag dolls).
#include "engine/core/Math.h"
#include "engine/object/Component.h"

#include <vector>

namespace engine {

struct RigidBodyDef {
    bool IsKinematic = true;
    float GravityScale = 1.f;
    float LinearDamping = 0.1f;
    float AngularDamping = 0.5f;
    bool FixedRotation = false;
};

class RigidBody : public Component {
    SD_COMPONENT(RigidBody)
public:
    RigidBody() = default;
    explicit RigidBody(RigidBodyDef def) : Def(def) {}
    ~RigidBody() override;
    RigidBodyDef Def;

    static const std::vector<RigidBody*>& All();

    bool IsKinematic() const { return Def.IsKinematic; }
    void SetKinematic(bool kinematic);
    void AddImpulse(Vec2 impulse); // at the centre of mass, kg·units/s
    void AddImpulseAt(Vec2 impulse, Vec2 worldPoint);
    Vec2 Velocity() const;
    void SetVelocity(Vec2 velocity);
    float AngularVelocity() const; // degrees per second
    bool IsAwake() const;
    float Mass() const; // kg, from the shapes of its enabled colliders; 0 without a physics system

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsSystem;
    friend class Collider;
    void* Body = nullptr;  // b2Body*
    Vec2 PendingImpulse{}; // impulses given before the body exists, applied when it is made
    int Depth = 0;         // of its object in the tree, so parents are written back first
};

} // namespace engine
