// The simulation share of a duel frame: two fighters animated with hand IK and look-at,
// their rag-doll bodies kinematic under the animation, and a third twelve-bone doll falling.
#include "engine/anim/Animator.h"
#include "engine/app/Engine.h"
#include "engine/app/SimulationSystems.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/MethodRegistry.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RagDoll.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Takes full control of the right hand and the head at each IK callback. Duel gives both fighters
// the same Goal at x 0, midway between their roots at -1 and 1, and a Look at the other fighter's
// x.
class ReachForFace : public Component, public AnimatorIKReceiver {
    SD_COMPONENT(ReachForFace)
public:
    Vec2 Goal{}, Look{};
    void OnAnimatorIK(int) override {
        auto* a = Owner().GetComponent<Animator>();
        a->SetIKPositionWeight(AvatarIKGoal::RightHand, 1.f);
        a->SetIKRotationWeight(AvatarIKGoal::RightHand, 1.f);
        a->SetIKPosition(AvatarIKGoal::RightHand, Goal);
        a->SetIKRotation(AvatarIKGoal::RightHand, 20.f);
        a->SetLookAtWeight(1.f);
        a->SetLookAtPosition(Look);
    }
};

// Pelvis, belly, chest, head, two arms of two bones, two legs of two bones.
GameObject& BuildDoll(GameObject& character) {
    const auto group = RagDoll::NewGroup();
    auto box = [](float w, float h, Vec2 offset) { return ColliderDef{.Size = {w, h}, .Offset = offset}; };
    // Each bone is a child of the one it hangs from, so its position is relative to that parent
    // and its name becomes part of the path the clips use. Every joint gets the same limits, -60
    // to 60 degrees.
    auto bone = [&](GameObject& parent, std::string name, Vec2 at, ColliderDef shape) -> GameObject& {
        return RagDoll::AddBone(parent,
                                {.Name = std::move(name),
                                 .LocalPosition = at,
                                 .Shape = shape,
                                 .Joint = {.LowerAngle = -60.f, .UpperAngle = 60.f}},
                                group);
    };
    // At height 1 the feet just clear the floor, whose top is at 0: 1 - 0.05 - 0.45 puts the
    // shin's origin at 0.5, and its box reaches 0.22 + 0.225 below that, to 0.055.
    GameObject& pelvis = bone(character, "Pelvis", {0.f, 1.f}, box(0.3f, 0.2f, {}));
    GameObject& belly = bone(pelvis, "Belly", {0.f, 0.1f}, box(0.3f, 0.25f, {0.f, 0.12f}));
    GameObject& chest = bone(belly, "Chest", {0.f, 0.25f}, box(0.35f, 0.3f, {0.f, 0.15f}));
    bone(chest, "Head", {0.f, 0.3f},
         ColliderDef{.Shape = ColliderShape::Circle, .Size = {0.25f, 0.25f}, .Offset = {0.f, 0.12f}});
    // The suffix gives names such as ArmUpperR, which the curve paths and the fighters' RightArm
    // must match exactly. Four bones a side and the four above make twelve.
    for (std::string s : {"R", "L"}) {
        GameObject& upper = bone(chest, "ArmUpper" + s, {0.f, 0.28f}, box(0.08f, 0.3f, {0.f, -0.15f}));
        bone(upper, "ArmLower" + s, {0.f, -0.3f}, box(0.07f, 0.28f, {0.f, -0.14f}));
        GameObject& thigh = bone(pelvis, "Thigh" + s, {0.f, -0.05f}, box(0.1f, 0.45f, {0.f, -0.22f}));
        bone(thigh, "Shin" + s, {0.f, -0.45f}, box(0.09f, 0.45f, {0.f, -0.22f}));
    }
    return pelvis;
}

std::shared_ptr<AnimatorController> FighterController() {
    auto idle = std::make_shared<AnimationClip>();
    idle->Name = "Idle";
    idle->Length = 2.f;
    idle->Loop = true;
    // Paths start below the fighter's own object. The right arm has no curves here, since the hand
    // IK drives it.
    const char* bones[] = {"Pelvis/Belly",
                           "Pelvis/Belly/Chest",
                           "Pelvis/Belly/Chest/Head",
                           "Pelvis/Belly/Chest/ArmUpperL",
                           "Pelvis/Belly/Chest/ArmUpperL/ArmLowerL",
                           "Pelvis/ThighR",
                           "Pelvis/ThighL",
                           "Pelvis/ThighR/ShinR"};
    // The first and last keys are equal, so the two-second loop closes without a jump. The pelvis
    // curve below keeps to the same rule.
    for (const char* b : bones)
        idle->Curves.push_back(
            {b, CurveProperty::Rotation, {{0.f, 0.f}, {0.7f, 8.f}, {1.3f, -6.f}, {2.f, 0.f}}});
    idle->Curves.push_back({"Pelvis", CurveProperty::PositionY, {{0.f, 1.f}, {1.f, 1.03f}, {2.f, 1.f}}});
    idle->Events = {{0.5f, "Breathe"}, {1.5f, "Breathe"}};
    // A copy of the clip, so the changes below leave idle as it was. The curves and events come
    // along, but with a length of 1 the keys and the event after 1 s lie past its end.
    auto slap = std::make_shared<AnimationClip>(*idle);
    slap->Name = "Slap";
    slap->Loop = false;
    slap->Length = 1.f;
    auto c = std::make_shared<AnimatorController>();
    c->Parameters = {{"Punch", AnimatorParameterType::Trigger}, {"PunchPower", AnimatorParameterType::Float}};
    c->States = {{"Idle", idle}, {"Slap", slap}};
    // Punch starts the slap with a 0.1 blend. The way back has no condition and depends on the
    // exit time alone, so a fighter returns to Idle by itself.
    c->Transitions = {
        {.From = "Idle", .To = "Slap", .Conditions = {{"Punch", ConditionMode::If}}, .Duration = 0.1f},
        {.From = "Slap", .To = "Idle", .Conditions = {}, .HasExitTime = true, .ExitTime = 1.f}};
    c->DefaultState = "Idle";
    return c;
}

class Breather : public Component {
    SD_COMPONENT(Breather)
public:
    int Breaths = 0;
    void Breathe() { ++Breaths; }
};
// Ties the name in the clips' events to the method. A different spelling here or in the events
// would leave Breaths uncounted.
const bool BreatherMethods = RegisterMethods<Breather>({{"Breathe", &Breather::Breathe}});

// Eng is declared first, so it is built before the other members and destroyed after them.
// Fighters holds plain pointers to components it does not own.
struct Duel {
    Engine Eng;
    std::vector<Animator*> Fighters;
    std::unique_ptr<RagDoll> Falling;
    std::vector<Transform> Rest;
    int Frames = 0;

    Duel() {
        Log::SetConsole(false);
        AddSimulationSystems(Eng);
        GameObject* floor = GameObject::Create("Floor");
        floor->Local.LocalPosition = {0.f, -0.5f};
        floor->AddComponent<Collider>(ColliderDef{.Size = {40.f, 1.f}});
        auto controller = FighterController();
        for (int i = 0; i < 2; ++i) {
            GameObject* f = GameObject::Create(i == 0 ? "Player" : "Opponent");
            f->Local.LocalPosition = {i == 0 ? -1.f : 1.f, 0.f};
            // The negative x scale mirrors the opponent, so the same doll and clips face the
            // player.
            f->Local.LocalScale = {i == 0 ? 1.f : -1.f, 1.f};
            BuildDoll(*f);
            RagDoll(*f).SetCollidersEnabled(false);
            f->AddComponent<Breather>();
            auto& ik = f->AddComponent<ReachForFace>();
            ik.Goal = {0.f, 1.6f};
            ik.Look = {i == 0 ? 1.f : -1.f, 1.8f};
            auto& a = f->AddComponent<Animator>();
            a.Controller = controller;
            // The doll has no hand bone, so the lower arm's path fills the third place as well.
            a.RightArm = {"Pelvis/Belly/Chest/ArmUpperR", "Pelvis/Belly/Chest/ArmUpperR/ArmLowerR",
                          "Pelvis/Belly/Chest/ArmUpperR/ArmLowerR"};
            a.Head = "Pelvis/Belly/Chest/Head";
            Fighters.push_back(&a);
        }
        GameObject* loser = GameObject::Create("Loser");
        loser->Local.LocalPosition = {4.f, 0.f};
        BuildDoll(*loser);
        Falling = std::make_unique<RagDoll>(*loser);
        // Taken before the first frame, while the bones still stand as built. Knock() restores
        // them by index, so the order of Bones() must not change.
        for (auto& b : Falling->Bones())
            Rest.push_back(b->Owner().Local);
        Eng.Frame();
        Knock();
    }
    // Puts the doll back in its starting pose and pushes it again. The frame in the middle runs
    // while the bodies are still kinematic, so they take up the restored pose before they are let
    // go. Scaling by total mass keeps the push in proportion to the doll's weight.
    void Knock() {
        Falling->SetKinematic(true);
        for (std::size_t i = 0; i < Rest.size(); ++i)
            Falling->Bones()[i]->Owner().Local = Rest[i];
        Eng.Frame();
        Falling->SetKinematic(false);
        Falling->Knock({1.f, 0.3f}, Falling->TotalMass() * 3.f);
    }
    void Step() {
        // Fighters take turns: frame 60 gives 1 % 2 = 1, the opponent, and frame 120 gives 2 % 2 =
        // 0, the player.
        if (++Frames % 60 == 0) Fighters[Frames / 60 % 2]->SetTrigger("Punch");
        if (Frames % 90 == 0) Knock(); // keep the doll falling rather than asleep on the floor
        Eng.Frame();
    }
};

void BM_DuelSimulationFrame(benchmark::State& state) {
    Duel duel;
    for (auto _ : state)
        duel.Step();
    state.counters["bodies"] = static_cast<double>(RigidBody::All().size());
}
// Five runs; the median is the figure to quote.
BENCHMARK(BM_DuelSimulationFrame)->Repetitions(5)->ReportAggregatesOnly(true);

// Evaluates the animators directly, without an engine frame. One iteration covers both fighters,
// and as no Punch is set they stay in Idle.
void BM_AnimationPassTwoFighters(benchmark::State& state) {
    Duel duel;
    for (auto _ : state)
        for (Animator* a : duel.Fighters)
            a->Evaluate(1.f / 60.f);
}
BENCHMARK(BM_AnimationPassTwoFighters);

void BM_PhysicsStepRagDollFalling(benchmark::State& state) {
    Duel duel;
    // Fetched after Duel is built, because its constructor adds the simulation systems.
    auto* physics = PhysicsSystem::Get();
    int frames = 0;
    for (auto _ : state) {
        physics->Physics(1.f / 60.f);
        if (++frames % 90 == 0) {
            // Knock() runs a whole engine frame, which would otherwise count as physics time. It
            // comes every 90 steps, or 1.5 simulated seconds.
            state.PauseTiming();
            duel.Knock();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PhysicsStepRagDollFalling);

} // namespace
