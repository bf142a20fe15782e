// A twelve-bone side-view doll: animated while kinematic, falling and knocked once dynamic.
#include "engine/physics/RagDoll.h"
#include "engine/app/Engine.h"
#include "engine/app/SimulationSystems.h"
#include "engine/object/GameObject.h"
#include "engine/physics/WorldTransform.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Builds the doll under a plain Character object, above a floor whose top is at height 0. Four
// bones make up the trunk and head, and each side adds two for the arm and two for the leg, twelve
// in all. The tests make their own RagDoll over this tree, which gathers the bones; the fixture
// keeps just the objects they move or look up.
struct DollFixture : ::testing::Test {
    Engine Eng;
    GameObject* Character = nullptr;
    GameObject* Pelvis = nullptr;
    GameObject* Zone = nullptr;
    DollFixture() {
        AddSimulationSystems(Eng);
        GameObject* floor = GameObject::Create("Floor");
        floor->Local.LocalPosition = {0.f, -0.5f};
        floor->AddComponent<Collider>(ColliderDef{.Size = {40.f, 1.f}});

        Character = GameObject::Create("Character");
        // One group value is taken here and passed to every bone, which marks them as parts of the
        // same doll.
        const auto group = RagDoll::NewGroup();
        auto box = [](float w, float h, Vec2 offset) {
            return ColliderDef{.Shape = ColliderShape::Box, .Size = {w, h}, .Offset = offset};
        };
        // Adds a bone whose hinge anchor is its own origin. That is why a bone turning on its
        // joint keeps its local position, which the knock test relies on.
        auto bone = [&](GameObject& parent, const char* name, Vec2 at, ColliderDef shape, float lo,
                        float hi) {
            return &RagDoll::AddBone(parent,
                                     {.Name = name,
                                      .LocalPosition = at,
                                      .Shape = shape,
                                      .Joint = {.Anchor = {}, .LowerAngle = lo, .UpperAngle = hi}},
                                     group);
        };
        // The root of the bone tree: its parent, Character, carries no body, so its zero limits
        // have no neighbour to act against.
        Pelvis = bone(*Character, "Pelvis", {0.f, 1.f}, box(0.3f, 0.2f, {}), 0, 0);
        GameObject* belly = bone(*Pelvis, "Belly", {0.f, 0.1f}, box(0.3f, 0.25f, {0.f, 0.12f}), -20, 20);
        GameObject* chest = bone(*belly, "Chest", {0.f, 0.25f}, box(0.35f, 0.3f, {0.f, 0.15f}), -20, 20);
        GameObject* head =
            bone(*chest, "Head", {0.f, 0.3f},
                 ColliderDef{.Shape = ColliderShape::Circle, .Size = {0.25f, 0.25f}, .Offset = {0.f, 0.12f}},
                 -40, 40);
        for (const char* side : {"R", "L"}) {
            std::string s = side;
            // The joined name is a temporary that lives until the end of this statement, so the
            // pointer must not be kept beyond the call.
            GameObject* upper = bone(*chest, ("ArmUpper" + s).c_str(), {0.f, 0.28f},
                                     box(0.08f, 0.3f, {0.f, -0.15f}), -150, 150);
            bone(*upper, ("ArmLower" + s).c_str(), {0.f, -0.3f}, box(0.07f, 0.28f, {0.f, -0.14f}), -140, 0);
            GameObject* thigh =
                bone(*Pelvis, ("Thigh" + s).c_str(), {0.f, -0.05f}, box(0.1f, 0.45f, {0.f, -0.22f}), -90, 30);
            // Knees bend one way and elbows the other, hence the one-sided limits. Down the leg,
            // the shin starts at 1 - 0.05 - 0.45 = 0.5 and its box reaches 0.445 below that, so
            // the feet begin just above the floor.
            bone(*thigh, ("Shin" + s).c_str(), {0.f, -0.45f}, box(0.09f, 0.45f, {0.f, -0.22f}), 0, 140);
        }
        // A trigger on the head that is not a bone: it must not add to the twelve, and its tag
        // makes it the exception when colliders are switched.
        Zone = GameObject::Create("PerfectZone", head);
        Zone->Tag = "Power";
        Zone->AddComponent<Collider>(ColliderDef{.Size = {0.1f, 0.1f}, .IsTrigger = true});
    }
};

TEST_F(DollFixture, GathersTwelveBonesAndStandsStillWhileKinematic) {
    RagDoll doll(*Character);
    ASSERT_EQ(doll.Bones().size(), 12u);
    EXPECT_EQ(&doll.Bones().front()->Owner(), Pelvis) << "parents first";
    EXPECT_TRUE(doll.IsKinematic());
    Eng.Advance(1.0);
    // A second of gravity would drop a dynamic pelvis; kinematic, it has to stay at the height it
    // was given.
    EXPECT_FLOAT_EQ(Pelvis->Local.LocalPosition.Y, 1.f);
    EXPECT_GT(doll.TotalMass(), 0.2f);
}

TEST_F(DollFixture, CollidersSwitchTogetherExceptTheKeptTag) {
    RagDoll doll(*Character);
    doll.SetCollidersEnabled(false, "Power");
    // Comparing for equality checks both sides at once: the tagged zone is still on and all the
    // others are off.
    for (Collider* c : Character->GetComponentsInChildren<Collider>(true))
        EXPECT_EQ(c->Enabled(), c->Owner().Tag == "Power") << c->Owner().Name;
    doll.SetCollidersEnabled(true, "Power");
    for (Collider* c : Character->GetComponentsInChildren<Collider>(true))
        EXPECT_TRUE(c->Enabled()) << c->Owner().Name;
}

TEST_F(DollFixture, KnockedDynamicItFallsThatWayOntoTheFloorAndItsJointsHold) {
    // The same character is knocked right and then left, starting 10 units either side of the
    // middle, so the 40 wide floor leaves room to fall outwards.
    for (float side : {1.f, -1.f}) {
        SCOPED_TRACE(side);
        Character->Local.LocalPosition = {side * 10.f, 0.f};
        RagDoll doll(*Character);
        // Each bone's local transform is saved in the doll's bone order. It serves as the
        // reference for the joint check and as the pose to restore.
        std::vector<Transform> rest;
        for (auto& bone : doll.Bones())
            rest.push_back(bone->Owner().Local);
        // Carries the character's new place over to the bodies while they still follow their
        // transforms, before they turn dynamic.
        Eng.Frame();
        const float startX = WorldTransformOf(*Pelvis).Position.X;
        doll.SetKinematic(false);
        EXPECT_FALSE(doll.IsKinematic());
        // The strength grows with the doll's total mass, so the speed it gains does not depend on
        // how heavy the bones add up to be. The blow lands on the head.
        doll.Knock({side, 0.4f}, doll.TotalMass() * 3.f, Pelvis->FindChild("Belly/Chest/Head"));
        Eng.Advance(2.5);
        const Vec2 pelvis = WorldTransformOf(*Pelvis).Position;
        // Multiplying by side turns the leftward round's negative travel positive, so one check
        // serves both directions.
        EXPECT_GT((pelvis.X - startX) * side, 0.5f) << "flew the way it was hit";
        EXPECT_LT(pelvis.Y, 0.6f) << "fallen";
        for (std::size_t i = 0; i < doll.Bones().size(); ++i) {
            RigidBody* bone = doll.Bones()[i].Get();
            EXPECT_GT(WorldTransformOf(bone->Owner()).Position.Y, -0.15f)
                << bone->Owner().Name << " through the floor";
            // A bone without a joint skips these checks. The limits get 3 degrees of slack, since
            // the solver may overshoot them slightly.
            if (auto* j = bone->Owner().GetComponent<HingeJoint>()) {
                EXPECT_GE(j->Angle(), j->Def.LowerAngle - 3.f) << bone->Owner().Name;
                EXPECT_LE(j->Angle(), j->Def.UpperAngle + 3.f) << bone->Owner().Name;
                // Pinned at its origin, the bone keeps its place on its parent; only its angle changes.
                EXPECT_LT(Vec2::Distance(bone->Owner().Local.LocalPosition, rest[i].LocalPosition), 0.02f)
                    << bone->Owner().Name;
            }
        }
        // Back to kinematic for the next round.
        doll.SetKinematic(true);
        // The pose is restored after the switch to kinematic, because a dynamic body would write
        // its own position over the transforms.
        for (std::size_t i = 0; i < rest.size(); ++i)
            doll.Bones()[i]->Owner().Local = rest[i];
    }
}

} // namespace
