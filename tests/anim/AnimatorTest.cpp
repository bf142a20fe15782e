// The animator driven through the real engine frame: transitions and triggers, clip events
// across long frames, freezing, and the IK pass.
#include "engine/anim/Animator.h"
#include "support/TestClips.h"
#include "engine/app/Engine.h"
#include "engine/app/SimulationSystems.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/MethodRegistry.h"
#include "engine/physics/WorldTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

using namespace engine;

namespace {

// Event methods are reached by name through the registry, so they report through this one global.
// The fixture's constructor clears it, and some tests clear it again between phases.
std::string Calls; // what the event receivers were called with, in order

// Each lettered method appends the tag, its own letter and a space, so one string shows order,
// count and receiver: with Tag "model:" a call to A adds "model:A ".
class EventProbe : public Component {
    SD_COMPONENT(EventProbe)
public:
    std::string Tag;
    void A() { Calls += Tag + "A "; }
    void B() { Calls += Tag + "B "; }
    void C() { Calls += Tag + "C "; }
    void D() { Calls += Tag + "D "; }
    // Switches the animator off from inside its own event pass. The lookup is not checked for
    // null, so the owner must carry an Animator, as the fixture's Fighter does.
    void Freeze() {
        Calls += "Freeze ";
        Owner().GetComponent<Animator>()->SetEnabled(false);
    }
    // Destroys the object this probe sits on, so no member may be touched after the call.
    void Vanish() {
        Calls += "Vanish ";
        GameObject::DestroyImmediate(&Owner());
    }
};
// The constant exists to make the registration run during static initialisation. The strings are
// what clip events refer to; "Nobody" is left out of the table and so serves as the event without
// a receiver.
const bool ProbeMethods = RegisterMethods<EventProbe>({{"A", &EventProbe::A},
                                                       {"B", &EventProbe::B},
                                                       {"C", &EventProbe::C},
                                                       {"D", &EventProbe::D},
                                                       {"Freeze", &EventProbe::Freeze},
                                                       {"Vanish", &EventProbe::Vanish}});

using testsupport::Clip;

// Idle (looping) -> Slap on the "Punch" trigger, Slap -> Idle at its end, any -> Win on "IsWin".
std::shared_ptr<AnimatorController> DuelController(std::shared_ptr<AnimationClip> slap,
                                                   std::shared_ptr<AnimationClip> idle = nullptr) {
    auto c = std::make_shared<AnimatorController>();
    // Hits starts at 2 rather than 0 so that a test can tell a declared default from a plain zero.
    c->Parameters = {{"Punch", AnimatorParameterType::Trigger},
                     {"IsWin", AnimatorParameterType::Bool},
                     {"PunchPower", AnimatorParameterType::Float},
                     {"Hits", AnimatorParameterType::Int, 2.f},
                     {"Unused", AnimatorParameterType::Trigger}};
    c->States = {
        {"Idle", idle ? idle : Clip("Idle", 1.f, true)}, {"Slap", slap}, {"Win", Clip("Win", 1.f, true)}};
    // An empty From matches whichever state is playing. The order matters to the cross-fade test,
    // which changes the Idle to Slap fade through index 1. The way back has no conditions:
    // reaching exit time 1, the end of the clip, is enough.
    c->Transitions = {
        {.From = "", .To = "Win", .Conditions = {{"IsWin", ConditionMode::If}}, .Duration = 0.f},
        {.From = "Idle", .To = "Slap", .Conditions = {{"Punch", ConditionMode::If}}, .Duration = 0.1f},
        {.From = "Slap",
         .To = "Idle",
         .Conditions = {},
         .HasExitTime = true,
         .ExitTime = 1.f,
         .Duration = 0.1f},
    };
    c->DefaultState = "Idle";
    return c;
}

// The probe and the animator share one object, so events find a receiver without climbing and
// Freeze finds its animator. The three pointers are plain observers: once Vanish has run they
// dangle, and a test must look the object up by path instead.
struct AnimatorFixture : ::testing::Test {
    Engine Eng;
    GameObject* Fighter = nullptr;
    Animator* Anim = nullptr;
    EventProbe* Probe = nullptr;
    AnimatorFixture() {
        AddSimulationSystems(Eng);
        Calls.clear();
        Fighter = GameObject::Create("Fighter");
        Probe = &Fighter->AddComponent<EventProbe>();
        Anim = &Fighter->AddComponent<Animator>();
    }
};

TEST_F(AnimatorFixture, ParametersKeepTheirTypesAndDefaults) {
    Anim->Controller = DuelController(Clip("Slap", 0.5f, false));
    // No frame has run yet, so parameters have to be readable and writable as soon as the
    // controller is assigned.
    EXPECT_EQ(Anim->GetInteger("Hits"), 2);
    Anim->SetInteger("Hits", 5);
    Anim->SetFloat("PunchPower", 1.5f);
    Anim->SetBool("IsWin", false);
    EXPECT_EQ(Anim->GetInteger("Hits"), 5);
    EXPECT_FLOAT_EQ(Anim->GetFloat("PunchPower"), 1.5f);
    EXPECT_TRUE(Anim->HasParameter("Punch"));
    EXPECT_FALSE(Anim->HasParameter("punch"));
    // The capture has to exist before the bad call to see its message. The read afterwards gives
    // false, which shows that writing an unknown name did not create the parameter.
    LogCapture log;
    Anim->SetBool("NoSuchThing", true);
    EXPECT_TRUE(log.Contains("no parameter \"NoSuchThing\""));
    EXPECT_FALSE(Anim->GetBool("NoSuchThing"));
}

TEST_F(AnimatorFixture, TriggerStartsTheTransitionAndIsConsumedByIt) {
    Anim->Controller = DuelController(Clip("Slap", 0.5f, false));
    Eng.Frame();
    EXPECT_EQ(Anim->CurrentStateName(), "Idle");

    Anim->SetTrigger("Punch");
    Anim->SetTrigger("Unused");
    Eng.Frame();
    EXPECT_EQ(Anim->CurrentStateName(), "Slap");
    EXPECT_TRUE(Anim->IsInTransition());
    EXPECT_FALSE(Anim->GetBool("Punch")) << "the transition used the trigger";
    EXPECT_TRUE(Anim->GetBool("Unused")) << "a trigger no transition used stays set";

    // A second trigger during the slap waits for the way back to idle, then slaps again.
    Anim->SetTrigger("Punch");
    // About 0.3 into a slap of 0.5, and no transition leaves Slap on Punch, so the trigger has to
    // stay set.
    Eng.Advance(0.3);
    EXPECT_EQ(Anim->CurrentStateName(), "Slap");
    EXPECT_TRUE(Anim->GetBool("Punch"));
    // About 0.8 after the first slap began. That slap ended near 0.5 and the waiting trigger
    // started another, which is now roughly halfway. The normalized time below 0.9 tells this
    // second slap from the first one still hanging at its end.
    Eng.Advance(0.5);
    EXPECT_EQ(Anim->CurrentStateName(), "Slap");
    EXPECT_FALSE(Anim->GetBool("Punch"));
    EXPECT_LT(Anim->NormalizedTime(), 0.9f);

    Eng.Advance(1.0);
    EXPECT_EQ(Anim->CurrentStateName(), "Idle");
    Anim->SetBool("IsWin", true);
    Eng.Frame();
    EXPECT_EQ(Anim->CurrentStateName(), "Win");
    EXPECT_FALSE(Anim->IsInTransition()) << "a zero-length transition cuts";
    // IsWin is a bool and is not consumed, so the condition of the any-state transition still
    // holds while Win itself plays.
    Eng.Advance(0.5);
    EXPECT_EQ(Anim->CurrentStateName(), "Win") << "no transition to self";
}

TEST_F(AnimatorFixture, ATriggerIntoTheStateThatPlaysRestartsItOnce) {
    // A slap taken while reeling from the last one: the reaction starts over, once per slap.
    auto c = std::make_shared<AnimatorController>();
    c->Parameters = {{"Hit", AnimatorParameterType::Trigger}};
    c->States = {{"Reel", Clip("Reel", 2.f, false, {{0.f, "A"}})}};
    // The empty From also covers Reel itself, but only CanTransitionToSelf lets the transition
    // re-enter the state that is playing.
    c->Transitions = {{.From = "", .To = "Reel", .Conditions = {{"Hit", ConditionMode::If}}, .Duration = 0.05f,
                       .CanTransitionToSelf = true}};
    Anim->Controller = c;
    Eng.Advance(0.5);
    Anim->SetTrigger("Hit");
    Eng.Advance(0.5);
    EXPECT_EQ(Calls, "A A ") << "entered at the start and again on the one slap";
    EXPECT_FALSE(Anim->GetBool("Hit"));
    // Half a second after the restart a clip of 2 stands near 0.25. Had the trigger restarted it
    // on every frame, the time would have stayed close to 0.
    EXPECT_GT(Anim->NormalizedTime(), 0.2f);
}

TEST_F(AnimatorFixture, ConditionModesCompareWithTheThreshold) {
    // The threshold is 1 in each case. Greater and Less are also tried with exactly 1 and must
    // fail there, which pins them as strict comparisons.
    struct Case {
        ConditionMode Mode;
        float Value;
        bool Holds;
    } cases[] = {{ConditionMode::Greater, 1.5f, true}, {ConditionMode::Greater, 1.f, false},
                 {ConditionMode::Less, 0.5f, true},    {ConditionMode::Less, 1.f, false},
                 {ConditionMode::Equals, 1.f, true},   {ConditionMode::Equals, 2.f, false},
                 {ConditionMode::NotEqual, 2.f, true}, {ConditionMode::NotEqual, 1.f, false},
                 {ConditionMode::If, 1.f, true},       {ConditionMode::IfNot, 0.f, true},
                 {ConditionMode::IfNot, 1.f, false}};
    for (const auto& c : cases) {
        auto ctl = std::make_shared<AnimatorController>();
        ctl->Parameters = {{"P", AnimatorParameterType::Float}};
        ctl->States = {{"A", Clip("A", 1.f, true)}, {"B", Clip("B", 1.f, true)}};
        ctl->Transitions = {{.From = "A", .To = "B", .Conditions = {{"P", c.Mode, 1.f}}, .Duration = 0.f}};
        ctl->DefaultState = "A";
        // The same animator serves all cases, and some leave it in B. A new controller must
        // therefore begin again at its default state, or the next case that expects no transition
        // would fail. The value is set afterwards because P belongs to the new controller.
        Anim->Controller = ctl;
        Anim->SetFloat("P", c.Value);
        Eng.Frame();
        EXPECT_EQ(Anim->CurrentStateName() == "B", c.Holds)
            << "mode " << static_cast<int>(c.Mode) << " value " << c.Value;
    }
}

TEST_F(AnimatorFixture, EventsFireOnceInClipOrderAcrossOneLongFrame) {
    // Listed out of order; the clip's timeline decides.
    auto slap = Clip("Slap", 1.f, false, {{0.6f, "C"}, {0.2f, "A"}, {0.4f, "B"}, {1.f, "D"}});
    Anim->Controller = DuelController(slap);
    Eng.Frame();
    Anim->SetTrigger("Punch");
    // The slap takes 1 of these 3 seconds, so the frame has to cross its end and carry on into
    // Idle. The D event lies exactly on that end, where the exit transition also becomes due, and
    // must not be lost.
    Eng.Frame(3.f); // the whole slap and the way back in one frame
    EXPECT_EQ(Calls, "A B C D ");
    EXPECT_EQ(Anim->CurrentStateName(), "Idle");
    Eng.Advance(2.0);
    EXPECT_EQ(Calls, "A B C D ") << "nothing fires twice";

    // The same slap in small frames gives the same calls.
    Calls.clear();
    Anim->SetTrigger("Punch");
    Eng.Advance(2.0);
    EXPECT_EQ(Calls, "A B C D ");
}

TEST_F(AnimatorFixture, LoopingClipFiresItsEventsEveryLoopAndEventsAtTheStart) {
    auto idle = Clip("Idle", 0.5f, true, {{0.f, "A"}, {0.25f, "B"}});
    Anim->Controller = DuelController(Clip("Slap", 0.5f, false), idle);
    Eng.Frame(1.2f); // 0, 0.25 | 0.5, 0.75 | 1.0
    EXPECT_EQ(Calls, "A B A B A ");
    Calls.clear();
    // These 36 steps add 0.6. In clip time the events fall at 0.25, 0 and 0.25, hence B, A, B: an
    // event at 0 fires on each wrap, not just on entry. Start and finish both lie 0.05 away from
    // the nearest event, so rounding in the small steps cannot change the result.
    for (int i = 0; i < 36; ++i)
        Eng.Frame(1.f / 60.f); // up to 1.8: 1.25, 1.5, 1.75
    EXPECT_EQ(Calls, "B A B ");
}

TEST_F(AnimatorFixture, EventsReachTheParentWhenTheAnimatorsObjectHasNoReceiver) {
    // The model starts without a probe, so its event has to climb to the probe on Fighter.
    GameObject* model = GameObject::Create("Model", Fighter);
    auto& anim = model->AddComponent<Animator>();
    anim.Controller = DuelController(Clip("Slap", 0.5f, false, {{0.1f, "A"}}));
    Anim->SetEnabled(false);
    anim.SetTrigger("Punch");
    Eng.Advance(0.5);
    EXPECT_EQ(Calls, "A ");

    // The tags show who took the call. Both objects now have a method A, and the single "model:A "
    // proves that the search stops at the nearer one instead of calling both.
    Probe->Tag = "own:";
    auto& second = model->AddComponent<EventProbe>();
    second.Tag = "model:";
    Calls.clear();
    anim.SetTrigger("Punch");
    Eng.Advance(1.5);
    EXPECT_EQ(Calls, "model:A ") << "the nearest object with the method takes it";
}

TEST_F(AnimatorFixture, AnEventWithoutReceiverIsLoggedAndTheClipGoesOn) {
    // The event that fails comes before A, so A in the calls shows that a missing receiver does
    // not end the pass.
    Anim->Controller = DuelController(Clip("Slap", 0.5f, false, {{0.1f, "Nobody"}, {0.2f, "A"}}));
    LogCapture log;
    Anim->SetTrigger("Punch");
    Eng.Advance(0.5);
    EXPECT_TRUE(log.Contains("\"Nobody\""));
    EXPECT_EQ(Calls, "A ");
}

TEST_F(AnimatorFixture, AHandlerThatDisablesOrDestroysTheAnimatorStopsThePass) {
    Anim->Controller = DuelController(Clip("Slap", 1.f, false, {{0.2f, "A"}, {0.4f, "Freeze"}, {0.6f, "B"}}));
    Anim->SetTrigger("Punch");
    // The frame is long enough for the whole slap, but Freeze at 0.4 switches the animator off, so
    // the rest of the frame is dropped and B at 0.6 is not reached.
    Eng.Frame(2.f);
    EXPECT_EQ(Calls, "A Freeze ");
    Eng.Advance(1.0);
    EXPECT_EQ(Calls, "A Freeze ") << "frozen";
    Anim->SetEnabled(true);
    // Play resumes from 0.4: B is still ahead and fires, while A and Freeze lie behind and are not
    // repeated.
    Eng.Frame(2.f);
    EXPECT_EQ(Calls, "A Freeze B ") << "picks up where it stopped";

    Calls.clear();
    // The new controller brings its own parameters and starts over, so Punch is set after the
    // assignment.
    Anim->Controller = DuelController(Clip("Slap", 1.f, false, {{0.2f, "Vanish"}, {0.6f, "B"}}));
    Anim->SetTrigger("Punch");
    // Vanish destroys the animator while it is handing out events, so the pass must end without
    // touching it again. Fighter, Anim and Probe are invalid from here on.
    Eng.Frame(2.f);
    EXPECT_EQ(Calls, "Vanish ");
    EXPECT_EQ(GameObject::FindByPath("Fighter"), nullptr);
    // Nothing is left to compare; the engine just has to keep running without the destroyed
    // object.
    Eng.Advance(0.5);
}

TEST_F(AnimatorFixture, DisabledAnimatorFreezesTimeAndPose) {
    GameObject* arm = GameObject::Create("Arm", Fighter);
    // The arm turns 180 degrees in 2 seconds, 90 a second, so half a second gives 45. The
    // tolerance of one degree leaves room for where the frame steps land.
    auto swing =
        Clip("Idle", 2.f, true, {}, {{"Arm", CurveProperty::Rotation, {{0.f, 0.f}, {2.f, 180.f}}, false}});
    Anim->Controller = DuelController(Clip("Slap", 0.5f, false), swing);
    Eng.Advance(0.5);
    const float rotation = arm->Local.LocalRotation;
    const float time = Anim->NormalizedTime();
    EXPECT_NEAR(rotation, 45.f, 1.f);
    Anim->SetEnabled(false);
    Eng.Advance(1.0);
    EXPECT_FLOAT_EQ(arm->Local.LocalRotation, rotation);
    EXPECT_FLOAT_EQ(Anim->NormalizedTime(), time);
    Anim->SetEnabled(true);
    // Half a second more gives 90, which counts only the time spent enabled. The second passed
    // while frozen must not be caught up.
    Eng.Advance(0.5);
    EXPECT_NEAR(arm->Local.LocalRotation, 90.f, 1.f);
}

TEST_F(AnimatorFixture, CrossFadeBlendsThePoseAndUnanimatedPropertiesReturnToRest) {
    GameObject* arm = GameObject::Create("Arm", Fighter);
    GameObject* hand = GameObject::Create("Hand", Fighter);
    // Set before the first animated frame, so that 3 is the rest value the hand falls back to
    // wherever no clip drives it.
    hand->Local.LocalPosition = {3.f, 0.f};
    auto idle = Clip("Idle", 1.f, true, {}, {{"Arm", CurveProperty::Rotation, {{0.f, 0.f}, {1.f, 0.f}}}});
    auto slap = Clip("Slap", 1.f, false, {},
                     {{"Arm", CurveProperty::Rotation, {{0.f, 100.f}, {1.f, 100.f}}},
                      {"Hand", CurveProperty::PositionX, {{0.f, 5.f}, {1.f, 5.f}}}});
    auto ctl = DuelController(slap, idle);
    ctl->Transitions[1].Duration = 0.2f;
    Anim->Controller = ctl;
    Eng.Frame(0.01f);
    Anim->SetTrigger("Punch");
    // Half of the 0.2 fade. The arm goes from 0 to 100 and stands at 50. Idle has no curve for the
    // hand, so its side of the blend is the rest value: halfway from 3 to 5 is 4.
    Eng.Frame(0.1f);
    EXPECT_NEAR(arm->Local.LocalRotation, 50.f, 0.5f) << "half-way through the fade";
    EXPECT_NEAR(hand->Local.LocalPosition.X, 4.f, 0.05f) << "from its rest value";
    Eng.Frame(0.2f);
    EXPECT_FALSE(Anim->IsInTransition());
    EXPECT_NEAR(arm->Local.LocalRotation, 100.f, 1e-3f);
    // Long enough to finish the slap and fade back. Idle does not write the hand, so without a
    // return to rest it would stay at 5.
    Eng.Frame(2.f);
    EXPECT_EQ(Anim->CurrentStateName(), "Idle");
    EXPECT_NEAR(hand->Local.LocalPosition.X, 3.f, 1e-3f);
}

TEST(AnimationCurve, SamplesLinearAndSmoothWithoutOvershoot) {
    // Times before the first key and after the last hold the value of that key instead of
    // extending the slope.
    AnimationCurve linear{"", CurveProperty::Rotation, {{0.f, 0.f}, {1.f, 10.f}, {2.f, 10.f}}, false};
    EXPECT_FLOAT_EQ(linear.Sample(-1.f), 0.f);
    EXPECT_FLOAT_EQ(linear.Sample(0.5f), 5.f);
    EXPECT_FLOAT_EQ(linear.Sample(1.5f), 10.f);
    EXPECT_FLOAT_EQ(linear.Sample(9.f), 10.f);
    // The keys at 1 and 2 are both 10. A smooth curve that carried its rising slope through the
    // first of them would bulge above 10, which the sweep below would catch.
    AnimationCurve smooth{
        "", CurveProperty::Rotation, {{0.f, 0.f}, {1.f, 10.f}, {2.f, 10.f}, {3.f, 0.f}}, true};
    EXPECT_FLOAT_EQ(smooth.Sample(1.f), 10.f);
    EXPECT_NEAR(smooth.Sample(0.5f), 5.f, 1.f);
    for (float t = 0.f; t <= 3.f; t += 0.05f) {
        EXPECT_LE(smooth.Sample(t), 10.f + 1e-4f) << t;
        EXPECT_GE(smooth.Sample(t), -1e-4f) << t;
    }
    // A curve without keys gives 0 instead of reading a first key that is not there.
    EXPECT_FLOAT_EQ(AnimationCurve{}.Sample(1.f), 0.f);
}

TEST(AnimationCurve, SamplingFromTheLastSegmentGivesTheSameBitsAsSearching) {
    // The curves cover the awkward shapes: segments of very uneven length, three keys at the same
    // time 0.5, a jump within 0.01, and a single key that has no segment at all.
    const std::vector<AnimationCurve> curves = {
        {"", CurveProperty::Rotation, {{0.f, 0.f}, {0.3f, 4.f}, {0.31f, -2.f}, {1.f, 7.5f}, {2.5f, 7.f}}, true},
        {"", CurveProperty::PositionY, {{0.f, 1.f}, {0.5f, 1.f}, {0.5f, 3.f}, {0.5f, -1.f}, {1.f, 0.f}}, true},
        {"", CurveProperty::Active, {{0.f, 0.f}, {0.61f, 0.f}, {0.62f, 1.f}, {0.71f, 0.f}}, false},
        {"", CurveProperty::ScaleX, {{0.2f, 2.f}}, true},
    };
    // Forward in small steps, backward, jumping about, and on and around every key.
    std::vector<float> times;
    for (float t = -0.1f; t < 2.7f; t += 0.0173f) times.push_back(t);
    for (float t = 2.7f; t > -0.1f; t -= 0.09f) times.push_back(t);
    for (float t : {1.9f, 0.05f, 2.4f, 0.5f, 0.4999f, 0.5001f, 0.305f, 0.3f, 0.31f, 0.f, 2.5f, 1.f}) times.push_back(t);
    for (const auto& curve : curves) {
        // Slopes writes one value per key, so the caller must provide a buffer of that size.
        std::vector<float> slopes(curve.Keys.size());
        ASSERT_TRUE(curve.Slopes(slopes.data()));
        // One cursor serves all times of a curve, so every lookup starts where the last one ended,
        // even after a jump backward.
        std::uint32_t cursor = 0;
        for (float t : times) {
            const float searched = curve.Sample(t), walked = curve.Sample(t, slopes.data(), cursor);
            // Compared as bytes because float equality would accept 0 and -0 as the same and would
            // reject two equal NaNs.
            EXPECT_EQ(std::memcmp(&searched, &walked, sizeof(float)), 0) << t << ": " << searched << " " << walked;
        }
    }
    // Keys out of time order have no slopes to walk with; a time that is no number holds the first key.
    const AnimationCurve shuffled{"", CurveProperty::Rotation, {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 2.f}}, true};
    std::vector<float> slopes(3);
    EXPECT_FALSE(shuffled.Slopes(slopes.data()));
    // Comparisons with NaN are false, so an ordinary search by time could end on any key; the
    // result is pinned to the first one, here 0.
    EXPECT_FLOAT_EQ(curves[0].Sample(std::nanf("")), 0.f);
}

// ---- IK ----

class IKProbe : public Component, public AnimatorIKReceiver {
    SD_COMPONENT(IKProbe)
public:
    // Proves that the callback ran, so a pose left unchanged at weight zero is not just a pass
    // that never happened.
    int Passes = 0;
    float Weight = 0.f, RotationWeight = 0.f, LookWeight = 0.f;
    Vec2 Goal{}, Look{};
    float GoalRotation = 0.f;
    // Hands over all weights and goals again on each pass, so a test changes a field, runs a frame
    // and sees the effect. It needs the Animator on its own object.
    void OnAnimatorIK(int) override {
        ++Passes;
        auto* a = Owner().GetComponent<Animator>();
        a->SetIKPositionWeight(AvatarIKGoal::RightHand, Weight);
        a->SetIKRotationWeight(AvatarIKGoal::RightHand, RotationWeight);
        a->SetIKPosition(AvatarIKGoal::RightHand, Goal);
        a->SetIKRotation(AvatarIKGoal::RightHand, GoalRotation);
        a->SetLookAtWeight(LookWeight);
        a->SetLookAtPosition(Look);
    }
};

// A character whose right arm (upper 1, forearm 1) hangs from the shoulder at the origin,
// bent a little at the elbow by its idle clip, and whose head sits at (0, 3).
struct IKFixture : AnimatorFixture {
    IKProbe* IK = nullptr;
    GameObject *Upper, *Lower, *Hand, *Head;
    IKFixture() {
        // Each part is the child of the one before, which makes the slash-separated bone paths
        // below valid from Fighter. The two offsets of 1 give the arm a reach of 2.
        Upper = GameObject::Create("ArmUpperR", Fighter);
        Lower = GameObject::Create("ArmLowerR", Upper);
        Lower->Local.LocalPosition = {1.f, 0.f};
        Hand = GameObject::Create("HandR", Lower);
        Hand->Local.LocalPosition = {1.f, 0.f};
        Head = GameObject::Create("Head", Fighter);
        Head->Local.LocalPosition = {0.f, 3.f};
        auto idle = Clip("Idle", 1.f, true, {},
                         {{"ArmUpperR", CurveProperty::Rotation, {{0.f, -100.f}, {1.f, -100.f}}},
                          {"ArmUpperR/ArmLowerR", CurveProperty::Rotation, {{0.f, 20.f}, {1.f, 20.f}}}});
        Anim->Controller = DuelController(Clip("Slap", 0.5f, false), idle);
        Anim->RightArm = {"ArmUpperR", "ArmUpperR/ArmLowerR", "ArmUpperR/ArmLowerR/HandR"};
        Anim->Head = "Head";
        IK = &Fighter->AddComponent<IKProbe>();
    }
    Vec2 HandAt() const { return Anim->BonePosition("ArmUpperR/ArmLowerR/HandR"); }
    // The pose worked out by hand: the upper arm points to -100 degrees, the forearm to -100 + 20
    // = -80. The X parts cancel, leaving the hand near (0, -1.97). It holds only while Fighter is
    // unmoved and unscaled.
    Vec2 AnimatedHand() const { return Vec2{1.f, 0.f}.Rotated(-100.f) + Vec2{1.f, 0.f}.Rotated(-80.f); }
};

TEST_F(IKFixture, WeightZeroLeavesTheAnimatedPose) {
    IK->Goal = {1.f, 1.f};
    Eng.Advance(0.1);
    EXPECT_GT(IK->Passes, 0);
    EXPECT_NEAR(HandAt().X, AnimatedHand().X, 1e-4f);
    EXPECT_NEAR(HandAt().Y, AnimatedHand().Y, 1e-4f);
}

TEST_F(IKFixture, WeightOnePutsTheHandOnAReachableGoalAndBlendsBackWhenReleased) {
    IK->Weight = 1.f;
    // The goal is 1.5 from the shoulder, within the reach of 2, so the hand can land on it exactly
    // with the elbow bent.
    IK->Goal = {1.2f, 0.9f};
    Eng.Frame();
    EXPECT_NEAR(HandAt().X, 1.2f, 1e-3f);
    EXPECT_NEAR(HandAt().Y, 0.9f, 1e-3f);
    EXPECT_NEAR(Vec2::Distance(Anim->BonePosition("ArmUpperR/ArmLowerR"), {}), 1.f, 1e-4f)
        << "bones keep their length";

    IK->Weight = 0.5f;
    Eng.Frame();
    // The weight blends the hand's position along a straight line, not the joint angles: about
    // (0.6, -0.53) here.
    Vec2 half = Vec2::Lerp(AnimatedHand(), {1.2f, 0.9f}, 0.5f);
    EXPECT_NEAR(HandAt().X, half.X, 1e-3f);
    EXPECT_NEAR(HandAt().Y, half.Y, 1e-3f);

    IK->Weight = 0.f;
    Eng.Frame();
    EXPECT_NEAR(HandAt().X, AnimatedHand().X, 1e-4f) << "the IK of the last frame does not linger";
    EXPECT_NEAR(HandAt().Y, AnimatedHand().Y, 1e-4f);
}

TEST_F(IKFixture, AnUnreachableGoalStretchesTheArmTowardIt) {
    IK->Weight = 1.f;
    // The arm points straight at the goal and stops at full length: the direction (0.6, 0.8) times
    // 2 is (1.2, 1.6).
    IK->Goal = {3.f, 4.f}; // 5 away, the arm reaches 2
    Eng.Frame();
    EXPECT_NEAR(HandAt().X, 1.2f, 1e-3f);
    EXPECT_NEAR(HandAt().Y, 1.6f, 1e-3f);
}

TEST_F(IKFixture, RotationGoalTurnsTheHandByItsWeight) {
    // The position weight stays 0, so the arm keeps its clip pose and only the hand turns, from
    // -80 in world space. Half weight then gives -25.
    IK->RotationWeight = 1.f;
    IK->GoalRotation = 30.f;
    Eng.Frame();
    EXPECT_NEAR(WorldTransformOf(*Hand).Rotation, 30.f, 1e-3f);
    IK->RotationWeight = 0.5f;
    Eng.Frame();
    EXPECT_NEAR(WorldTransformOf(*Hand).Rotation, (-80.f + 30.f) / 2.f, 1e-3f);
}

TEST_F(IKFixture, LookAtTurnsTheHeadTowardThePointWithinItsLimit) {
    IK->LookWeight = 1.f;
    IK->Look = {1.f, 4.f}; // 45 degrees up from the head
    Eng.Frame();
    EXPECT_NEAR(WorldTransformOf(*Head).Rotation, 45.f, 1e-3f);
    IK->LookWeight = 0.5f;
    Eng.Frame();
    EXPECT_NEAR(WorldTransformOf(*Head).Rotation, 22.5f, 1e-3f);
    IK->LookWeight = 1.f;
    // Seen from (0, 3) this point lies at about 174 degrees, so the turn is cut to the limit. The
    // test takes the absolute value and leaves the side open.
    IK->Look = {-1.f, 3.1f}; // behind the head
    Eng.Frame();
    EXPECT_NEAR(std::fabs(WorldTransformOf(*Head).Rotation), Anim->LookAtLimit, 1e-3f);
    // Idle has no curve for the head, so it has to come back to 0 through its rest value, not
    // through the clip.
    IK->LookWeight = 0.f;
    Eng.Frame();
    EXPECT_NEAR(Head->Local.LocalRotation, 0.f, 1e-4f);
}

TEST_F(IKFixture, AMirroredCharacterReachesTheGoalToo) {
    // The negative scale flips the arm, and the shoulder now stands at x = 5. The goal is about
    // 1.12 away and so within reach; in the character's own space it lies at (1, 0.5), and a
    // solver that ignored the flip would bend the arm to the wrong side.
    Fighter->Local.LocalScale = {-1.f, 1.f};
    Fighter->Local.LocalPosition = {5.f, 0.f};
    IK->Weight = 1.f;
    IK->Goal = {4.f, 0.5f};
    Eng.Frame();
    EXPECT_NEAR(HandAt().X, 4.f, 1e-3f);
    EXPECT_NEAR(HandAt().Y, 0.5f, 1e-3f);
}

} // namespace
