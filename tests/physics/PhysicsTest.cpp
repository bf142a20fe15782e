// The physics world stepped by the real engine frame: bodies falling and following,
// hinge limits, the view-direction query, pause, and contact events after the step.
#include "engine/app/Engine.h"
#include "engine/app/SimulationSystems.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WorldTransform.h"
#include "engine/time/Time.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Each test gets its own Engine with the simulation systems already added, because gtest builds a
// new fixture per test. The helpers take no engine argument: they work through GameObject::Create
// and PhysicsSystem::Get, so an Engine has to be alive when they are called.
struct PhysicsFixture : ::testing::Test {
    Engine Eng;
    PhysicsFixture() { AddSimulationSystems(Eng); }

    // Builds a box object at a position local to its parent. Without withBody the collider is
    // loose, or joins a body further up the tree, and the kinematic argument is then not read.
    // Being static, it also serves the teardown test, which does not use this fixture.
    static GameObject* Box(std::string name, Vec2 at, Vec2 size, GameObject* parent = nullptr,
                           bool withBody = false, bool kinematic = true) {
        GameObject* o = GameObject::Create(std::move(name), parent);
        o->Local.LocalPosition = at;
        if (withBody) o->AddComponent<RigidBody>(RigidBodyDef{.IsKinematic = kinematic});
        o->AddComponent<Collider>(ColliderDef{.Shape = ColliderShape::Box, .Size = size});
        return o;
    }
    // Finds the Box2D body behind a component by walking the world's body list and comparing each
    // body's user data with the component's address. Callers run a frame first and must expect
    // null when no body matches.
    static b2Body* BodyOf(RigidBody& rb) {
        for (b2Body* b = PhysicsSystem::Get()->World2D().GetBodyList(); b; b = b->GetNext())
            if (b->GetUserData().pointer == reinterpret_cast<std::uintptr_t>(&rb)) return b;
        return nullptr;
    }
};

TEST_F(PhysicsFixture, DynamicBodyFallsAndMovesItsObjectThroughTheParentChain) {
    GameObject* stage = GameObject::Create("Stage");
    stage->Local.LocalPosition = {10.f, 2.f};
    stage->Local.LocalRotation = 90.f;
    stage->Local.LocalScale = {2.f, 2.f};
    // The parent chain is applied as scale, rotation, then translation: 2.5 along X doubles to 5,
    // the 90 degree turn makes that (0, 5), and adding (10, 2) gives the world position.
    GameObject* crate = Box("Crate", {2.5f, 0.f}, {0.5f, 0.5f}, stage, true, false); // world (10, 7)
    ASSERT_NEAR(WorldTransformOf(*crate).Position.Y, 7.f, 1e-4f);
    Eng.Advance(1.0);
    Vec2 at = WorldTransformOf(*crate).Position;
    EXPECT_NEAR(at.X, 10.f, 1e-3f);
    // With g near 9.8 a fall of one second covers about 4.9, so the crate should end near 2.1; the
    // two bounds allow 2 to 3. The fall is measured in world space, which shows that the stage's
    // scale and rotation do not bend or stretch it.
    EXPECT_LT(at.Y, 7.f - 4.f) << "about half of g in a second";
    EXPECT_GT(at.Y, 7.f - 5.f);
    EXPECT_LT(crate->GetComponent<RigidBody>()->Velocity().Y, -9.f);
    EXPECT_EQ(crate->Parent(), stage) << "stays in its place in the tree";
}

TEST_F(PhysicsFixture, KinematicBodyFollowsItsTransformAndFeelsNoGravity) {
    GameObject* hand = Box("Hand", {0.f, 5.f}, {0.3f, 0.3f}, nullptr, true, true);
    auto& rb = *hand->GetComponent<RigidBody>();
    Eng.Advance(0.5);
    EXPECT_FLOAT_EQ(hand->Local.LocalPosition.Y, 5.f);
    // While kinematic, the object drives the body: the transform is written directly and a single
    // frame has to carry it over to Box2D.
    hand->Local.LocalPosition = {1.f, 2.f};
    hand->Local.LocalRotation = 30.f;
    Eng.Frame();
    ASSERT_NE(BodyOf(rb), nullptr);
    EXPECT_NEAR(BodyOf(rb)->GetPosition().x, 1.f, 1e-5f);
    EXPECT_NEAR(BodyOf(rb)->GetPosition().y, 2.f, 1e-5f);
    // The transform holds degrees and Box2D radians, so 30 becomes about 0.5236.
    EXPECT_NEAR(BodyOf(rb)->GetAngle(), 30.f * 3.14159265f / 180.f, 1e-5f);

    // Switched to dynamic it falls from where the animation left it, and back again it stops.
    rb.SetKinematic(false);
    // Half a second of falling covers about 1.2, which takes the hand from 2 to roughly 0.8, well
    // under the bound.
    Eng.Advance(0.5);
    EXPECT_LT(hand->Local.LocalPosition.Y, 1.5f);
    rb.SetKinematic(true);
    // Sampled after the switch back with no frame between, so any speed left over from the fall
    // would show up as a difference below.
    const float y = hand->Local.LocalPosition.Y;
    Eng.Advance(0.5);
    EXPECT_FLOAT_EQ(hand->Local.LocalPosition.Y, y);
}

TEST_F(PhysicsFixture, DynamicBodyLandsOnALooseColliderAndADisabledOneLetsItThrough) {
    // No body is asked for here, so the floor is a bare collider, and it still has to hold up a
    // dynamic crate.
    GameObject* floor = Box("Floor", {0.f, 0.f}, {20.f, 1.f});
    GameObject* crate = Box("Crate", {0.f, 3.f}, {1.f, 1.f}, nullptr, true, false);
    Eng.Advance(2.0);
    // The floor is 1 thick and centred on 0, so its top is at 0.5; half the crate's height added
    // to that puts the resting centre at 1.
    EXPECT_NEAR(crate->Local.LocalPosition.Y, 1.f, 0.05f) << "resting on the floor";
    // Disabling the collider has to take its shape out of the simulation while the crate is
    // resting on it. One more second of free fall would carry the crate to about -3.9.
    floor->GetComponent<Collider>()->SetEnabled(false);
    Eng.Advance(1.0);
    EXPECT_LT(crate->Local.LocalPosition.Y, -1.f);
}

TEST_F(PhysicsFixture, ImpulseGivenBeforeTheFirstStepIsKept) {
    GameObject* ball = GameObject::Create("Ball");
    // Gravity and damping are both zero so that the impulse alone decides the motion and the
    // distance can be checked exactly.
    auto& rb = ball->AddComponent<RigidBody>(
        RigidBodyDef{.IsKinematic = false, .GravityScale = 0.f, .LinearDamping = 0.f});
    ball->AddComponent<Collider>(ColliderDef{.Shape = ColliderShape::Circle, .Size = {1.f, 1.f}});
    // Mass and AddImpulse are both used before any frame has run. An impulse of mass times 2 gives
    // a speed of 2, hence 2 units after one second; an impulse lost at the first step would leave
    // the ball at 0.
    rb.AddImpulse({rb.Mass() * 2.f, 0.f});
    Eng.Advance(1.0);
    EXPECT_NEAR(ball->Local.LocalPosition.X, 2.f, 0.05f);
    // A circle of size 1 has radius 0.5 and area pi times 0.25, about 0.785, so the expected mass
    // amounts to a density of 1.
    EXPECT_NEAR(rb.Mass(), 3.14159f * 0.25f, 1e-3f);
    // The zone hangs under the ball, so its collider belongs to the ball's body, and the frame
    // that follows gives the system the chance to take it in before the mass is read again.
    GameObject* zone = GameObject::Create("Zone", ball);
    zone->AddComponent<Collider>(ColliderDef{.Size = {1.f, 1.f}, .IsTrigger = true});
    Eng.Frame();
    EXPECT_NEAR(rb.Mass(), 3.14159f * 0.25f, 1e-3f) << "a trigger zone weighs nothing";
}

TEST_F(PhysicsFixture, HingeLimitsHoldUnderGravity) {
    GameObject* shoulder = Box("Shoulder", {0.f, 5.f}, {0.4f, 0.4f}, nullptr, true, true);
    GameObject* arm = Box("Arm", {1.f, 5.f}, {2.f, 0.2f}, nullptr, true, false);
    // The anchor is in the arm's own space: (-1, 0) on an arm centred at (1, 5) lands on (0, 5),
    // the shoulder's position. The arm sticks out to the right, so gravity turns it towards
    // negative angles and the lower limit is the one that gets loaded.
    auto& hinge = arm->AddComponent<HingeJoint>(
        Handle<RigidBody>(shoulder->GetComponent<RigidBody>()),
        HingeJointDef{.Anchor = {-1.f, 0.f}, .LowerAngle = -30.f, .UpperAngle = 20.f});
    float lowest = 0.f;
    for (int i = 0; i < 180; ++i) {
        Eng.Frame();
        // Keeps the furthest swing over the whole run, since checking the final angle alone would
        // miss an arm that shot through its limit and came back.
        lowest = std::min(lowest, hinge.Angle());
    }
    EXPECT_NEAR(hinge.Angle(), -30.f, 1.5f) << "hangs at its lower limit";
    EXPECT_GT(lowest, -32.f);
    // Maps the anchor from the arm's space to the world after the swing; a joint that drifted
    // would move this point away from the shoulder.
    EXPECT_NEAR(Vec2::Distance(WorldTransformOf(*arm).TransformPoint({-1.f, 0.f}), {0.f, 5.f}), 0.f, 0.02f)
        << "still pinned at the shoulder";

    // Without limits it swings down past them.
    GameObject* loose = Box("Loose", {1.f, 8.f}, {2.f, 0.2f}, nullptr, true, false);
    GameObject* pin = Box("Pin", {0.f, 8.f}, {0.4f, 0.4f}, nullptr, true, true);
    // Same geometry as the first arm, three units higher, with limits off. It shows that the limit
    // stopped the first arm, and not friction or too few frames.
    auto& free = loose->AddComponent<HingeJoint>(Handle<RigidBody>(pin->GetComponent<RigidBody>()),
                                                 HingeJointDef{.Anchor = {-1.f, 0.f}, .UseLimits = false});
    // Reset so that the first arm's minimum does not carry over into this measurement.
    lowest = 0.f;
    for (int i = 0; i < 90; ++i) {
        Eng.Frame();
        lowest = std::min(lowest, free.Angle());
    }
    EXPECT_LT(lowest, -80.f);
}

TEST_F(PhysicsFixture, RaycastAllGivesNestedZonesNearestFirstAndSkipsDisabledOnes) {
    GameObject* face = GameObject::Create("Face");
    face->Local.LocalPosition = {3.f, 2.f};
    face->Local.LocalScale = {-1.f, 1.f}; // a mirrored fighter
    // Adds a trigger under the mirrored face, centred on it at (3, 2), and returns the collider so
    // the test can switch it later. The zones are created out of size order on purpose: the
    // expected lists cannot come from creation order.
    auto zone = [&](const char* name, ColliderShape shape, Vec2 size, float depth = 0.f) {
        GameObject* z = GameObject::Create(name, face);
        z->Tag = "Power";
        return &z->AddComponent<Collider>(
            ColliderDef{.Shape = shape, .Size = size, .IsTrigger = true, .Depth = depth});
    };
    zone("Missed", ColliderShape::Box, {4.f, 4.f});
    zone("Perfect", ColliderShape::Circle, {0.5f, 0.5f});
    zone("Bad", ColliderShape::Ellipse, {3.f, 2.f});
    Collider* medium = zone("Medium", ColliderShape::Box, {1.f, 1.f});
    // The largest zone of all, yet depth -1 puts it in front: depth is compared before size, and
    // the smaller zone wins among equal depths.
    Collider* glass = zone("Glass", ColliderShape::Box, {10.f, 10.f}, -1.f);

    // Lists the hit names in order, with a space after each, and at every probe also holds the
    // single-hit query to the same answer as the full one.
    auto names = [](Vec2 p) {
        std::string out;
        const auto all = Physics::RaycastAll(p);
        for (const auto& h : all)
            out += h.HitCollider->Owner().Name + " ";
        // The nearest hit alone is the first of them all.
        RaycastHit first;
        // The single query must report a hit exactly when the full list has one, so an empty probe
        // is covered too.
        EXPECT_EQ(Physics::Raycast(p, first), !all.empty());
        if (!all.empty()) {
            EXPECT_EQ(first.HitCollider, all.front().HitCollider) << out;
        }
        return out;
    };
    EXPECT_EQ(names({3.f, 2.f}), "Glass Perfect Medium Bad Missed ");
    // The probe is 0.4 off centre on both axes, about 0.57 away, which is outside the circle's
    // radius of 0.25 but inside the 1 by 1 box with its half size of 0.5.
    EXPECT_EQ(names({3.4f, 2.4f}), "Glass Medium Bad Missed ");
    EXPECT_EQ(names({4.4f, 2.f}), "Glass Bad Missed ");
    // The ellipse has half sizes 1.5 and 1, and (1.4/1.5)² + 0.9² is about 1.68, more than 1, so
    // the point is outside although both offsets fit its box.
    EXPECT_EQ(names({4.4f, 2.9f}), "Glass Missed ") << "outside the ellipse, inside its box";
    // Two different ways to leave the query: one collider is disabled on its own, the other goes
    // with its whole object.
    glass->SetEnabled(false);
    medium->Owner().SetActive(false);
    EXPECT_EQ(names({3.4f, 2.4f}), "Bad Missed ");
    EXPECT_EQ(names({30.f, 2.f}), "");

    // Two zones alike in depth and size: the one added first comes first.
    medium->Owner().SetActive(true);
    zone("Twin", ColliderShape::Box, {1.f, 1.f});
    EXPECT_EQ(names({3.4f, 2.4f}), "Medium Twin Bad Missed ");

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3.f, 2.f}, hit));
    EXPECT_EQ(hit.HitCollider->Owner().Name, "Perfect");
    EXPECT_EQ(hit.HitCollider->Owner().Tag, "Power");
    EXPECT_FALSE(Physics::Raycast({30.f, 2.f}, hit));
}

// Zones on a long bent arm of rotated, scaled bones, the way a fighter's colliders hang off
// its rig, and on a chain deeper than the transform walk goes: the nearest-hit query, which
// works each shared bone out once, picks the first of the full query at every probe.
TEST_F(PhysicsFixture, NearestHitOnSharedBoneChainsIsTheFullQuerysFirst) {
    GameObject* bone = GameObject::Create("Shoulder");
    // The negative X scale mirrors the whole arm, and unequal scales under rotation make the
    // bones' combined transforms skewed, where a shortcut in the shared walk would be most likely
    // to differ.
    bone->Local = {{1.f, 2.f}, 17.f, {-1.f, 1.1f}};
    std::vector<GameObject*> bones{bone};
    for (int i = 1; i < 12; ++i) {
        bone = GameObject::Create("Bone" + std::to_string(i), bone);
        // The turn shrinks by 2.3 degrees per bone, from 7.2 at the first to -15.8 at the
        // eleventh, so the arm bends one way and then the other.
        bone->Local = {{0.7f, 0.05f * static_cast<float>(i)}, 9.5f - 2.3f * static_cast<float>(i), {1.03f, 0.97f}};
        bones.push_back(bone);
    }
    GameObject* deep = GameObject::Create("Deep");
    for (int i = 0; i < 40; ++i) {
        deep = GameObject::Create("Link" + std::to_string(i), deep);
        deep->Local = {{0.1f, 0.02f}, 1.5f, {1.f, 1.f}};
    }
    const ColliderShape shapes[] = {ColliderShape::Box, ColliderShape::Circle, ColliderShape::Ellipse};
    int made = 0;
    auto zone = [&](GameObject* parent, Vec2 size, float depth) {
        GameObject* z = GameObject::Create("Zone" + std::to_string(made), parent);
        z->Local.LocalPosition = {0.2f, -0.1f};
        // The counter moves on here, after the name was made from it, so zone number n has shape n
        // modulo 3 and the three shapes alternate along the arm.
        z->AddComponent<Collider>(ColliderDef{.Shape = shapes[made++ % 3], .Size = size, .IsTrigger = true, .Depth = depth});
    };
    for (std::size_t i = 0; i < bones.size(); ++i) {
        // Depths cycle through 0, 1 and 2 along the arm, so neighbouring zones that overlap are
        // ordered by depth in some places and by the tie rules in others.
        zone(bones[i], {0.9f, 0.6f}, static_cast<float>(i % 3));
        if (i % 2) zone(bones[i], {0.5f, 0.9f}, static_cast<float>(i % 3)); // siblings on one bone
    }
    // One zone on the last link and one on the link above it, so two colliders share a chain of
    // about forty parents and overlap closely.
    zone(deep, {1.f, 1.f}, 0.f);
    zone(deep->Parent(), {1.2f, 0.8f}, 0.f);

    int hits = 0;
    // Steps a grid of 0.1 over a 13 by 13 area, about 17,000 probes.
    for (float x = -4.f; x <= 9.f; x += 0.1f)
        for (float y = -4.f; y <= 9.f; y += 0.1f) {
            const auto all = Physics::RaycastAll({x, y});
            RaycastHit first;
            ASSERT_EQ(Physics::Raycast({x, y}, first), !all.empty()) << x << ", " << y;
            if (all.empty()) continue;
            ++hits;
            ASSERT_EQ(first.HitCollider, all.front().HitCollider) << x << ", " << y;
        }
    // Guards against passing for nothing: if the zones were misplaced, both queries would agree on
    // empty results everywhere.
    EXPECT_GT(hits, 300);
}

TEST_F(PhysicsFixture, TimeScaleZeroFreezesTheWorld) {
    GameObject* crate = Box("Crate", {0.f, 10.f}, {1.f, 1.f}, nullptr, true, false);
    Eng.Advance(0.2);
    // Position and velocity are kept as copies and later compared exactly, without a tolerance,
    // since a single step of gravity would change both.
    const Vec2 at = crate->Local.LocalPosition;
    const Vec2 v = crate->GetComponent<RigidBody>()->Velocity();
    Time::SetScale(0.f);
    Eng.Advance(2.0);
    EXPECT_EQ(crate->Local.LocalPosition, at);
    EXPECT_EQ(crate->GetComponent<RigidBody>()->Velocity(), v);
    // The scale is set through a static call, so it is put back before going on; the crate must
    // then pick up its fall again.
    Time::SetScale(1.f);
    Eng.Advance(0.2);
    EXPECT_LT(crate->Local.LocalPosition.Y, at.Y);
}

// Lines written by the Breakable handlers in the order they ran. It is shared by the whole file,
// so a test that uses it clears it first.
std::vector<std::string> Contacts;

// Logs each contact it receives and then, depending on Act, destroys the other object at once or
// asks for its own removal. This covers both dangerous things a handler can do to the pair it was
// called for.
class Breakable : public Component, public CollisionReceiver {
    SD_COMPONENT(Breakable)
public:
    enum class Mode { Record, DestroyOtherNow, DestroySelfLater } Act = Mode::Record;
    void OnCollisionEnter(Collider& other) override { React("hit", other); }
    void OnTriggerEnter(Collider& other) override { React("entered", other); }

private:
    void React(const char* what, Collider& other) {
        // The names are copied into the log before anything is destroyed, because other may not be
        // used after the immediate destruction below.
        Contacts.push_back(Owner().Name + " " + what + " " + other.Owner().Name);
        if (Act == Mode::DestroyOtherNow) GameObject::DestroyImmediate(&other.Owner());
        if (Act == Mode::DestroySelfLater) GameObject::Destroy(&Owner());
    }
};

TEST_F(PhysicsFixture, ContactHandlersRunAfterTheStepAndMayDestroyWhatTheyTouched) {
    Contacts.clear();
    GameObject* floor = Box("Floor", {0.f, 0.f}, {20.f, 1.f});
    floor->AddComponent<Breakable>();
    GameObject* crate = Box("Crate", {0.f, 2.f}, {1.f, 1.f}, nullptr, true, false);
    // The crate comes to the floor after falling 1 unit, in about 0.45 seconds, and takes the
    // floor away from inside its own handler.
    crate->AddComponent<Breakable>().Act = Breakable::Mode::DestroyOtherNow;
    GameObject* zone = GameObject::Create("Zone");
    zone->Local.LocalPosition = {5.f, 0.5f};
    zone->AddComponent<Collider>(ColliderDef{.Size = {1.f, 1.f}, .IsTrigger = true});
    // The ball's lower edge starts at 2.9 and the zone's top is at 1, so it arrives after about
    // 0.6 seconds, when the floor has already gone.
    GameObject* ball = Box("Ball", {5.f, 3.f}, {0.2f, 0.2f}, nullptr, true, false);
    ball->AddComponent<Breakable>().Act = Breakable::Mode::DestroySelfLater;
    Eng.Advance(1.5);
    auto count = [](const char* line) {
        return std::count(Contacts.begin(), Contacts.end(), std::string(line));
    };
    EXPECT_EQ(count("Crate hit Floor"), 1);
    // Which of the two handlers runs first is left open: if the crate's does, the floor is
    // destroyed before its own turn.
    EXPECT_LE(count("Floor hit Crate"), 1) << "the floor hears of it unless it was gone first";
    EXPECT_EQ(count("Ball entered Zone"), 1);
    EXPECT_EQ(GameObject::FindByPath("Floor"), nullptr);
    EXPECT_EQ(GameObject::FindByPath("Ball"), nullptr);
    EXPECT_LT(crate->Local.LocalPosition.Y, 0.f) << "nothing left to stand on";
}

TEST_F(PhysicsFixture, ColliderOnAChildJoinsItsParentsBodyAndAnAddedBodyTakesOverALooseOne) {
    GameObject* torso = Box("Torso", {0.f, 5.f}, {1.f, 1.f}, nullptr, true, false);
    GameObject* head = Box("Head", {0.f, 1.f}, {0.5f, 0.5f}, torso);
    // The frame lets the system build the body and its shapes, which are counted below straight
    // from Box2D.
    Eng.Frame();
    auto* body = BodyOf(*torso->GetComponent<RigidBody>());
    ASSERT_NE(body, nullptr);
    int shapes = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        ++shapes;
    EXPECT_EQ(shapes, 2);
    Eng.Advance(0.5);
    // The head has no body of its own, so it keeps its local offset of 1 and falls along with the
    // torso.
    EXPECT_NEAR(WorldTransformOf(*head).Position.Y - WorldTransformOf(*torso).Position.Y, 1.f, 1e-4f);

    // A loose collider that later gets its own body moves over to it.
    GameObject* rock = Box("Rock", {4.f, 5.f}, {1.f, 1.f});
    // This frame takes the rock in as a loose collider first; adding the body before it would not
    // test the move from one owner to the other.
    Eng.Frame();
    rock->AddComponent<RigidBody>(RigidBodyDef{.IsKinematic = false});
    Eng.Advance(0.5);
    EXPECT_LT(rock->Local.LocalPosition.Y, 4.f);
}

// What TeardownReader saw.
struct TeardownSeen {
    // Stays false when OnDestroy did not run or found no body or joint, so the other fields mean
    // something only once this is true.
    bool Ran = false;
    bool PhysicsThere = false;
    Vec2 Velocity{};
    float JointAngle = 0.f;
};
// Global because the reader component is gone by the time the test looks at the result.
TeardownSeen Seen;

// Reads the body and joint beside it when its object is torn down with the engine.
class TeardownReader : public Component {
    SD_COMPONENT(TeardownReader)
public:
    void OnDestroy() override {
        auto* rb = Owner().GetComponent<RigidBody>();
        auto* joint = Owner().GetComponent<HingeJoint>();
        if (!rb || !joint) return;
        // The null check on the system comes first in the list, and braces evaluate in order, so
        // the record shows whether physics was there before the body and joint were read.
        Seen = {true, PhysicsSystem::Get() != nullptr, rb->Velocity(), joint->Angle()};
    }
};

// The engine tears its objects down while its services still run, so a kept rag-doll bone
// still reads its own body in OnDestroy, and a joint whose other body has gone reads as none
// rather than reaching into freed memory.
TEST(PhysicsTeardown, ComponentsAreTornDownWhilePhysicsStillRuns) {
    // Held by pointer so the engine can be destroyed in the middle of the test and the results
    // checked afterwards.
    auto eng = std::make_unique<Engine>();
    AddSimulationSystems(*eng);
    GameObject* anchor = PhysicsFixture::Box("Anchor", {0.f, 2.f}, {1.f, 1.f}, nullptr, true, true);
    GameObject* kept = GameObject::Create("Kept");
    kept->AddComponent<TeardownReader>(); // first, so it is torn down before the body beside it
    kept->Local.LocalPosition = {1.f, 2.f};
    kept->AddComponent<RigidBody>(RigidBodyDef{.IsKinematic = false});
    kept->AddComponent<Collider>(ColliderDef{.Shape = ColliderShape::Box, .Size = {1.f, 1.f}});
    // The pin sits at (0.5, 2), half a unit left of the body's centre, so gravity makes the body
    // swing as well as drop.
    kept->AddComponent<HingeJoint>(Handle<RigidBody>(anchor->GetComponent<RigidBody>()),
                                   HingeJointDef{.Anchor = {-0.5f, 0.f}, .UseLimits = false});
    // Puts the bone among the kept objects, while the anchor stays an ordinary scene object and is
    // torn down before it.
    GameObject::DontDestroyOnLoad(kept);
    eng->Advance(0.25);
    const Vec2 velocity = kept->GetComponent<RigidBody>()->Velocity();
    const float angle = kept->GetComponent<HingeJoint>()->Angle();
    ASSERT_NE(velocity.Y, 0.f) << "falling";
    // Without a nonzero angle here, the zero expected after teardown could not tell a vanished
    // joint from one that had not moved.
    ASSERT_NE(angle, 0.f) << "swinging on its pin";
    Seen = {};
    eng.reset();
    ASSERT_TRUE(Seen.Ran);
    EXPECT_TRUE(Seen.PhysicsThere);
    EXPECT_EQ(Seen.Velocity.X, velocity.X);
    EXPECT_EQ(Seen.Velocity.Y, velocity.Y);
    EXPECT_EQ(Seen.JointAngle, 0.f) << "the anchor went first, and Box2D took the joint with its body";
}

} // namespace
