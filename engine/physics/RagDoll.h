#pragma once
// A side-view rag doll: a tree of bone objects, each with a RigidBody, a Collider and a
// HingeJoint to its parent bone. While kinematic the animator moves the bones; switched
// dynamic they fall under gravity from the pose they were in, and a knock sends the whole
// body flying one way. The bones of one doll share a collision group so they never push
// each other apart (in a side view the limbs overlap the torso).
#include "engine/core/Math.h"
#include "engine/object/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

struct RagDollBoneDef {
    std::string Name{};
    Vec2 LocalPosition{}; // from the parent object
    float LocalRotation = 0.f;
    ColliderDef Shape{};   // its Group is set by AddBone
    HingeJointDef Joint{}; // to the parent bone, anchor in this bone's frame; unused without one
    RigidBodyDef Body{};
};

class RagDoll {
public:
    // The bones are every object at or below root that has a RigidBody, parents first.
    explicit RagDoll(GameObject& root);

    // Creates a bone under `parent`: body, collider in `group` and, when the parent is a
    // bone, a hinge joint to it. Returns the new object.
    static GameObject& AddBone(GameObject& parent, const RagDollBoneDef& def, std::int16_t group);
    // A collision group no other doll uses yet (negative: members never collide).
    static std::int16_t NewGroup();

    // All bodies at once: kinematic (animated) or dynamic (falling). Going dynamic wakes them.
    void SetKinematic(bool kinematic);
    bool IsKinematic() const;
    // Enables or disables every collider at or below the root; those tagged `keepTag` are
    // left as they are (the aim zones on a face stay available).
    void SetCollidersEnabled(bool enabled, std::string_view keepTag = {});
    // Pushes the doll along `direction` with `impulse` (kg·units/s) in all. Spread by mass,
    // so every bone starts with the same velocity; with `at`, half the impulse lands on that
    // bone, which sets the body turning. Kinematic bones ignore it.
    void Knock(Vec2 direction, float impulse, const GameObject* at = nullptr);
    float TotalMass() const;

    const std::vector<Handle<RigidBody>>& Bones() const { return Bodies; }

private:
    Handle<GameObject> Root;
    std::vector<Handle<RigidBody>> Bodies;
};

} // namespace engine
