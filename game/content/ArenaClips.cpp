/*
 * Turns the measures of a character model, or two camera centres, into an animator controller:
 * clips made of keyed curves, plus the states and transitions that play them. Poses are written
 * for a fighter facing right; ClipBuilder collects them per track, and its Build adds the hips'
 * rest position, fills unset tracks and mirrors for the other side. The controller builders then
 * name each clip as a state and link the states by those names, so a renamed state must be renamed
 * in its transitions too. The two Make functions at the middle go through a locked cache, so equal
 * measures give back the same shared, constant controller.
 */
#include "game/content/ArenaClips.h"

#include "game/content/ArenaCharacter.h"
#include "game/content/ArenaTuning.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace slapduel {
namespace T = ArenaTuning;
using engine::AnimationClip;
using engine::AnimatorController;
using engine::ConditionMode;
using engine::CurveProperty;
using engine::Vec2;

namespace {

constexpr float Pi = 3.14159265358979f;

// The animated properties of a fighter; every clip writes all of them so no pose leaks
// from one clip into the next.
enum Track { HipsX, HipsY, TorsoR, HeadR, UpperR, LowerR, HandRot, UpperL, LowerL, FaceIdle, FaceHit, TrackCount };

// Rest is the value a track takes in a clip that sets no keys for it: degrees for rotations, 1 or
// 0 for the face switches. Build does not read it for the hips, whose rest comes from the rig.
struct TrackInfo {
    const char* Path;
    CurveProperty Property;
    float Rest;
    bool Smooth;
};

// Entries must stand in the order of the Track enum, since Build indexes this table and Values
// with the same number. The arm angles 6, 8, -4 and 6 are repeated as literals in Idle, Slap and
// Hit, where they are the first keys, and in Slap's resting wrist; change them together or the
// fighter jumps between clips.
constexpr TrackInfo Tracks[TrackCount] = {
    {Bones::Hips, CurveProperty::PositionX, 0.f, true},  {Bones::Hips, CurveProperty::PositionY, 0.f, true},
    {Bones::Torso, CurveProperty::Rotation, 0.f, true},  {Bones::Head, CurveProperty::Rotation, 0.f, true},
    {Bones::ArmUpperR, CurveProperty::Rotation, 6.f, true}, {Bones::ArmLowerR, CurveProperty::Rotation, 8.f, true},
    {Bones::HandR, CurveProperty::Rotation, 0.f, true},  {Bones::ArmUpperL, CurveProperty::Rotation, -4.f, true},
    {Bones::ArmLowerL, CurveProperty::Rotation, 6.f, true}, {Bones::HeadIdle, CurveProperty::Active, 1.f, false},
    {Bones::HeadHit, CurveProperty::Active, 0.f, false},
};

using Keys = std::vector<std::pair<float, float>>;

// Collects one clip and is spent after Build, which moves the clip out. Set takes poses facing
// right and leaves the mirroring to Build, while Curve takes finished values.
class ClipBuilder {
public:
    ClipBuilder(const ClipRig& rig, std::string name, float length, bool loop) : Rig(rig) {
        Clip.Name = std::move(name);
        Clip.Length = length;
        Clip.Loop = loop;
    }
    // Replaces any keys given earlier for the track. Keys are passed on in the order given, as
    // nothing sorts them later.
    ClipBuilder& Set(Track track, Keys keys) {
        Values[track] = std::move(keys);
        return *this;
    }
    // Writes straight into the clip for targets outside the track table. Build does not touch
    // these values, so the caller applies Facing itself, as Slap does for the ready point.
    ClipBuilder& Curve(std::string path, CurveProperty property, Keys keys, bool smooth = true) {
        engine::AnimationCurve curve;
        curve.Target = std::move(path);
        curve.Property = property;
        curve.Smooth = smooth;
        for (auto [t, v] : keys) curve.Keys.push_back({t, v});
        Clip.Curves.push_back(std::move(curve));
        return *this;
    }
    // Events may be added in any order, because Build sorts them by time.
    ClipBuilder& Event(float time, std::string method) {
        Clip.Events.push_back({time, std::move(method)});
        return *this;
    }
    // Writes one curve per track, set or not. With Facing -1 an upper arm key of 110 becomes -110,
    // and a hips offset of 0.05 on a rest X of 0 becomes -0.05; heights and face switches keep
    // their sign.
    std::shared_ptr<const AnimationClip> Build() {
        const float f = Rig.Facing;
        for (int i = 0; i < TrackCount; ++i) {
            const auto& info = Tracks[i];
            // An unset track still needs a key at both ends of the clip. The zeros count as
            // offsets for the hips, which gives their rest position; for the other tracks the
            // switch below puts Rest in their place.
            Keys keys = Values[i].empty() ? Keys{{0.f, 0.f}, {Clip.Length, 0.f}} : Values[i];
            engine::AnimationCurve curve;
            curve.Target = info.Path;
            curve.Property = info.Property;
            curve.Smooth = info.Smooth;
            for (auto [t, v] : keys) {
                float value = v;
                switch (static_cast<Track>(i)) {
                case HipsX: value = f * (Rig.HipsPos.X + v); break;             // offsets from the rest pose
                case HipsY: value = Rig.HipsPos.Y + v; break;
                case FaceIdle:
                // The face switches are not multiplied by Facing, which would turn a 1 into -1 on
                // the mirrored side.
                case FaceHit: value = Values[i].empty() ? info.Rest : v; break;
                default: value = f * (Values[i].empty() ? info.Rest : v); break; // rotations mirror
                }
                curve.Keys.push_back({t, value});
            }
            Clip.Curves.push_back(std::move(curve));
        }
        // Slap adds its contact event (0.58 s) after the done event (0.80 s), so the list can
        // arrive out of order. Events at an equal time would have no guaranteed order among
        // themselves.
        std::sort(Clip.Events.begin(), Clip.Events.end(), [](auto& a, auto& b) { return a.Time < b.Time; });
        return std::make_shared<const AnimationClip>(std::move(Clip));
    }

private:
    // Held by reference, so the rig must outlive the builder. The clip functions below keep to
    // this by finishing the builder before they return.
    const ClipRig& Rig;
    AnimationClip Clip;
    Keys Values[TrackCount];
};

Vec2 Rotate(Vec2 v, float degrees) { return v.Rotated(degrees); }

// Forward kinematics of the right arm (facing right): where the wrist is for a pose.
Vec2 Wrist(const ClipRig& rig, float hipsOffset, float torso, float upper, float lower) {
    // The hips' height offset is left out, so the result fits poses that do not move HipsY, as in
    // Slap.
    const Vec2 neck = rig.HipsPos + Vec2{hipsOffset, 0.f} + rig.TorsoPos;
    const Vec2 shoulder = neck + Rotate(rig.ShoulderR, torso);
    // An unrotated arm hangs straight down, and angles add up along the chain: torso 4, upper 110
    // and lower 30 turn the forearm by 144 degrees.
    const Vec2 elbow = shoulder + Rotate({0.f, -rig.UpperLength}, torso + upper);
    return elbow + Rotate({0.f, -rig.LowerLength}, torso + upper + lower);
}

// A breathing loop of small swings around the rest pose. First and last keys are equal on each
// track, so the loop has no jump.
std::shared_ptr<const AnimationClip> Idle(const ClipRig& rig) {
    const float L = T::IdleLength, h = L / 2;
    return ClipBuilder(rig, "Idle", L, true)
        .Set(HipsY, {{0, 0}, {h, 0.025f}, {L, 0}})
        .Set(TorsoR, {{0, 0}, {h, 1.2f}, {L, 0}})
        .Set(HeadR, {{0, 0}, {h, -1.5f}, {L, 0}})
        .Set(UpperR, {{0, 6}, {h, 9}, {L, 6}})
        .Set(LowerR, {{0, 8}, {h, 12}, {L, 8}})
        .Set(UpperL, {{0, -4}, {h, -7}, {L, -4}})
        .Set(LowerL, {{0, 6}, {h, 9}, {L, 6}})
        .Build();
}

// Winds up, swings and returns to rest. The contact pose is worked out from the rig, so the hand
// meets the face whatever the model's proportions, within the clamps below; the rest of the motion
// is fixed angles or fractions of that pose.
std::shared_ptr<const AnimationClip> Slap(const ClipRig& rig) {
    const float f = rig.Facing;
    // The keys below mix these times with the literals 0.25, 0.51 and 0.68. When tuning, keep
    // ready < 0.25 < release < 0.51 < contact < 0.68 < done < L, or the keys fall out of order.
    const float L = T::SlapLength, ready = T::SlapReadyAt, release = T::SlapReleaseAt, contact = T::SlapContactAt,
                done = T::SlapDoneAt;
    // The swing meets the face: aim the arm at the target and lunge for what it cannot reach.
    const Vec2 target{f * rig.SlapTarget.X, rig.SlapTarget.Y};
    // Shared by the shoulder position here and the torso key at contact, because the arm is aimed
    // from where the leaning torso puts the shoulder.
    const float contactTorso = -7.f;
    const Vec2 shoulder = rig.HipsPos + rig.TorsoPos + Rotate(rig.ShoulderR, contactTorso);
    const float reach = rig.UpperLength + rig.LowerLength + rig.HandLength;
    // The distance a straight arm cannot cover is made up by moving the hips. A target 2.0 from
    // the shoulder with a reach of 1.7 gives a lunge of 0.3; at a distance of 1.2 the -0.5 is
    // clamped to -0.3 and the fighter leans away instead.
    const float lunge = std::clamp((target - shoulder).Length() - reach, -0.3f, 0.6f);
    const Vec2 toTarget = target - (shoulder + Vec2{lunge, 0.f});
    // Measured from hanging down: 0 is down, 90 straight ahead, 180 straight up. A target as far
    // above the shoulder as it is in front gives 135.
    const float armAngle = std::atan2(toTarget.X, -toTarget.Y) * 180.f / Pi;
    // The upper arm turns with the torso, so the torso's angle is taken off again. For a target
    // straight ahead this is 90 + 7 + 3 = 100, within the limits of 60 and 170.
    const float contactUpper = std::clamp(armAngle - contactTorso + 3.f, 60.f, 170.f);

    ClipBuilder clip(rig, "Slap", L, false);
    // At the release 195 carries the arm past straight up, behind the head, and the hips sit 0.06
    // back. From there the arm drops to the contact angle while the hips run forward by the lunge,
    // which then fades to 0.8, 0.4 and 0 of itself.
    clip.Set(UpperR, {{0, 6}, {ready, 6}, {0.25f, 110}, {release, 195}, {0.51f, 170}, {contact, contactUpper},
                      {0.68f, contactUpper - 35}, {done, contactUpper - 60}, {L, 6}})
        .Set(LowerR, {{0, 8}, {ready, 8}, {0.25f, 30}, {release, 4}, {0.51f, 10}, {contact, 8}, {0.68f, 25},
                      {done, 30}, {L, 8}})
        .Set(TorsoR, {{0, 0}, {ready, 0}, {0.25f, 4}, {release, 7}, {0.51f, 2}, {contact, contactTorso},
                      {0.68f, -8}, {done, -5}, {L, 0}})
        .Set(HeadR, {{0, 0}, {0.25f, 2}, {release, 4}, {contact, -4}, {done, -2}, {L, 0}})
        .Set(HipsX, {{0, 0}, {ready, 0}, {0.25f, -0.03f}, {release, -0.06f}, {contact, lunge}, {0.68f, lunge * 0.8f},
                     {done, lunge * 0.4f}, {L, 0}})
        .Set(UpperL, {{0, -4}, {release, -22}, {contact, 18}, {done, 8}, {L, -4}})
        .Set(LowerL, {{0, 6}, {release, 20}, {contact, 10}, {L, 6}});
    // The opponent gets the same swing, but neither the ready point curves nor the Ready,
    // ApplySlap and Slap events.
    if (rig.IsPlayer) {
        // The wind-up is pulled by IK towards the ready point, which travels from the
        // resting hand to where the swing's own pose takes over at the release.
        const Vec2 rest = Wrist(rig, 0.f, 0.f, 6.f, 8.f);
        // The same hips, torso, upper and lower values as the keys at 0.25 above, and in the next
        // line those at the release. If those keys change, change these too, or the IK target
        // leaves the path of the swing and the hand jumps at the release.
        const Vec2 mid = Wrist(rig, -0.03f, 4.f, 110.f, 30.f);
        const Vec2 top = Wrist(rig, -0.06f, 7.f, 195.f, 4.f);
        // Curve does not mirror, so X and the rotation are multiplied by Facing here. The point
        // rests on the hand until the wind-up begins and stays at the top once the release has
        // come.
        clip.Curve(Bones::ReadyPoint, CurveProperty::PositionX,
                   {{0, f * rest.X}, {ready, f * rest.X}, {0.25f, f * mid.X}, {release, f * top.X}, {L, f * top.X}})
            .Curve(Bones::ReadyPoint, CurveProperty::PositionY,
                   {{0, rest.Y}, {ready, rest.Y}, {0.25f, mid.Y}, {release, top.Y}, {L, top.Y}})
            .Curve(Bones::ReadyPoint, CurveProperty::Rotation, {{0, 0}, {release, f * 200.f}, {L, f * 200.f}})
            .Event(ready, "Ready")
            .Event(release, "ApplySlap")
            .Event(done, "Slap");
    }
    // Outside the player branch, since a slap from either side has to land.
    clip.Event(contact, "ApplyPunchDamage");
    return clip.Build();
}

// One recoil at three sizes: the timing stays, and k scales how far the body is thrown. The head
// peaks at 16 * 0.55 = 8.8 degrees for strength 0, 16 for 1 and 25.6 for anything else.
std::shared_ptr<const AnimationClip> Hit(const ClipRig& rig, int strength) {
    const float k = strength == 0 ? 0.55f : strength == 1 ? 1.f : 1.6f;
    const float L = T::HitLength;
    ClipBuilder clip(rig, "Hit" + std::to_string(strength), L, false);
    // Peaks come at 0.07 to 0.08 s, right after the blow. The hit face shows from the first key
    // and swaps back between 0.5 and 0.52 s, so the clip ends with the idle face and the rest pose
    // that Idle begins with.
    clip.Set(HeadR, {{0, 0}, {0.07f, 16 * k}, {0.3f, 5 * k}, {L, 0}})
        .Set(TorsoR, {{0, 0}, {0.07f, 6 * k}, {0.3f, 2 * k}, {L, 0}})
        .Set(HipsX, {{0, 0}, {0.07f, -0.1f * k}, {0.3f, -0.04f * k}, {L, 0}})
        .Set(UpperR, {{0, 6}, {0.08f, 6 + 18 * k}, {0.3f, 10}, {L, 6}})
        .Set(LowerR, {{0, 8}, {0.08f, 8 + 20 * k}, {0.3f, 12}, {L, 8}})
        .Set(UpperL, {{0, -4}, {0.08f, -4 - 22 * k}, {0.3f, -8}, {L, -4}})
        .Set(LowerL, {{0, 6}, {0.08f, 6 + 25 * k}, {0.3f, 10}, {L, 6}})
        .Set(FaceIdle, {{0, 0}, {0.5f, 0}, {0.52f, 1}, {L, 1}})
        .Set(FaceHit, {{0, 1}, {0.5f, 1}, {0.52f, 0}, {L, 0}});
    // Comes at 0.62 s of 0.75 s, so the clip is still playing when the event is due.
    if (rig.IsPlayer) clip.Event(T::HitTurnBackAt, "EnablePlayer");
    return clip.Build();
}

// Looping celebrations; tracks that a variant leaves out stay at rest. First and last keys match
// in each variant so the loop closes smoothly.
std::shared_ptr<const AnimationClip> Win(const ClipRig& rig, int variant) {
    const float P = variant == 1 ? 0.8f : 1.0f, h = P / 2;
    ClipBuilder clip(rig, "Win" + std::to_string(variant), P, true);
    switch (variant) {
    case 0: // both arms up, pumping
        clip.Set(UpperR, {{0, 150}, {h, 172}, {P, 150}}).Set(LowerR, {{0, 10}, {h, 30}, {P, 10}})
            .Set(UpperL, {{0, 160}, {h, 140}, {P, 160}}).Set(LowerL, {{0, 25}, {h, 8}, {P, 25}})
            .Set(HipsY, {{0, 0}, {h, 0.06f}, {P, 0}});
        break;
    case 1: // jumping for joy
        // With P at 0.8 the jump peaks at 0.2 s and lands at 0.4 s, and the fighter stands until
        // the loop restarts.
        clip.Set(HipsY, {{0, 0}, {P * 0.25f, 0.4f}, {h, 0}, {P, 0}}).Set(UpperR, {{0, 150}, {P * 0.25f, 170}, {P, 150}})
            .Set(UpperL, {{0, 145}, {P * 0.25f, 165}, {P, 145}}).Set(LowerR, {{0, 10}, {P, 10}});
        break;
    case 2: // fist pump
        clip.Set(UpperR, {{0, 130}, {h, 165}, {P, 130}}).Set(LowerR, {{0, 70}, {h, 35}, {P, 70}})
            .Set(TorsoR, {{0, 0}, {h, -3}, {P, 0}});
        break;
    case 3: // a little dance
        // The arms swing in opposite phase, one at 60 while the other is at -20.
        clip.Set(TorsoR, {{0, -8}, {h, 8}, {P, -8}}).Set(UpperR, {{0, 60}, {h, -20}, {P, 60}})
            .Set(UpperL, {{0, -20}, {h, 60}, {P, -20}}).Set(HipsX, {{0, -0.05f}, {h, 0.05f}, {P, -0.05f}});
        break;
    case 4: // waving to the crowd
        clip.Set(UpperR, {{0, 160}, {P, 160}}).Set(LowerR, {{0, -25}, {h, 25}, {P, -25}})
            .Set(HeadR, {{0, 0}, {h, 4}, {P, 0}});
        break;
    // Takes variant 5 and any number without a case of its own.
    default: // flexing
        clip.Set(UpperR, {{0, 95}, {P, 95}}).Set(LowerR, {{0, 100}, {h, 122}, {P, 100}})
            .Set(UpperL, {{0, 85}, {P, 85}}).Set(LowerL, {{0, 100}, {h, 122}, {P, 100}})
            .Set(HipsY, {{0, 0}, {h, 0.03f}, {P, 0}});
        break;
    }
    return clip.Build();
}

// Callers give a threshold with Greater and Less, and leave it at 0 for If and IfNot.
engine::TransitionCondition When(std::string parameter, ConditionMode mode, float threshold = 0.f) {
    return {std::move(parameter), mode, threshold};
}

// Measures are the same when every number is the same bit for bit (a -0 is not a 0).
bool Same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool Same(Vec2 a, Vec2 b) { return Same(a.X, b.X) && Same(a.Y, b.Y); }
// Compares all the fields of ClipRig. A field added there must be added here, or two rigs that
// differ in it alone would share one controller with the wrong clips.
bool Same(const ClipRig& a, const ClipRig& b) {
    return Same(a.Facing, b.Facing) && Same(a.HipsPos, b.HipsPos) && Same(a.TorsoPos, b.TorsoPos) &&
           Same(a.ShoulderR, b.ShoulderR) && Same(a.UpperLength, b.UpperLength) && Same(a.LowerLength, b.LowerLength) &&
           Same(a.HandLength, b.HandLength) && Same(a.SlapTarget, b.SlapTarget) && a.IsPlayer == b.IsPlayer;
}
bool Same(const CameraShots& a, const CameraShots& b) {
    return Same(a.AimCenter, b.AimCenter) && Same(a.WatchCenter, b.WatchCenter);
}

// Built controllers by the measures they were built from. The fighters of every duel have
// the same measures, so a process builds each controller once and its animators share it
// (a controller and its clips never change once built; each animator keeps its own state).
template <typename Key>
class ControllerCache {
public:
    // Searches in sequence and builds on a miss. The lock is held during the build, so two threads
    // asking for the same key build it once; build must therefore not call Get on the same cache,
    // as the mutex is not recursive.
    template <typename Build>
    std::shared_ptr<const AnimatorController> Get(const Key& key, Build build) {
        std::lock_guard lock(Mutex);
        for (const auto& [k, controller] : Built)
            if (Same(k, key)) return controller;
        // The 65th different key empties the list and becomes its single entry. Animators that
        // hold an older controller keep it alive through their shared pointer.
        if (Built.size() >= Limit) Built.clear(); // measures that keep changing: keep the newest only
        auto controller = build(key);
        Built.emplace_back(key, controller);
        return controller;
    }

private:
    static constexpr std::size_t Limit = 64;
    std::mutex Mutex;
    std::vector<std::pair<Key, std::shared_ptr<const AnimatorController>>> Built;
};

// Declared ahead because the Make functions, which stand outside the unnamed namespace, pass them
// to the cache before their definitions.
std::shared_ptr<const AnimatorController> BuildFighterController(const ClipRig& rig);
std::shared_ptr<const AnimatorController> BuildCameraController(const CameraShots& shots);

} // namespace

// Facing and IsPlayer are part of the key, so the two sides get controllers of their own. The
// builder may depend on nothing but the rig, or a cached result would be stale.
std::shared_ptr<const AnimatorController> MakeFighterController(const ClipRig& rig) {
    static ControllerCache<ClipRig> cache;
    return cache.Get(rig, BuildFighterController);
}

std::shared_ptr<const AnimatorController> MakeCameraController(const CameraShots& shots) {
    static ControllerCache<CameraShots> cache;
    return cache.Get(shots, BuildCameraController);
}

namespace {

// Builds eleven states: Idle, Slap, three hits and six wins. Slap and the wins start from Idle,
// hits start from anywhere, and slaps and hits find their own way back to Idle.
std::shared_ptr<const AnimatorController> BuildFighterController(const ClipRig& rig) {
    using engine::AnimatorParameterType;
    auto c = std::make_shared<AnimatorController>();
    c->Parameters = {{"PunchPower", AnimatorParameterType::Float}, {"Punch", AnimatorParameterType::Trigger},
                     {"HitPower", AnimatorParameterType::Float},   {"isHitted", AnimatorParameterType::Trigger},
                     {"IsWin", AnimatorParameterType::Bool},       {"WinAnim", AnimatorParameterType::Float}};
    c->States.push_back({"Idle", Idle(rig)});
    c->States.push_back({"Slap", Slap(rig)});
    for (int s = 0; s < 3; ++s) c->States.push_back({"Hit" + std::to_string(s), Hit(rig, s)});
    // The counts 3 and 6 return in the transition loops below; a new variant needs its state, its
    // transition and its case in Win.
    for (int w = 0; w < 6; ++w) c->States.push_back({"Win" + std::to_string(w), Win(rig, w)});
    c->DefaultState = "Idle";

    // A slap taken interrupts whatever plays; the reaction grows with the hit strength.
    auto hit = [&](int s, std::vector<engine::TransitionCondition> conditions) {
        conditions.insert(conditions.begin(), When("isHitted", ConditionMode::If));
        c->Transitions.push_back({.From = "", .To = "Hit" + std::to_string(s), .Conditions = std::move(conditions),
                                  .Duration = 0.05f, .CanTransitionToSelf = true});
    };
    // The limits lie half way between whole numbers, so a float needs no exact match: 0 picks
    // Hit0, 1 picks Hit1 and 2 picks Hit2.
    hit(2, {When("HitPower", ConditionMode::Greater, 1.5f)});
    hit(1, {When("HitPower", ConditionMode::Greater, 0.5f), When("HitPower", ConditionMode::Less, 1.5f)});
    hit(0, {When("HitPower", ConditionMode::Less, 0.5f)});
    // WinAnim 3 falls between 2.5 and 3.5 and picks Win3. No transition leads from a win back to
    // Idle, so a celebration loops on unless a hit interrupts it.
    for (int w = 0; w < 6; ++w)
        c->Transitions.push_back({.From = "Idle", .To = "Win" + std::to_string(w),
                                  .Conditions = {When("IsWin", ConditionMode::If),
                                                 When("WinAnim", ConditionMode::Greater, w - 0.5f),
                                                 When("WinAnim", ConditionMode::Less, w + 0.5f)},
                                  .Duration = 0.25f});
    c->Transitions.push_back({.From = "Idle", .To = "Slap", .Conditions = {When("Punch", ConditionMode::If)},
                              .Duration = 0.08f});
    // Without conditions, the exit time alone ends the state, after one full play. The clip's last
    // keys are the rest pose, so the short blend into Idle has little to cover.
    c->Transitions.push_back({.From = "Slap", .To = "Idle", .Conditions = {}, .HasExitTime = true, .ExitTime = 1.f, .Duration = 0.15f});
    for (int s = 0; s < 3; ++s)
        c->Transitions.push_back(
            {.From = "Hit" + std::to_string(s), .To = "Idle", .Conditions = {}, .HasExitTime = true, .ExitTime = 1.f, .Duration = 0.15f});
    return c;
}

std::shared_ptr<const AnimatorController> BuildCameraController(const CameraShots& shots) {
    using engine::AnimatorParameterType;
    auto shot = [](std::string name, Vec2 center, float halfHeight, float halfWidth, float length, bool loop,
                   std::vector<std::pair<float, Vec2>> shake = {}) {
        AnimationClip clip;
        clip.Name = std::move(name);
        clip.Length = length;
        clip.Loop = loop;
        engine::AnimationCurve x{"", CurveProperty::PositionX, {}, true}, y{"", CurveProperty::PositionY, {}, true};
        // Without a shake, two keys with no offset hold the centre for the whole clip.
        if (shake.empty()) shake = {{0.f, {}}, {length, {}}};
        for (auto [t, d] : shake) {
            x.Keys.push_back({t, center.X + d.X});
            y.Keys.push_back({t, center.Y + d.Y});
        }
        // The camera's scale carries the view's half height (x) and needed half width (y).
        engine::AnimationCurve sx{"", CurveProperty::ScaleX, {{0, halfHeight}, {length, halfHeight}}, true};
        engine::AnimationCurve sy{"", CurveProperty::ScaleY, {{0, halfWidth}, {length, halfWidth}}, true};
        clip.Curves = {x, y, sx, sy};
        return std::make_shared<const AnimationClip>(std::move(clip));
    };
    auto c = std::make_shared<AnimatorController>();
    // Starts as true to agree with the default state Aim; a false start would send the camera to
    // Watch at once.
    c->Parameters = {{"isPlayerTurn", AnimatorParameterType::Bool, 1.f}, {"PlayerHitDone", AnimatorParameterType::Bool}};
    c->States.push_back({"Aim", shot("Aim", shots.AimCenter, T::AimHalfHeight, T::AimHalfWidth, 1.f, true)});
    c->States.push_back({"Watch", shot("Watch", shots.WatchCenter, T::WatchHalfHeight, T::WatchHalfWidth, 1.f, true)});
    // Offsets are added to the Watch centre: at 0.05 s the view is 0.12 right and 0.07 down. The
    // last key is back at zero, so the fade to Settled does not move the picture.
    c->States.push_back({"Impact", shot("Impact", shots.WatchCenter, T::WatchHalfHeight, T::WatchHalfWidth, 0.35f, false,
                                        {{0.f, {}}, {0.05f, {0.12f, -0.07f}}, {0.1f, {-0.1f, 0.05f}},
                                         {0.17f, {0.06f, 0.03f}}, {0.25f, {-0.03f, 0.f}}, {0.35f, {}}})});
    // Framed like Watch but without a way to Impact. PlayerHitDone is a Bool, not a trigger, so
    // returning to Watch while it is still true would play the jolt again.
    c->States.push_back({"Settled", shot("Settled", shots.WatchCenter, T::WatchHalfHeight, T::WatchHalfWidth, 1.f, true)});
    c->DefaultState = "Aim";
    c->Transitions = {
        {.From = "Aim", .To = "Watch", .Conditions = {When("isPlayerTurn", ConditionMode::IfNot)}, .Duration = T::CameraToWatch},
        {.From = "Watch", .To = "Impact", .Conditions = {When("PlayerHitDone", ConditionMode::If)}, .Duration = 0.02f},
        {.From = "Watch", .To = "Aim", .Conditions = {When("isPlayerTurn", ConditionMode::If)}, .Duration = T::CameraToAim},
        {.From = "Impact", .To = "Settled", .Conditions = {}, .HasExitTime = true, .ExitTime = 1.f, .Duration = 0.05f},
        {.From = "Settled", .To = "Aim", .Conditions = {When("isPlayerTurn", ConditionMode::If)}, .Duration = T::CameraToAim},
    };
    return c;
}

} // namespace

} // namespace slapduel
