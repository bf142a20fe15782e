/*
 * Keeps a Box2D world matched to the engine's body, collider and hinge components and carries
 * results both ways. A frame enters through Physics(): Sync() redoes attachments if TopologyDirty
 * is set and moves kinematic bodies to their objects, the world steps in fixed slices, WriteBack()
 * copies dynamic bodies onto their objects, and Deliver() hands queued contacts to receivers.
 * Components hold raw pointers to Box2D objects while Box2D user data points back at the
 * components, so both ends need clearing together. The engine side uses degrees, Box2D radians.
 */
#include "engine/physics/PhysicsSystem.h"

#include "engine/core/Context.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WorldTransform.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr float Pi = 3.14159265358979f;
constexpr float Tolerance = 1e-4f;
// File-wide rather than a member because the static MarkDirty() may be called while no system
// exists. Starting true makes the first Sync() pick up components enlisted earlier.
bool TopologyDirty = true;

float Radians(float degrees) {
    return degrees * Pi / 180.f;
}
float Degrees(float radians) {
    return radians * 180.f / Pi;
}
b2Vec2 ToB2(Vec2 v) {
    return {v.X, v.Y};
}
Vec2 FromB2(b2Vec2 v) {
    return {v.x, v.y};
}

bool Wanted(const Component& c) {
    return !c.IsDestroyed() && c.IsActiveAndEnabled();
}

// Decides whether FollowTransforms() builds a fixture again. Floats are compared exactly, since an
// untouched Def equals the copy saved in BuiltDef. A field left out here could change without the
// fixture following.
bool SameDef(const ColliderDef& a, const ColliderDef& b) {
    return a.Shape == b.Shape && a.Size == b.Size && a.Offset == b.Offset && a.IsTrigger == b.IsTrigger &&
           a.Density == b.Density && a.Friction == b.Friction && a.Restitution == b.Restitution &&
           a.Group == b.Group;
}

bool Near(Vec2 a, Vec2 b) {
    return std::fabs(a.X - b.X) <= Tolerance && std::fabs(a.Y - b.Y) <= Tolerance;
}

// Walks from the object itself towards the root and takes the first enabled body, so a collider
// whose own RigidBody is disabled joins the next one further up. Null means the collider is loose
// and gets its own body in Attach().
RigidBody* BodyAbove(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent())
        if (auto* rb = o->GetComponent<RigidBody>(); rb && Wanted(*rb)) return rb;
    return nullptr;
}

bool JoinedToDynamic(const b2Body& body) {
    for (const b2JointEdge* e = body.GetJointList(); e; e = e->next)
        if (e->other->GetType() == b2_dynamicBody) return true;
    return false;
}

int DepthOf(const GameObject& o) {
    int d = 0;
    for (const GameObject* p = o.Parent(); p; p = p->Parent())
        ++d;
    return d;
}
} // namespace

// Receives Box2D's callbacks. BeginContact runs inside Step(), while the world is locked and
// bodies cannot be made or destroyed, so it just queues the pair for Deliver(). SayGoodbye comes
// when a body takes its fixtures and joints down with it; destroying a fixture or joint directly
// does not trigger it, so those paths clear the component's pointers themselves.
class PhysicsSystem::Listener : public b2ContactListener, public b2DestructionListener {
public:
    explicit Listener(PhysicsSystem& system) : System(system) {}
    void BeginContact(b2Contact* contact) override {
        auto* a = reinterpret_cast<Collider*>(contact->GetFixtureA()->GetUserData().pointer);
        auto* b = reinterpret_cast<Collider*>(contact->GetFixtureB()->GetUserData().pointer);
        if (!a || !b) return;
        bool trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
        System.Contacts.push_back({Handle<Collider>(a), Handle<Collider>(b), trigger});
    }
    // Box2D destroys a body's shapes and joints with it; forget them.
    void SayGoodbye(b2Joint* joint) override {
        if (auto* h = reinterpret_cast<HingeJoint*>(joint->GetUserData().pointer)) h->Joint = nullptr;
    }
    void SayGoodbye(b2Fixture* fixture) override {
        if (auto* c = reinterpret_cast<Collider*>(fixture->GetUserData().pointer)) {
            c->Fixture = nullptr;
            c->Body = nullptr;
        }
    }

private:
    PhysicsSystem& System;
};

PhysicsSystem::PhysicsSystem()
    : Box2D(std::make_unique<b2World>(ToB2(Physics::Gravity()))), Events(std::make_unique<Listener>(*this)) {
    Box2D->SetContactListener(Events.get());
    Box2D->SetDestructionListener(Events.get());
    TopologyDirty = true;
    Context::Current().Provide(*this);
}

// Clears the components' pointers before freeing the world. The world is reset by hand because
// members are destroyed in reverse order of declaration, which would free Events before Box2D.
PhysicsSystem::~PhysicsSystem() {
    Context::Current().Withdraw(*this);
    // Components may outlive the world (objects kept across loads); they must not point into it.
    for (auto* c : Collider::All()) {
        c->Fixture = nullptr;
        c->Body = nullptr;
        c->OwnsBody = false;
    }
    for (auto* rb : RigidBody::All())
        rb->Body = nullptr;
    for (auto* j : HingeJoint::All())
        j->Joint = nullptr;
    Box2D->SetDestructionListener(nullptr);
    Box2D->SetContactListener(nullptr);
    Box2D.reset();
    TopologyDirty = true;
}

PhysicsSystem* PhysicsSystem::Get() { return Context::Current().Find<PhysicsSystem>(); }

b2World& PhysicsSystem::World2D() {
    return *Box2D;
}

void PhysicsSystem::MarkDirty() {
    TopologyDirty = true;
}

// ---- bodies, shapes, joints -------------------------------------------------------------

void PhysicsSystem::EnsureBody(RigidBody& rb) {
    // Box2D takes no new bodies while locked, as in a contact callback, so callers must cope with
    // Body still being null afterwards.
    if (rb.Body || !Wanted(rb) || Box2D->IsLocked()) return;
    WorldTransform t = WorldTransformOf(rb.Owner());
    b2BodyDef def;
    def.type = rb.Def.IsKinematic ? b2_kinematicBody : b2_dynamicBody;
    def.position = ToB2(t.Position);
    def.angle = Radians(t.Rotation);
    def.gravityScale = rb.Def.GravityScale;
    def.linearDamping = rb.Def.LinearDamping;
    def.angularDamping = rb.Def.AngularDamping;
    def.fixedRotation = rb.Def.FixedRotation;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&rb);
    b2Body* body = Box2D->CreateBody(&def);
    // Set before the Attach() calls below: Attach() calls EnsureBody() again, and the filled
    // pointer ends that recursion at once.
    rb.Body = body;
    rb.Depth = DepthOf(rb.Owner());
    TopologyDirty = true; // colliders below it now belong to it
    // Shapes first, so the impulse meets the body's real mass.
    for (auto* c : Collider::All())
        if (Wanted(*c) && BodyAbove(c->Owner()) == &rb) Attach(*c);
    if (rb.PendingImpulse != Vec2{} && !rb.Def.IsKinematic)
        body->ApplyLinearImpulseToCenter(ToB2(rb.PendingImpulse), true);
    // Cleared for a kinematic body too, so an impulse it ignored does not fire when it later turns
    // dynamic.
    rb.PendingImpulse = {};
}

void PhysicsSystem::PlaceBody(RigidBody& rb) {
    if (!rb.Body) return;
    WorldTransform t = WorldTransformOf(rb.Owner());
    static_cast<b2Body*>(rb.Body)->SetTransform(ToB2(t.Position), Radians(t.Rotation));
}

void PhysicsSystem::DestroyBody(RigidBody& rb) {
    if (!rb.Body) return;
    auto* body = static_cast<b2Body*>(rb.Body);
    rb.Body = nullptr;
    Box2D->DestroyBody(body); // its shapes and joints go with it (see the listener)
    TopologyDirty = true;
}

// Takes the collider out of the world. A body shared with a RigidBody stays, while one made by
// Attach() goes too. The fixture goes first, because destroying the body would already free it.
void PhysicsSystem::DestroyFixture(Collider& c) {
    if (c.Fixture && c.Body) static_cast<b2Body*>(c.Body)->DestroyFixture(static_cast<b2Fixture*>(c.Fixture));
    if (c.OwnsBody && c.Body) Box2D->DestroyBody(static_cast<b2Body*>(c.Body));
    c.Fixture = nullptr;
    c.Body = nullptr;
    c.OwnsBody = false;
}

void PhysicsSystem::DestroyJoint(HingeJoint& j) {
    if (!j.Joint) return;
    auto* joint = static_cast<b2Joint*>(j.Joint);
    j.Joint = nullptr;
    Box2D->DestroyJoint(joint);
}

void PhysicsSystem::Attach(Collider& c) {
    RigidBody* rb = BodyAbove(c.Owner());
    b2Body* target = nullptr;
    if (rb) {
        // May attach this very collider while making the body; the check further down then finds
        // the work done.
        EnsureBody(*rb);
        target = static_cast<b2Body*>(rb->Body);
        if (!target) return;
    }
    const bool wantOwn = !rb;
    if (c.Fixture && ((wantOwn && c.OwnsBody) || (!wantOwn && !c.OwnsBody && c.Body == target))) return;
    DestroyFixture(c);
    if (wantOwn) {
        // A loose collider: its own kinematic body follows the object.
        WorldTransform t = WorldTransformOf(c.Owner());
        b2BodyDef def;
        def.type = b2_kinematicBody;
        def.position = ToB2(t.Position);
        def.angle = Radians(t.Rotation);
        target = Box2D->CreateBody(&def);
        c.OwnsBody = true;
    }
    c.Body = target;
    BuildFixture(c, *target);
}

// Bakes offset, scale and relative rotation into the shape, since Box2D shapes carry no scale. The
// caller must have removed the old fixture. What was built is noted so that FollowTransforms() can
// detect changes.
void PhysicsSystem::BuildFixture(Collider& c, b2Body& body) {
    const WorldTransform t = WorldTransformOf(c.Owner());
    const Vec2 bodyPos = FromB2(body.GetPosition());
    const float bodyRot = Degrees(body.GetAngle());
    // Goes from the object's space to the world, then into the body's frame. With the body at (10,
    // 0) turned 90 degrees, the world point (10, 2) becomes (0, 2) after subtraction and (2, 0)
    // after turning back.
    auto toBody = [&](Vec2 local) {
        return (t.TransformPoint(c.Def.Offset + local) - bodyPos).Rotated(-bodyRot);
    };

    const ColliderDef& d = c.Def;
    b2PolygonShape polygon;
    b2CircleShape circle;
    b2Shape* shape = nullptr;
    // Magnitudes are compared, so a mirrored object with scale (-1, 1) still gets a true circle.
    const bool uniform = std::fabs(std::fabs(t.Scale.X) - std::fabs(t.Scale.Y)) <= Tolerance;
    const float w = std::fabs(d.Size.X * t.Scale.X), h = std::fabs(d.Size.Y * t.Scale.Y);
    if (d.Shape == ColliderShape::Circle && uniform) {
        circle.m_radius = std::max(0.5f * std::fabs(d.Size.X * t.Scale.X), b2_linearSlop);
        circle.m_p = ToB2(toBody({}));
        shape = &circle;
    } else if (d.Shape == ColliderShape::Box) {
        const float hx = d.Size.X * 0.5f, hy = d.Size.Y * 0.5f;
        b2Vec2 v[4] = {ToB2(toBody({-hx, -hy})), ToB2(toBody({hx, -hy})), ToB2(toBody({hx, hy})),
                       ToB2(toBody({-hx, hy}))};
        if (w > 2 * b2_linearSlop && h > 2 * b2_linearSlop) {
            polygon.Set(v, 4);
            shape = &polygon;
        }
    } else {
        // Ellipses (and circles under uneven scale) as an eight-sided polygon.
        const float rx = d.Size.X * 0.5f,
                    ry = (d.Shape == ColliderShape::Circle ? d.Size.X : d.Size.Y) * 0.5f;
        // Eight is Box2D's default vertex limit. Size (4, 2) gives radii 2 and 1 and a point every
        // 45 degrees: (2, 0), about (1.41, 0.71), (0, 1) and so on.
        b2Vec2 v[8];
        for (int i = 0; i < 8; ++i) {
            float a = static_cast<float>(i) * Pi / 4.f;
            v[i] = ToB2(toBody({rx * std::cos(a), ry * std::sin(a)}));
        }
        if (w > 2 * b2_linearSlop && h > 2 * b2_linearSlop) {
            polygon.Set(v, 8);
            shape = &polygon;
        }
    }
    // Saved even when no fixture follows; otherwise FollowTransforms() would see a difference and
    // come back here each frame for a tiny collider.
    c.BuiltDef = d;
    c.BuiltScale = t.Scale;
    c.BuiltPosition = (t.Position - bodyPos).Rotated(-bodyRot);
    c.BuiltRotation = t.Rotation - bodyRot;
    if (!shape) return; // too small to simulate; queries still see it

    b2FixtureDef fd;
    fd.shape = shape;
    fd.density = d.IsTrigger ? 0.f : d.Density; // zones on a bone do not weigh it down
    fd.friction = d.Friction;
    fd.restitution = d.Restitution;
    fd.isSensor = d.IsTrigger;
    fd.filter.groupIndex = d.Group;
    fd.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
    c.Fixture = body.CreateFixture(&fd);
    if (body.GetType() == b2_dynamicBody) body.SetAwake(true);
}

// Works in order of dependency: bodies, then the colliders that sit on them, then the joints that
// need two of them. Joints lost with a destroyed body had their pointers cleared by the listener,
// so the last loop can make them again.
void PhysicsSystem::Rebuild() {
    TopologyDirty = false;
    for (auto* rb : RigidBody::All()) {
        if (Wanted(*rb))
            EnsureBody(*rb);
        else
            DestroyBody(*rb);
    }
    for (auto* c : Collider::All()) {
        if (Wanted(*c))
            Attach(*c);
        else
            DestroyFixture(*c);
    }
    for (auto* j : HingeJoint::All()) {
        RigidBody* own = j->gameObject() ? j->Owner().GetComponent<RigidBody>() : nullptr;
        RigidBody* other = j->Connected.Get();
        bool want = Wanted(*j) && own && own->Body && other && other->Body && other != own;
        if (!want) {
            DestroyJoint(*j);
            continue;
        }
        if (j->Joint) continue;
        b2RevoluteJointDef def;
        Vec2 anchor = WorldTransformOf(j->Owner()).TransformPoint(j->Def.Anchor);
        // Initialize() takes the two bodies' present relative angle as zero, so the limits count
        // from the pose at this moment.
        def.Initialize(static_cast<b2Body*>(other->Body), static_cast<b2Body*>(own->Body), ToB2(anchor));
        def.enableLimit = j->Def.UseLimits;
        // Box2D wants lower not above upper: limits given as 45 and -30 become -30 to 45.
        def.lowerAngle = Radians(std::min(j->Def.LowerAngle, j->Def.UpperAngle));
        def.upperAngle = Radians(std::max(j->Def.LowerAngle, j->Def.UpperAngle));
        def.collideConnected = false;
        def.userData.pointer = reinterpret_cast<std::uintptr_t>(j);
        j->Joint = Box2D->CreateJoint(&def);
    }
    WriteOrder.clear();
    for (auto* rb : RigidBody::All())
        if (rb->Body) WriteOrder.emplace_back(rb);
    std::stable_sort(
        WriteOrder.begin(), WriteOrder.end(),
        [](const Handle<RigidBody>& a, const Handle<RigidBody>& b) { return a->Depth < b->Depth; });
    // EnsureBody() and DestroyBody() set the flag during the loops above; without this second
    // reset the next Sync() would repeat the whole rebuild.
    TopologyDirty = false;
}

void PhysicsSystem::FollowTransforms() {
    Transforms.Clear(); // the updates and the animation have moved things since the last step
    // Kinematic bodies first, so shapes rebuilt below meet their body where it is now.
    for (auto& h : WriteOrder) {
        RigidBody* rb = h.Get();
        if (!rb || !rb->Body || !rb->Def.IsKinematic) continue;
        auto* body = static_cast<b2Body*>(rb->Body);
        // A shapeless body joined only to other kinematic ones (a standing fighter's bone with
        // its collider off) affects nothing; it takes its place when it turns dynamic.
        if (!body->GetFixtureList() && !JoinedToDynamic(*body)) continue;
        const WorldTransform& t = Transforms.Of(rb->Owner());
        b2Vec2 p = ToB2(t.Position);
        float a = Radians(t.Rotation);
        if (body->GetPosition() != p || body->GetAngle() != a) body->SetTransform(p, a);
    }
    for (auto* c : Collider::All()) {
        if (!c->Body) continue;
        auto* body = static_cast<b2Body*>(c->Body);
        // A copy, because a later Of() can grow the cache and move the entry.
        const WorldTransform t = Transforms.Of(c->Owner());
        if (c->OwnsBody) {
            b2Vec2 p = ToB2(t.Position);
            float a = Radians(t.Rotation);
            if (body->GetPosition() != p || body->GetAngle() != a) body->SetTransform(p, a);
        }
        // A changed shape, scale or place on its body builds the shape again.
        Vec2 bodyPos = t.Position;
        // These defaults suit a loose collider or one on the body's own object, whose place on the
        // body is zero. A collider on another object takes the body owner's transform instead.
        float bodyRot = t.Rotation;
        auto* rb = reinterpret_cast<RigidBody*>(body->GetUserData().pointer);
        if (!c->OwnsBody && rb && rb->gameObject() != c->gameObject()) {
            const WorldTransform bt = Transforms.Of(rb->Owner());
            bodyPos = bt.Position;
            bodyRot = bt.Rotation;
        }
        Vec2 rel = (t.Position - bodyPos).Rotated(-bodyRot);
        // DeltaAngle() treats 359 and -1 degrees as equal, so a full turn alone causes no rebuild.
        if (!SameDef(c->Def, c->BuiltDef) || !Near(t.Scale, c->BuiltScale) || !Near(rel, c->BuiltPosition) ||
            std::fabs(DeltaAngle(c->BuiltRotation, t.Rotation - bodyRot)) > Tolerance * 10) {
            // Drops just the fixture: the DestroyFixture() member would also destroy a loose
            // collider's body, which BuildFixture() needs here.
            if (c->Fixture) body->DestroyFixture(static_cast<b2Fixture*>(c->Fixture));
            c->Fixture = nullptr;
            BuildFixture(*c, *body);
        }
    }
}

void PhysicsSystem::Sync() {
    if (TopologyDirty) Rebuild();
    FollowTransforms();
}

// ---- the step ---------------------------------------------------------------------------

void PhysicsSystem::Physics(float dt) {
    Sync();
    if (Box2D->GetContinuousPhysics() != ContinuousCollision)
        Box2D->SetContinuousPhysics(ContinuousCollision);
    if (dt <= 0.f) return; // paused: nothing moves
    const b2Vec2 g = ToB2(Physics::Gravity());
    if (Box2D->GetGravity() != g) Box2D->SetGravity(g);
    Accumulator += dt;
    int steps = 0;
    // The small margin lets a frame of one step's length, rounded slightly low, still step. With
    // steps of 1/60, a 0.04 s frame takes two and leaves about 0.0067 s for the next.
    while (Accumulator >= FixedTimeStep - 1e-6f && steps < MaxSubSteps) {
        Box2D->Step(FixedTimeStep, VelocityIterations, PositionIterations);
        Accumulator = std::max(0.f, Accumulator - FixedTimeStep);
        ++steps;
    }
    // With the default settings a 0.5 s frame would need 30 steps; it gets 8, and the remaining
    // 0.37 s is cut to one step.
    if (steps == MaxSubSteps) Accumulator = std::min(Accumulator, FixedTimeStep);
    if (steps > 0) WriteBack();
    Deliver();
}

// Turns Box2D's world poses into local transforms. Each result is stored in Transforms, so bodies
// further down are measured against the pose their parent has just received, not last frame's.
void PhysicsSystem::WriteBack() {
    // Parents first: a child's local transform is worked out against its parent's new one.
    Transforms.Clear();
    for (auto& h : WriteOrder) {
        RigidBody* rb = h.Get();
        if (!rb || !rb->Body || rb->Def.IsKinematic || rb->IsDestroyed()) continue;
        auto* body = static_cast<b2Body*>(rb->Body);
        GameObject& o = rb->Owner();
        WorldTransform now{FromB2(body->GetPosition()), Degrees(body->GetAngle()), o.Local.LocalScale};
        if (const GameObject* parent = o.Parent()) {
            const WorldTransform p = Transforms.Of(*parent);
            if (p.Scale.X != 0.f && p.Scale.Y != 0.f)
                o.Local.LocalPosition = p.InverseTransformPoint(now.Position);
            o.Local.LocalRotation = now.Rotation - p.Rotation;
            now.Scale = {p.Scale.X * o.Local.LocalScale.X, p.Scale.Y * o.Local.LocalScale.Y};
        } else {
            o.Local.LocalPosition = now.Position;
            o.Local.LocalRotation = now.Rotation;
        }
        Transforms.Set(o, now);
    }
}

// Runs after the step, when the world is unlocked, so receivers may create or destroy bodies. Each
// pair is reported from both sides, to components on the collider's own object and on its body's
// object.
void PhysicsSystem::Deliver() {
    if (Contacts.empty()) return;
    // Taken out first, so events queued while receivers run land in a fresh list, not the one
    // being walked.
    auto events = std::move(Contacts);
    Contacts.clear();
    auto notify = [](Collider& self, Collider& otherRef, bool trigger) {
        Handle<Collider> other(&otherRef);
        std::vector<GameObject*> objects{&self.Owner()};
        if (self.Body && !self.OwnsBody)
            if (auto* rb =
                    reinterpret_cast<RigidBody*>(static_cast<b2Body*>(self.Body)->GetUserData().pointer);
                rb && rb->gameObject() != self.gameObject())
                objects.push_back(&rb->Owner());
        // Gathered in full before calling anyone, since a receiver may add or remove components.
        // The handles reveal those destroyed in between.
        std::vector<Handle<Component>> receivers;
        for (auto* o : objects)
            for (const auto& c : o->Components())
                if (dynamic_cast<CollisionReceiver*>(c.get()) && Wanted(*c)) receivers.emplace_back(c.get());
        for (auto& h : receivers) {
            Component* c = h.Get();
            Collider* o = other.Get();
            if (!c || !o || !Wanted(*c) || o->IsDestroyed()) continue;
            auto* r = dynamic_cast<CollisionReceiver*>(c);
            if (trigger)
                r->OnTriggerEnter(*o);
            else
                r->OnCollisionEnter(*o);
        }
    };
    for (auto& e : events) {
        Collider* a = e.A.Get();
        Collider* b = e.B.Get();
        if (!a || !b || a->IsDestroyed() || b->IsDestroyed()) continue;
        notify(*a, *b, e.Trigger);
        // The first side's receivers may have destroyed either collider, so both are looked up
        // again.
        a = e.A.Get();
        b = e.B.Get();
        if (!a || !b || a->IsDestroyed() || b->IsDestroyed()) continue;
        notify(*b, *a, e.Trigger);
    }
}

} // namespace engine
