#pragma once
// The Box2D world behind colliders and bodies. Each frame, before the updates: kinematic
// bodies and loose colliders take their objects' transforms, the world steps on game time
// (fixed sub-steps), dynamic bodies write their transforms back, then buffered contact
// events go to the receivers. At time scale 0 nothing steps.
//
// Components never need the system to exist: they register themselves, and the system
// makes their Box2D objects on its next step (or at once when it is running).
#include "engine/app/Engine.h"
#include "engine/core/Math.h"
#include "engine/object/Object.h"
#include "engine/physics/WorldTransform.h"

#include <memory>
#include <vector>

class b2World;
class b2Body;

namespace engine {

class Collider;
class RigidBody;
class HingeJoint;

class PhysicsSystem : public EngineSystem {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;
    static PhysicsSystem* Get(); // null when the engine has none
    void Physics(float dt) override;
    bool IdleUntil(IdleHorizon&) const override { return true; } // unseen frames step no physics
    b2World& World2D();
    float FixedTimeStep = 1.f / 60.f;
    int MaxSubSteps = 8; // a longer frame drops the rest rather than falling behind
    int VelocityIterations = 8, PositionIterations = 3;
    // Sweeps fast bodies against static and kinematic shapes so they cannot pass through
    // thin ones. Off: nothing in a duel moves fast enough to need it, and it costs a third
    // of a rag doll's step.
    bool ContinuousCollision = false;

    // Brings bodies, shapes and joints in line with the components now (each step does it).
    void Sync();
    // A physics component was enabled, disabled or destroyed: attachments are redone.
    static void MarkDirty();

    // Used by the components.
    void EnsureBody(RigidBody& body);
    void PlaceBody(RigidBody& body); // moves the Box2D body to its object now
    void DestroyBody(RigidBody& body);
    void DestroyFixture(Collider& collider);
    void DestroyJoint(HingeJoint& joint);

private:
    struct ContactEvent {
        Handle<Collider> A, B;
        bool Trigger = false;
    };
    class Listener;
    void Rebuild();
    void Attach(Collider& collider);
    void BuildFixture(Collider& collider, b2Body& body);
    void FollowTransforms();
    void WriteBack();
    void Deliver();

    std::unique_ptr<b2World> Box2D;
    std::unique_ptr<Listener> Events;
    std::vector<ContactEvent> Contacts;
    std::vector<Handle<RigidBody>> WriteOrder; // every body, parents first
    TransformCache Transforms;
    float Accumulator = 0.f;
};

} // namespace engine
