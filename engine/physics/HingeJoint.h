#pragma once
// A rag-doll joint between two rigid bodies (Box2D's revolute joint).
#include "engine/core/Math.h"
#include "engine/object/Component.h"
#include "engine/physics/RigidBody.h"

#include <vector>

namespace engine {

// Pins this object's body to another body at an anchor, with optional angle limits
// (rag-doll joints). The rest pose is the pose when the joint is made: the first physics
// step after both bodies exist.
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
    ~HingeJoint() override;
    Handle<RigidBody> Connected; // joined to the RigidBody on this object
    HingeJointDef Def;

    static const std::vector<HingeJoint*>& All();
    // Angle of this body against the connected one, degrees from the rest pose; 0 without a joint.
    float Angle() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsSystem;
    void* Joint = nullptr; // b2Joint*
};

} // namespace engine
