/*
 * Tracks hinge joints in a shared list and ties each one's physics joint to the component's
 * enabled state. Enabling only enlists it and marks physics dirty; disabling destroys the joint
 * but leaves the entry, which goes in the destructor.
 */
#include "engine/physics/HingeJoint.h"

#include "engine/physics/PhysicsSystem.h"

#include <box2d/box2d.h>

#include <algorithm>

namespace engine {
namespace {
std::vector<HingeJoint*>& Registry() {
    static std::vector<HingeJoint*> all;
    return all;
}
void Enlist(HingeJoint* j) {
    auto& all = Registry();
    // Re-enabling finds the earlier entry, so a joint is never listed twice.
    if (std::find(all.begin(), all.end(), j) == all.end()) all.push_back(j);
}
void Delist(HingeJoint* j) {
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), j), all.end());
}
constexpr float RadToDeg = 180.f / 3.14159265358979f;
} // namespace

const std::vector<HingeJoint*>& HingeJoint::All() {
    return Registry();
}

HingeJoint::~HingeJoint() {
    if (Joint)
        if (auto* ps = PhysicsSystem::Get()) ps->DestroyJoint(*this);
    Delist(this);
}

void HingeJoint::OnEnable() {
    Enlist(this);
    PhysicsSystem::MarkDirty();
}

void HingeJoint::OnDisable() {
    if (auto* ps = PhysicsSystem::Get()) ps->DestroyJoint(*this);
    PhysicsSystem::MarkDirty();
}

void HingeJoint::OnDestroy() {
    OnDisable();
}

float HingeJoint::Angle() const {
    // The pointer is stored untyped, so it goes back through b2Joint before the downcast. Box2D
    // reports radians: pi/4 comes out as 45.
    return Joint ? static_cast<b2RevoluteJoint*>(static_cast<b2Joint*>(Joint))->GetJointAngle() * RadToDeg
                 : 0.f;
}

} // namespace engine
