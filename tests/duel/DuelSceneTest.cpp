// The duel stepped in the real gameplay scene: the slap's timing and events, the answer,
// the falls, the rag doll and the guards against a second slap.
#include "DuelFixture.h"

#include "engine/app/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/RigidBody.h"
#include "game/duel/IKControl.h"

#include <set>

namespace dueltest {
namespace {

// Takes either fighter's component and dereferences the animator found among its children without
// a check, so a fighter without one crashes the test instead of failing an expectation.
engine::Animator& ModelAnimator(engine::Component& fighter) {
    return *fighter.Owner().GetComponentInChildren<engine::Animator>();
}

// The damage is fixed at the tap, but the rival's health drops only at contact. Between the two,
// the hand IK switches on and off again, and the ready point is hidden last.
TEST_F(DuelScene, TheSlapLandsThroughItsEventsInOrder) {
    LoadDuel();
    ASSERT_TRUE(WaitForTurn());
    auto& player = Player();
    auto& ik = *ModelAnimator(player).Owner().GetComponent<IKControl>();
    const float health = Ai().Health;
    const double tapped = engine::Time::Now();
    SlapZone("Perfect");
    EXPECT_FALSE(player.SlapBtn->ActiveInHierarchy());
    EXPECT_FALSE(player.AimIndecator->ActiveInHierarchy());
    EXPECT_EQ(Aim().hitPoint, "Perfect");
    // 36 is 0.6 of the slap power 60; the same 36 must come off the rival's health further down.
    EXPECT_FLOAT_EQ(player.PunchDamage, 36.f);

    // Sample each frame: ready (IK on), released (IK off), contact (damage), done (guides hidden).
    double ready = -1, released = -1, contact = -1, done = -1, animStart = -1;
    auto* readyPoint = ik.ReadyPoint.Get();
    // Each time starts at -1, meaning not seen yet, and is set once. The release counts only after
    // ready, and done only after the release, because IK that is still off, or a ready point that
    // is still hidden, before the wind-up would otherwise match at once. Contact has no such
    // guard, so its place in the order is really tested.
    ASSERT_TRUE(StepUntil(
        [&] {
            const double t = engine::Time::Now();
            if (animStart < 0 && ModelAnimator(player).CurrentStateName() == "Slap") animStart = t;
            if (ready < 0 && ik.ikActive) ready = t;
            if (ready >= 0 && released < 0 && !ik.ikActive) released = t;
            if (contact < 0 && Ai().Health < health) contact = t;
            if (released >= 0 && done < 0 && !readyPoint->ActiveSelf()) done = t;
            return done >= 0 && contact >= 0;
        },
        5.0));
    // The state is looked at once per frame, so the start may be seen up to 1/60 s off; the 1e-6
    // absorbs rounding. If the slap state was never seen, animStart is still -1 and this fails.
    EXPECT_NEAR(animStart - tapped, 1.58, 1.0 / 60 + 1e-6) << "the slap animation starts 1.58 s after the tap";
    // The comparisons are strict: two events seen in the same frame get equal times and fail.
    EXPECT_LT(ready, released);
    EXPECT_LT(released, contact);
    EXPECT_LT(contact, done);
    EXPECT_FLOAT_EQ(Ai().Health, health - 36.f);
}

// Each seed plays a fresh duel up to the rival's answer. The seed is set before loading, so draws
// made while the scene opens repeat too, and 500 health keeps the rival standing to answer.
TEST_F(DuelScene, TheAnswerComesThreeOrFourSecondsAfterContact) {
    std::set<int> delays;
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        engine::Random::Seed(seed);
        LoadDuel([](SaveData& s) { s.AiHealth = 500.f; });
        ASSERT_TRUE(WaitForTurn());
        const float health = Ai().Health;
        SlapZone("Bad");
        ASSERT_TRUE(StepUntil([&] { return Ai().Health < health; }, 5.0));
        const double contact = engine::Time::Now();
        ASSERT_TRUE(StepUntil([&] { return ModelAnimator(Ai()).CurrentStateName() == "Slap"; }, 6.0));
        const double delay = engine::Time::Now() - contact;
        // Contact and the start of the answer are both noticed at frame ends, hence the 0.05 s
        // allowance; a measured 3.02 rounds to 3 for the set.
        EXPECT_TRUE(std::abs(delay - 3.0) < 0.05 || std::abs(delay - 4.0) < 0.05) << delay;
        delays.insert(static_cast<int>(std::lround(delay)));
    }
    // Both delays must turn up among the six seeds. A change in how many random draws the duel
    // makes may shift which seed gives which delay.
    EXPECT_EQ(delays, (std::set<int>{3, 4}));
}

// Starting health equals the damage, 36 - 36 = 0, so this covers the boundary where the fall must
// happen at zero and not only below it.
TEST_F(DuelScene, HealthExactlyZeroFallsAndTheFaceZonesStayEnabled) {
    LoadDuel([](SaveData& s) { s.AiHealth = 36.f; }); // one perfect slap of power 60
    ASSERT_TRUE(WaitForTurn());
    auto& ai = Ai();
    const auto headBefore = ai.Owner().FindChild("Bruno/Hips/Torso/Head")->WorldPosition();
    SlapZone("Perfect");
    ASSERT_TRUE(StepUntil([&] { return ai.HasFallen(); }, 5.0));
    EXPECT_FLOAT_EQ(ai.Health, 0.f);
    // The answer is a delayed call scheduled under this exact string, so the spelling has to match
    // the one the controller uses.
    EXPECT_FALSE(ai.IsInvoking("Pucnh")) << "a fallen opponent does not answer";
    EXPECT_FALSE(ModelAnimator(ai).Enabled());
    // The static value still holds the health the duel started with, while the fighter's own
    // Health has gone to 0.
    EXPECT_TRUE(LMC_GamePlay::aiHealth == 36.f);
    EXPECT_TRUE(World().FindObjectOfType<LMC_GamePlay>()->GameEnded);
    EXPECT_TRUE(ModelAnimator(Player()).GetBool("IsWin"));
    const float winAnim = ModelAnimator(Player()).GetFloat("WinAnim");
    // The parameter is a float but must hold a whole number from 0 to 5; 2.5 would fail the floor
    // comparison.
    EXPECT_TRUE(winAnim >= 0 && winAnim <= 5 && winAnim == std::floor(winAnim)) << winAnim;

    // Three seconds let the body drop before the head is measured, and would also expose a
    // collider that gets switched off some time after the fall.
    Eng().Advance(3.0);
    int zones = 0, bones = 0;
    for (auto* c : ai.Owner().GetComponentsInChildren<engine::Collider>()) {
        EXPECT_TRUE(c->Enabled()) << c->Owner().Name;
        (c->Owner().Tag == "Power" ? zones : bones)++;
        // Only colliders whose object also has a body are checked; those bodies must be
        // non-kinematic for physics to move them.
        if (auto* body = c->Owner().GetComponent<engine::RigidBody>()) {
            EXPECT_FALSE(body->IsKinematic()) << c->Owner().Name;
        }
    }
    EXPECT_EQ(zones, 5); // Missed, two Bad bands, Medium, Perfect
    EXPECT_EQ(bones, 10); // torso, head, two arms of three, two legs
    const auto headAfter = ai.Owner().FindChild("Bruno/Hips/Torso/Head")->WorldPosition();
    EXPECT_LT(headAfter.Y, headBefore.Y - 1.5f) << "the rag doll falls";
    EXPECT_GT(headAfter.X, headBefore.X) << "knocked away from the slap";
}

// Damage is applied directly, without waiting for the rival's turns: 100 - 4 x 24 leaves 4, and
// the fifth 24 fells the player. The second argument, 0, is the hit strength that goes with the
// strongest answer.
TEST_F(DuelScene, TheFifthStrongestAnswerFellsThePlayer) {
    LoadDuel();
    auto& player = Player();
    for (int i = 0; i < 4; ++i) {
        player.ReviceDamage(24.f, 0.f);
        EXPECT_FALSE(player.HasFallen()) << "slap " << i + 1;
    }
    EXPECT_FLOAT_EQ(player.playerhealth, 4.f);
    EXPECT_FLOAT_EQ(player.HealtSlider->Value(), 4.f);
    player.ReviceDamage(24.f, 0.f);
    EXPECT_TRUE(player.HasFallen());
    EXPECT_FALSE(ModelAnimator(player).Enabled());
    EXPECT_TRUE(ModelAnimator(Ai()).GetBool("IsWin"));
    EXPECT_FALSE(player.AimIndecator->ActiveSelf());
    for (auto& c : player.rigColliders) EXPECT_TRUE(c->Enabled());
    // The checks above hold as soon as the damage call returns; the end of the game is read after
    // one more frame.
    Eng().Frame();
    EXPECT_TRUE(World().FindObjectOfType<LMC_GamePlay>()->GameEnded);
}

// While a Medium slap is pending, three more requests arrive: a direct call, the space key and a
// tap with the marker on Perfect. Had the last one got through, the pending damage would read 36
// instead of 24.
TEST_F(DuelScene, ASecondSlapRequestWhileOneIsPendingIsIgnored) {
    LoadDuel([](SaveData& s) { s.AiHealth = 500.f; });
    ASSERT_TRUE(WaitForTurn());
    const float health = Ai().Health;
    SlapZone("Medium");
    Player().Punch();                    // a script's send
    Eng().Services.InputState.PressKey("space"); // and the space key
    // The key press is only queued as input, so a frame has to run before the duel can react to
    // it.
    Eng().Frame();
    SlapZone("Perfect");
    EXPECT_FLOAT_EQ(Player().PunchDamage, 24.f) << "the pending slap keeps its zone";
    // One slap lands, one answer comes.
    Eng().Advance(9.0);
    // Nine seconds cover the slap, the 3 or 4 s wait after contact and the rival's own slap.
    // Exactly 24 lost means that no second slap landed.
    EXPECT_FLOAT_EQ(Ai().Health, health - 24.f);
    EXPECT_EQ(Player().SlapsDealt(), 1);
    EXPECT_EQ(Ai().SlapsDealt(), 1);
    // The turn is back: the next request counts.
    ASSERT_TRUE(WaitForTurn());
    SlapZone("Bad");
    Eng().Advance(3.0);
    EXPECT_EQ(Player().SlapsDealt(), 2);
}

// A freshly loaded duel has no zone left over from an earlier ray, so a tap far off the face
// leaves the damage at 0, and the rival's health is unchanged after the slap has had time to land.
TEST_F(DuelScene, ASlapBeforeTheRayHitAnythingCountsAsNoZone) {
    LoadDuel();
    ASSERT_TRUE(WaitForTurn());
    EXPECT_EQ(Aim().hitPoint, "");
    const float health = Ai().Health;
    SlapAt({-40.f, -40.f}); // nowhere near the face
    EXPECT_EQ(Aim().hitPoint, "");
    EXPECT_FLOAT_EQ(Player().PunchDamage, 0.f);
    Eng().Advance(3.0);
    EXPECT_FLOAT_EQ(Ai().Health, health);
}

TEST_F(DuelScene, TheAimMarkerDriftsAndARayThatMissesKeepsTheLastZone) {
    LoadDuel();
    ASSERT_TRUE(WaitForTurn());
    auto& aim = Aim();
    // With LerpSmoothness 2 at 50 frames per second a frame covers 4 % of the way left.
    Eng().Services.TimeData.Step = 1.f / 50.f;
    aim.LerpSmoothness = 2.f;
    // Going from one corner of the allowed area to the opposite one makes both axes move, so the 4
    // % step, 2 x 1/50, can be checked on each.
    aim.Owner().SetWorldPosition({aim.miniX, aim.miniY});
    aim.destinationPos = {aim.maxX, aim.maxY};
    aim.isReached = false;
    const auto from = aim.Owner().WorldPosition();
    const auto to = aim.destinationPos;
    Eng().Frame();
    const auto moved = aim.Owner().WorldPosition();
    EXPECT_NEAR(moved.X, from.X + 0.04f * (to.X - from.X), 1e-4f);
    EXPECT_NEAR(moved.Y, from.Y + 0.04f * (to.Y - from.Y), 1e-4f);

    // It never stops on its own: destinations keep changing and it keeps moving.
    std::set<std::pair<float, float>> destinations;
    // 1000 frames at 1/50 s are 20 s of drifting. The set drops repeated targets, so its size
    // counts distinct destinations, and at least five are required.
    for (int i = 0; i < 50 * 20; ++i) {
        Eng().Frame();
        EXPECT_FALSE(aim.isReached);
        const auto p = aim.Owner().WorldPosition();
        EXPECT_TRUE(p.X >= aim.miniX - 1e-4f && p.X <= aim.maxX + 1e-4f && p.Y >= aim.miniY - 1e-4f &&
                    p.Y <= aim.maxY + 1e-4f);
        destinations.insert({aim.destinationPos.X, aim.destinationPos.Y});
    }
    EXPECT_GT(destinations.size(), 4u);

    aim.Owner().SetWorldPosition(ZoneCentre("Medium"));
    // The press stops the marker and records the zone under it. The later ray is cast by hand from
    // a spot that hits nothing, and must leave that zone in place.
    aim.PressedButton();
    EXPECT_TRUE(aim.isReached);
    EXPECT_EQ(aim.hitPoint, "Medium");
    aim.Owner().SetWorldPosition({50.f, 50.f});
    aim.Raycast();
    EXPECT_EQ(aim.hitPoint, "Medium");
}

TEST_F(DuelScene, HandIKWeightsAreZeroUnlessTheSlapWindsUp) {
    LoadDuel([](SaveData& s) { s.AiHealth = 500.f; });
    auto& anim = ModelAnimator(Player());
    auto& ik = *anim.Owner().GetComponent<IKControl>();
    using engine::AvatarIKGoal;
    // Adds the hand position, hand rotation and look-at weights, so 3 stands for all three at full
    // and 0 for all three off.
    auto weights = [&] {
        return anim.GetIKPositionWeight(AvatarIKGoal::RightHand) + anim.GetIKRotationWeight(AvatarIKGoal::RightHand) +
               anim.GetLookAtWeight();
    };
    ASSERT_TRUE(WaitForTurn());
    EXPECT_FALSE(ik.ikActive);
    EXPECT_FLOAT_EQ(weights(), 0.f);
    SlapZone("Medium");
    bool sawOn = false;
    // The weights are checked on every frame stepped. sawOn keeps the wait from ending before the
    // wind-up, when IK is off as well; it ends on the first frame with IK off again.
    ASSERT_TRUE(StepUntil(
        [&] {
            if (ik.ikActive) {
                sawOn = true;
                EXPECT_FLOAT_EQ(weights(), 3.f);
            } else {
                EXPECT_FLOAT_EQ(weights(), 0.f);
            }
            return sawOn && !ik.ikActive;
        },
        4.0));
    Eng().Advance(1.0);
    EXPECT_FLOAT_EQ(weights(), 0.f);
}

// The camera's flags follow the turn: isPlayerTurn clears right at the tap, PlayerHitDone is set
// by the time the answer lands, and half a second later both have flipped back.
TEST_F(DuelScene, TheCameraWatchesTheSlapAndReturnsForTheNextTurn) {
    LoadDuel([](SaveData& s) { s.AiHealth = 500.f; });
    ASSERT_TRUE(WaitForTurn());
    auto& cam = *Player().camAnim.Get();
    EXPECT_TRUE(cam.GetBool("isPlayerTurn"));
    SlapZone("Medium");
    EXPECT_FALSE(cam.GetBool("isPlayerTurn"));
    const float health = Player().playerhealth;
    // The drop in the player's health marks the moment of the rival's contact; ten seconds leave
    // room for both slaps and the wait between them.
    ASSERT_TRUE(StepUntil([&] { return Player().playerhealth < health; }, 10.0));
    EXPECT_TRUE(cam.GetBool("PlayerHitDone"));
    Eng().Advance(0.5);
    EXPECT_TRUE(cam.GetBool("isPlayerTurn"));
    EXPECT_FALSE(cam.GetBool("PlayerHitDone"));
}

// The save is changed before the scene opens, so the fighters start with the upgraded values.
// Raising the power to 94 in mid-duel must leave the running duel at 86.
TEST_F(DuelScene, UpgradesApplyFromTheNextDuel) {
    LoadDuel([](SaveData& s) {
        s.PlayerHealth = 146;
        s.SlapPower = 86;
    });
    EXPECT_FLOAT_EQ(Player().playerhealth, 146.f);
    EXPECT_FLOAT_EQ(Player().punchDamage, 86.f);
    EXPECT_FLOAT_EQ(Player().HealtSlider->MaxValue, 146.f) << "the bar spans the upgraded health";
    SaveData::Instance->SlapPower = 94;
    Eng().Advance(1.0);
    EXPECT_FLOAT_EQ(Player().punchDamage, 86.f);
}

} // namespace
} // namespace dueltest
