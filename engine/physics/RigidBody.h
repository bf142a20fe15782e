#pragma once
// A body for the physics world. Kinematic bodies follow their object's transform (the
// animator drives them); dynamic ones fall under gravity and move their object (rag dolls).
#include "engine/core/Math.h"
#include "engine/object/Component.h"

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
    RigidBodyDef Def;

    bool IsKinematic() const { return Def.IsKinematic; }
    void SetKinematic(bool kinematic);
    void AddImpulse(Vec2 impulse);             // at the centre of mass, kg·units/s
    void AddImpulseAt(Vec2 impulse, Vec2 worldPoint);
    Vec2 Velocity() const;
    void SetVelocity(Vec2 velocity);
    float AngularVelocity() const; // degrees per second
    bool IsAwake() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsSystem;
    friend class Collider;
    void* Body = nullptr; // b2Body*
};

// Pins this object's body to another body at an anchor, with optional angle limits
// (rag-doll joints).
struct HingeJointDef {
    Vec2 Anchor{}; // in this object's local frame
    bool UseLimits = true;
    float LowerAngle = -45.f, UpperAngle = 45.f; // degrees, relative to the rest pose
};

class HingeJoint : public Component {
    SD_COMPONENT(HingeJoint)
public:
    HingeJoint() = default;
    HingeJoint(Handle<RigidBody> connected, HingeJointDef def) : Connected(connected), Def(def) {}
    Handle<RigidBody> Connected;
    HingeJointDef Def;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsSystem;
    void* Joint = nullptr; // b2Joint*
};

} // namespace engine
