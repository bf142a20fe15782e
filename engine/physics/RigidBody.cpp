/*
 * Lists body components in a registry that the physics system walks, and passes calls on to the
 * b2Body behind each one. That body may not exist yet: setters and Mass() first ask the system to
 * make it, getters such as Velocity() answer zero without it, and impulses wait in PendingImpulse.
 */
#include "engine/physics/RigidBody.h"

#include "engine/physics/PhysicsSystem.h"

#include <box2d/box2d.h>

#include <algorithm>

namespace engine {
namespace {
std::vector<RigidBody*>& Registry() {
    static std::vector<RigidBody*> all;
    return all;
}
// Enabling again must not list a body twice.
void Enlist(RigidBody* c) {
    auto& all = Registry();
    if (std::find(all.begin(), all.end(), c) == all.end()) all.push_back(c);
}
void Delist(RigidBody* c) {
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), c), all.end());
}
constexpr float RadToDeg = 180.f / 3.14159265358979f;
} // namespace

const std::vector<RigidBody*>& RigidBody::All() {
    return Registry();
}

RigidBody::~RigidBody() {
    if (Body)
        if (auto* ps = PhysicsSystem::Get()) ps->DestroyBody(*this);
    Delist(this);
    PhysicsSystem::MarkDirty();
}

void RigidBody::OnEnable() {
    Enlist(this);
    PhysicsSystem::MarkDirty();
}

// Frees the Box2D body but leaves the component listed until its destructor, so Rebuild() still
// meets it and finds it not wanted.
void RigidBody::OnDisable() {
    if (auto* ps = PhysicsSystem::Get()) ps->DestroyBody(*this);
    PhysicsSystem::MarkDirty();
}

void RigidBody::OnDestroy() {
    OnDisable();
}

// Def is set before EnsureBody(), so a body made here already has the right type. An existing one
// is moved to its object before its type changes.
void RigidBody::SetKinematic(bool kinematic) {
    Def.IsKinematic = kinematic;
    if (!Body)
        if (auto* ps = PhysicsSystem::Get()) ps->EnsureBody(*this);
    auto* body = static_cast<b2Body*>(Body);
    if (!body) return;
    // Start from where the animation left the bone, to the step.
    if (auto* ps = PhysicsSystem::Get()) ps->PlaceBody(*this);
    body->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    if (kinematic) {
        // A kinematic body keeps moving at its last velocity, so a falling bone would drift on.
        body->SetLinearVelocity({0.f, 0.f});
        body->SetAngularVelocity(0.f);
    }
    body->SetAwake(true);
}

void RigidBody::AddImpulse(Vec2 impulse) {
    if (!Body)
        if (auto* ps = PhysicsSystem::Get()) ps->EnsureBody(*this);
    // Still no body, as when no system is running or the component is disabled: the sum waits for
    // EnsureBody().
    if (!Body) {
        PendingImpulse += impulse;
        return;
    }
    if (Def.IsKinematic) return; // animated bodies take no pushes
    static_cast<b2Body*>(Body)->ApplyLinearImpulseToCenter({impulse.X, impulse.Y}, true);
}

void RigidBody::AddImpulseAt(Vec2 impulse, Vec2 worldPoint) {
    if (!Body)
        if (auto* ps = PhysicsSystem::Get()) ps->EnsureBody(*this);
    if (!Body) {
        PendingImpulse += impulse;
        return;
    }
    if (Def.IsKinematic) return;
    static_cast<b2Body*>(Body)->ApplyLinearImpulse({impulse.X, impulse.Y}, {worldPoint.X, worldPoint.Y},
                                                   true);
}

Vec2 RigidBody::Velocity() const {
    if (!Body) return {};
    b2Vec2 v = static_cast<b2Body*>(Body)->GetLinearVelocity();
    return {v.x, v.y};
}

void RigidBody::SetVelocity(Vec2 velocity) {
    if (!Body)
        if (auto* ps = PhysicsSystem::Get()) ps->EnsureBody(*this);
    if (Body) static_cast<b2Body*>(Body)->SetLinearVelocity({velocity.X, velocity.Y});
}

float RigidBody::AngularVelocity() const {
    return Body ? static_cast<b2Body*>(Body)->GetAngularVelocity() * RadToDeg : 0.f;
}
bool RigidBody::IsAwake() const {
    return Body && static_cast<b2Body*>(Body)->IsAwake();
}

float RigidBody::Mass() const {
    // Making the Box2D body early changes nothing the game can see.
    if (!Body)
        if (auto* ps = PhysicsSystem::Get()) ps->EnsureBody(const_cast<RigidBody&>(*this));
    if (!Body) return 0.f;
    auto* body = static_cast<b2Body*>(Body);
    if (body->GetType() == b2_dynamicBody) return body->GetMass();
    // Kinematic bodies report no mass; work it out from the shapes.
    b2MassData m{};
    float total = 0.f;
    // Each fixture's mass is density times area: a 2 by 0.5 box of density 4 adds 4 kg. Triggers
    // are built with density 0 and add nothing.
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        f->GetMassData(&m);
        total += m.mass;
    }
    return total;
}

} // namespace engine
