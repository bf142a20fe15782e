/*
 * Turns a character's JSON description into a jointed, animated fighter. SharedCharacterArt reads
 * and checks character.json through a cache; BuildCharacter takes the resulting art and has
 * MakeRig convert its pixel measurements to world units. From that rig it hangs the torso on the
 * hips, the head and arms on the torso, and gives the parts sprites and rag-doll bodies, each body
 * before the ones hinged to it. Image pixels count y downwards and the world counts it upwards, so
 * vertical differences are taken the other way round. Facing is 1 or -1 and mirrors x offsets and
 * images, so both sides share the same art.
 */
#include "game/content/ArenaCharacter.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RagDoll.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ResourceCache.h"
#include "engine/scene/Resources.h"
#include "game/content/ArenaClips.h"
#include "game/content/ArenaTuning.h"
#include "game/content/DrawLayers.h"
#include "game/content/GameLook.h"
#include "game/duel/FaceZone.h"
#include "game/duel/FighterLook.h"
#include "game/duel/IKControl.h"
#include "game/duel/PlayerControllers.h"
#include "game/duel/SlapReady.h"

#include <nlohmann/json.hpp>

namespace slapduel {
namespace T = ArenaTuning;
using engine::GameObject;
using engine::Vec2;

namespace {

// Accepts only an array of exactly two numbers: [12, 30] gives {12, 30}, while [12] or a string
// gives the fallback. Callers pass the value already held as the fallback, so a bad entry leaves a
// part's defaults in place.
Vec2 ReadPoint(const nlohmann::json& j, Vec2 fallback) {
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number())
        return {j[0].get<float>(), j[1].get<float>()};
    return fallback;
}

// Keys that are absent read as 0, so a shape without radii ends up with zero radii.
// ReadCharacterArt and CheekPosition test for a radius above 0 to tell whether a zone was given.
ArtEllipse ReadEllipse(const nlohmann::json& j) {
    ArtEllipse e;
    if (!j.is_object()) return e;
    e.Center = {j.value("cx", 0.f), j.value("cy", 0.f)};
    e.Radii = {j.value("rx", 0.f), j.value("ry", 0.f)};
    return e;
}

// The rest pose of a built model, facing right, in world units.
struct Rig {
    float Facing = 1.f;
    // World units per pixel; every pixel length taken from the art is multiplied by it exactly
    // once.
    float S = 1.f / T::PixelsPerUnit;
    Vec2 HipsPos;       // in the model
    Vec2 TorsoPos;      // neck, in the hips
    Vec2 ShoulderR;     // in the torso
    Vec2 ShoulderL;
    // Distances between joints along a hanging arm: shoulder to elbow, elbow to wrist, and the
    // part of the hand used for reach.
    float UpperLength = 1.f, LowerLength = 1.f, HandLength = 0.5f;
    // Stays in pixels because the face ellipses are in head image pixels too; the difference is
    // taken first and scaled afterwards.
    Vec2 HeadPivotPx;   // head sprite pivot, pixels
};

// Only the last extension is cut, so "hand.png" becomes "hand" and "arm.left.png" becomes
// "arm.left". A name without a dot passes unchanged.
std::string SpritePath(const CharacterArt& art, const std::string& file) {
    auto dot = file.rfind('.');
    return "Art/Characters/" + art.Name + "/" + (dot == std::string::npos ? file : file.substr(0, dot));
}

// Draw order rank of a part ("arm_left", "leg_left", "leg_right", "torso", "head", "arm_right").
int Rank(const CharacterArt& art, std::string_view part) {
    // The position in the character's own draw_order list is the rank, so an earlier entry gets a
    // lower sorting order.
    for (std::size_t i = 0; i < art.DrawOrder.size(); ++i)
        if (art.DrawOrder[i] == part) return static_cast<int>(i);
    // A part the list does not name takes the fourth place, which is where the torso stands in the
    // order shown above.
    return 3;
}

// The sprite's pivot is a fraction of its image: a joint at pixel (50, 25) of a 200 by 100 image
// gives (0.25, 0.25), and (0.75, 0.25) when mirrored. The part's size must be above zero, which
// ReadCharacterArt ensures for loaded art.
engine::SpriteRenderer& AddSprite(GameObject& bone, const CharacterArt& art, const ArtPart& part,
                                  const std::string& file, float facing, int order) {
    auto& sprite = bone.AddComponent<engine::SpriteRenderer>();
    sprite.Sprite = SpritePath(art, file);
    const float s = 1.f / T::PixelsPerUnit;
    sprite.Size = {part.Size.X * s, part.Size.Y * s};
    sprite.Pivot = {part.Pivot.X / part.Size.X, part.Pivot.Y / part.Size.Y};
    // Mirrored art turns about the same joint: the pivot mirrors with the image.
    if (facing < 0) {
        sprite.FlipX = true;
        sprite.Pivot.X = 1.f - sprite.Pivot.X;
    }
    sprite.SortingOrder = order;
    return sprite;
}

// The far side's limbs sit in shade.
void Shade(GameObject& bone) {
    // Walks down from the bone and includes inactive objects, so the limb's child bones must
    // already carry their sprites when this is called.
    for (auto* sprite : bone.GetComponentsInChildren<engine::SpriteRenderer>(true))
        sprite->Tint = Look::FarSide;
}

// The bone's rag-doll piece: a kinematic body, a collider over its sprite (disabled until
// the fall) and a hinge to its parent's body.
void AddRagDollPiece(GameObject& bone, const ArtPart& part, float facing, float shrink, std::int16_t group,
                     engine::RigidBody* parentBody, float limit, bool circle = false) {
    const float s = 1.f / T::PixelsPerUnit;
    engine::RigidBodyDef body{.IsKinematic = true, .GravityScale = 1.f, .LinearDamping = 0.2f, .AngularDamping = 2.f};
    bone.AddComponent<engine::RigidBody>(body);
    // The bone's origin is the joint, so the shape is shifted to the image's middle. A 100 by 200
    // part with its pivot at (50, 20) gets an offset of (0, -80) pixels before scaling: straight
    // below the joint. The shrink factor narrows the shape around that same middle.
    engine::ColliderDef shape;
    shape.Shape = circle ? engine::ColliderShape::Circle : engine::ColliderShape::Box;
    shape.Size = {part.Size.X * s * shrink, part.Size.Y * s * shrink};
    if (circle) shape.Size = {std::min(part.Size.X, part.Size.Y) * s * shrink, 0.f};
    // From the joint (pivot) to the middle of the image, y up.
    shape.Offset = {facing * (part.Size.X * 0.5f - part.Pivot.X) * s, (part.Pivot.Y - part.Size.Y * 0.5f) * s};
    shape.Friction = 0.8f;
    shape.Restitution = 0.05f;
    shape.Group = group;
    bone.AddComponent<engine::Collider>(shape);
    // The torso is passed without a parent body and gets no hinge, which makes it the root of the
    // rag doll. The other pieces turn about their own origin, by the same limit in both
    // directions.
    if (parentBody)
        bone.AddComponent<engine::HingeJoint>(engine::Handle<engine::RigidBody>(parentBody),
                                              engine::HingeJointDef{.Anchor = {}, .UseLimits = true,
                                                                    .LowerAngle = -limit, .UpperAngle = limit});
}

// Callers give offsets for a right-facing body; only x is mirrored here, so heights are the same
// for both sides.
GameObject* Bone(const char* name, GameObject& parent, Vec2 local, float facing) {
    auto* bone = GameObject::Create(name, &parent);
    bone->Local.LocalPosition = {facing * local.X, local.Y};
    return bone;
}

// A face zone: an ellipse collider tagged "Power" on the head, centred in head pixels.
GameObject* Zone(const char* name, GameObject& parent, const Rig& rig, const std::vector<ArtEllipse>& shapes,
                 float depth) {
    auto* zone = GameObject::Create(name, &parent);
    zone->Tag = "Power";
    // Only names that PlayerControllers knows get a FaceZone with their row, so the zone names
    // used in BuildCharacter must match that table.
    if (auto row = PlayerControllers::FindZone(name)) zone->AddComponent<FaceZone>().Row = *row;
    // One object can carry several ellipses, which is how the separate Bad bands count as a single
    // zone. An empty list still gives an object that can parent the zones nested in it.
    for (const auto& e : shapes) {
        engine::ColliderDef def;
        def.Shape = engine::ColliderShape::Ellipse;
        // The size is the full width and height, hence twice the radii. With the neck at head
        // pixel (100, 200) and a centre at (130, 80), the offset is (30, 120) pixels before
        // scaling, or (-30, 120) when facing left.
        def.Size = {2.f * e.Radii.X * rig.S, 2.f * e.Radii.Y * rig.S};
        // Zones sit on the head bone; its pivot is the neck.
        const Vec2 local{(e.Center.X - rig.HeadPivotPx.X) * rig.S, (rig.HeadPivotPx.Y - e.Center.Y) * rig.S};
        def.Offset = {rig.Facing * local.X, local.Y}; // nested zones all sit at the head's joint
        def.IsTrigger = true;
        def.Depth = depth;
        zone->AddComponent<engine::Collider>(def);
    }
    return zone;
}

const ArtPart& Part(const CharacterArt& art, const std::string& name) {
    // Static because the function returns a reference, which must outlive the call when the part
    // is not found.
    static const ArtPart empty;
    auto it = art.Parts.find(name);
    return it == art.Parts.end() ? empty : it->second;
}

// Measures the art once so that BuildCharacter and CheekPosition place the joints alike. Neck,
// hips and shoulders are pixels of the torso image, the elbow is a pixel of the upper arm image
// and the wrist one of the lower arm image; points from different images must not be subtracted
// from each other.
Rig MakeRig(const CharacterArt& art, float facing) {
    Rig rig;
    rig.Facing = facing;
    const float s = rig.S;
    auto sk = [&](const char* name, Vec2 fallback) {
        auto it = art.Skeleton.find(name);
        return it == art.Skeleton.end() ? fallback : it->second;
    };
    const auto& torso = Part(art, "torso");
    const auto& leg = Part(art, "leg");
    const auto& upper = Part(art, "arm_upper");
    const auto& lower = Part(art, "arm_lower");
    const auto& hand = Part(art, "hand");
    const Vec2 neck = sk("neck", torso.Pivot);
    // Without hip points the hips lie 220 pixels below the neck and 20 to each side: a neck at
    // (100, 50) gives (120, 270) and (80, 270), with the middle at (100, 270).
    const Vec2 hipR = sk("hip_right", {neck.X + 20, neck.Y + 220});
    const Vec2 hipL = sk("hip_left", {neck.X - 20, neck.Y + 220});
    const Vec2 hipMid = (hipR + hipL) * 0.5f;
    // Without a marked elbow or wrist, the joint is taken 20 pixels above the lower edge of the
    // limb's image.
    const Vec2 elbow = sk("elbow", {upper.Pivot.X, upper.Size.Y - 20});
    const Vec2 wrist = sk("wrist", {lower.Pivot.X, lower.Size.Y - 20});
    // The hips stand as high as the leg reaches below its pivot, which puts the soles at the
    // model's origin. A leg image 300 high with its pivot at y 20 lifts the hips by 280 pixels.
    rig.HipsPos = {0.f, (leg.Size.Y - leg.Pivot.Y) * s};
    rig.TorsoPos = {(neck.X - hipMid.X) * s, (hipMid.Y - neck.Y) * s};
    // A missing shoulder falls back to the neck, which makes its offset zero.
    const Vec2 shR = sk("shoulder_right", neck), shL = sk("shoulder_left", neck);
    rig.ShoulderR = {(shR.X - neck.X) * s, (neck.Y - shR.Y) * s};
    rig.ShoulderL = {(shL.X - neck.X) * s, (neck.Y - shL.Y) * s};
    // Only the vertical distance counts, as the arm bones hang straight down at rest. An upper arm
    // 160 high with its pivot at y 20 and no elbow point has its elbow at 140 and a length of 120
    // pixels.
    rig.UpperLength = (elbow.Y - upper.Pivot.Y) * s;
    rig.LowerLength = (wrist.Y - lower.Pivot.Y) * s;
    rig.HandLength = (hand.Size.Y - hand.Pivot.Y) * s * 0.7f;
    rig.HeadPivotPx = Part(art, "head").Pivot;
    return rig;
}

// Returns false with a message in error when the file cannot be read, is not a JSON object or
// lacks a required part. The art is reset only after the parse succeeds, and may be partly filled
// when a required part turns out to be missing.
bool ReadCharacterArt(const std::string& name, CharacterArt& art, std::string& error) {
    const auto asset = engine::Resources::LoadText("Art/Characters/" + name + "/character");
    if (!asset) {
        error = "character art " + name + ": " +
                (asset.Is(engine::ReadFailure::Missing) ? "missing character.json" : asset.Error());
        return false;
    }
    // Exceptions are turned off for the parse, so malformed text comes back as a discarded value
    // and is tested below.
    auto j = nlohmann::json::parse(*asset, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "character art " + name + ": character.json is not a JSON object";
        return false;
    }
    art = {};
    art.Name = name;
    if (auto parts = j.find("parts"); parts != j.end() && parts->is_object()) {
        for (auto& [key, value] : parts->items()) {
            if (!value.is_object()) continue;
            ArtPart part;
            part.File = value.value("file", "");
            if (auto faces = value.find("files"); faces != value.end() && faces->is_object())
                for (auto& [face, file] : faces->items())
                    if (file.is_string()) part.Faces[face] = file.get<std::string>();
            part.Size = ReadPoint(value.value("size", nlohmann::json()), part.Size);
            part.Pivot = ReadPoint(value.value("pivot", nlohmann::json()), part.Pivot);
            // Sizes are divisors in AddSprite, so a zero or negative size is replaced by 100 by
            // 100.
            if (part.Size.X <= 0 || part.Size.Y <= 0) part.Size = {100.f, 100.f};
            art.Parts[key] = part;
        }
    }
    // These six are the parts that MakeRig and BuildCharacter look up by name; one that is absent
    // makes the whole character fail to load.
    for (const char* needed : {"head", "torso", "arm_upper", "arm_lower", "hand", "leg"})
        if (!art.Parts.count(needed)) {
            error = "character art " + name + ": no part \"" + needed + "\"";
            return false;
        }
    if (auto sk = j.find("skeleton"); sk != j.end() && sk->is_object())
        for (auto& [key, value] : sk->items()) art.Skeleton[key] = ReadPoint(value, {});
    if (auto order = j.find("draw_order"); order != j.end() && order->is_array())
        for (auto& entry : *order)
            if (entry.is_string()) art.DrawOrder.push_back(entry.get<std::string>());
    if (auto zones = j.find("face_zones"); zones != j.end() && zones->is_object()) {
        art.Perfect = ReadEllipse(zones->value("perfect", nlohmann::json()));
        art.Medium = ReadEllipse(zones->value("medium", nlohmann::json()));
        art.Missed = ReadEllipse(zones->value("missed", nlohmann::json()));
        // Accepts a list of ellipses or one single ellipse; both end up in the same vector.
        const auto bad = zones->value("bad", nlohmann::json());
        if (bad.is_array())
            for (auto& e : bad) art.Bad.push_back(ReadEllipse(e));
        else if (bad.is_object())
            art.Bad.push_back(ReadEllipse(bad));
    }
    // The whole-face ellipse must exist because the head's ball, the head centre and the fallback
    // cheek are derived from it. For a head of 200 by 240 pixels the substitute is centred at
    // (100, 132) with radii 80 and 96.
    if (art.Missed.Radii.X <= 0 || art.Missed.Radii.Y <= 0) {
        const auto& head = art.Parts["head"];
        art.Missed = {{head.Size.X * 0.5f, head.Size.Y * 0.55f}, {head.Size.X * 0.4f, head.Size.Y * 0.4f}};
    }
    return true;
}

// Returns an empty list after logging when the index or the named list is missing; entries that
// are not strings are skipped, and the order of the rest is kept.
std::vector<std::string> ReadCharacterNames(const std::string& list) {
    std::vector<std::string> names;
    const auto asset = engine::Resources::LoadText("Art/Characters/index");
    if (!asset) {
        engine::Log::Error("Arena: Art/Characters/index.json is missing");
        return names;
    }
    auto j = nlohmann::json::parse(*asset, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains(list) || !j[list].is_array()) {
        engine::Log::Error("Arena: Art/Characters/index.json has no list \"" + list + "\"");
        return names;
    }
    for (auto& entry : j[list])
        if (entry.is_string()) names.push_back(entry.get<std::string>());
    return names;
}

engine::ResourceCache<CharacterArt>& ArtCache() {
    // Created on first use and shared by all callers of SharedCharacterArt.
    static engine::ResourceCache<CharacterArt> cache;
    return cache;
}

} // namespace

// The error text is written only when the loader runs and fails, so after a successful call it
// still holds whatever the caller had in it.
std::shared_ptr<const CharacterArt> SharedCharacterArt(const std::string& name, std::string& error) {
    return ArtCache().Get(engine::Resources::FullPath("Art/Characters/" + name + "/character", ".json"),
                          [&]() -> std::shared_ptr<const CharacterArt> {
                              auto art = std::make_shared<CharacterArt>();
                              if (!ReadCharacterArt(name, *art, error)) return nullptr;
                              return art;
                          });
}

// Gives the caller its own copy, which can be changed without touching the shared art. On failure
// the caller's art stays as it was.
bool LoadCharacterArt(const std::string& name, CharacterArt& art, std::string& error) {
    const auto shared = SharedCharacterArt(name, error);
    if (!shared) return false;
    art = *shared;
    return true;
}

std::vector<std::string> CharacterNames(const std::string& list) {
    // A list the index lacks is logged each time it is asked for, as when nothing was kept.
    static engine::ResourceCache<std::vector<std::string>> cache;
    auto names = cache.Get(engine::Resources::FullPath("Art/Characters/index", ".json"), list,
                           [&]() -> std::shared_ptr<const std::vector<std::string>> {
                               auto read = ReadCharacterNames(list);
                               // An empty result counts as a failure whether the list is absent or
                               // merely has no names, and the caller then gets an empty vector.
                               if (read.empty()) return nullptr;
                               return std::make_shared<const std::vector<std::string>>(std::move(read));
                           });
    return names ? *names : std::vector<std::string>{};
}

// Finds the cheek in the world from the art and the feet position alone, so the fighter need not
// be built first. It follows the same steps as the build: feet to hips, hips to neck, then the
// neck to the cheek within the head image.
Vec2 CheekPosition(const CharacterArt& art, Vec2 feet, float facing) {
    const Rig rig = MakeRig(art, facing);
    const Vec2 neck = feet + rig.HipsPos + Vec2{facing * rig.TorsoPos.X, rig.TorsoPos.Y};
    // Art without a Perfect zone uses the middle of the whole face instead.
    const Vec2 cheekPx = art.Perfect.Radii.X > 0 ? art.Perfect.Center : art.Missed.Center;
    return neck + Vec2{facing * (cheekPx.X - rig.HeadPivotPx.X) * rig.S, (rig.HeadPivotPx.Y - cheekPx.Y) * rig.S};
}

// The slap target is a world point. The fighter must already stand in its place, because the
// root's world position is read during the build and the returned head centre and face zone do not
// follow later moves.
CharacterBuild BuildCharacter(GameObject& fighter, const CharacterArt& art, FighterSide side, Vec2 slapTarget) {
    const float f = side == FighterSide::Player ? 1.f : -1.f;
    const Rig rig = MakeRig(art, f);
    const int base = side == FighterSide::Player ? DrawLayer::PlayerFighter : DrawLayer::OpponentFighter;
    // Ranks lie 10 apart and the pieces of an arm 2 apart, so an arm stays together between its
    // neighbours. With arm_right at rank 5, the upper arm, lower arm and hand get base plus 50, 52
    // and 54.
    auto order = [&](std::string_view part, int sub = 0) { return base + Rank(art, part) * 10 + sub * 2; };

    CharacterBuild build;
    auto* root = GameObject::Create(art.Name, &fighter);
    build.Root = root;

    // The bones of one body never push each other apart (the limbs overlap the torso).
    const std::int16_t group = engine::RagDoll::NewGroup();
    auto* hips = Bone("Hips", *root, rig.HipsPos, f);
    auto* torso = Bone("Torso", *hips, rig.TorsoPos, f);
    const auto& torsoArt = Part(art, "torso");
    AddSprite(*torso, art, torsoArt, torsoArt.File, f, order("torso"));
    AddRagDollPiece(*torso, torsoArt, f, 0.8f, group, nullptr, 0.f);
    auto* torsoBody = torso->GetComponent<engine::RigidBody>();

    // Head: three faces, one shown at a time.
    const auto& headArt = Part(art, "head");
    // The head bone sits exactly on the torso's origin, the neck, so the two turn about the same
    // point.
    auto* head = Bone("Head", *torso, {}, f);
    GameObject* faces[3] = {};
    const char* faceNames[3] = {"HeadIdle", "HeadHit", "HeadKO"};
    const char* faceKeys[3] = {"idle", "hit", "ko"};
    for (int i = 0; i < 3; ++i) {
        faces[i] = GameObject::Create(faceNames[i], head);
        // A face without its own file shows the part's general image.
        auto file = headArt.Faces.count(faceKeys[i]) ? headArt.Faces.at(faceKeys[i]) : headArt.File;
        AddSprite(*faces[i], art, headArt, file, f, order("head"));
        faces[i]->SetActive(i == 0);
    }
    {
        // The head's rag-doll piece is a ball over the face.
        const float s = rig.S;
        engine::RigidBodyDef body{.IsKinematic = true, .LinearDamping = 0.2f, .AngularDamping = 2.f};
        head->AddComponent<engine::RigidBody>(body);
        engine::ColliderDef ball;
        ball.Shape = engine::ColliderShape::Circle;
        // The diameter is nine tenths of the face's narrower width: radii of 80 and 96 pixels give
        // 2 * 80 * 0.9 = 144 pixels.
        ball.Size = {2.f * std::min(art.Missed.Radii.X, art.Missed.Radii.Y) * s * 0.9f, 0.f};
        ball.Offset = {f * (art.Missed.Center.X - rig.HeadPivotPx.X) * s, (rig.HeadPivotPx.Y - art.Missed.Center.Y) * s};
        ball.Friction = 0.8f;
        ball.Group = group;
        head->AddComponent<engine::Collider>(ball);
        head->AddComponent<engine::HingeJoint>(engine::Handle<engine::RigidBody>(torsoBody),
                                               engine::HingeJointDef{.Anchor = {}, .UseLimits = true,
                                                                     .LowerAngle = -35.f, .UpperAngle = 35.f});
    }
    // Only the opponent's head carries zones. Each zone is the parent of the next one inward, and
    // the depth falls from 0.3 to 0 on the way in.
    if (side == FighterSide::Opponent) {
        // Nested zones, inner first for the aim ray: Perfect on the cheek inside Medium
        // inside the Bad bands inside Missed (the whole face).
        auto* missed = Zone("Missed", *head, rig, {art.Missed}, 0.3f);
        auto* bad = Zone("Bad", *missed, rig, art.Bad, 0.2f);
        auto* medium = Zone("Medium", *bad, rig, {art.Medium}, 0.1f);
        Zone("Perfect", *medium, rig, {art.Perfect}, 0.f);
    }

    // Arms: upper, lower, hand. The right arm is the near one and slaps.
    const auto& upperArt = Part(art, "arm_upper");
    const auto& lowerArt = Part(art, "arm_lower");
    const auto& handArt = Part(art, "hand");
    // Builds from the shoulder outwards, since each hinge needs the body of the piece above it.
    // Every next bone lies one segment length straight below its parent, and the hand gets half
    // the swing of the two arm pieces.
    auto arm = [&](const char* suffix, Vec2 shoulder, std::string_view part) {
        auto* upper = Bone((std::string("ArmUpper") + suffix).c_str(), *torso, shoulder, f);
        AddSprite(*upper, art, upperArt, upperArt.File, f, order(part, 0));
        AddRagDollPiece(*upper, upperArt, f, 0.75f, group, torsoBody, T::JointLimit * 2.f);
        auto* lower = Bone((std::string("ArmLower") + suffix).c_str(), *upper, {0.f, -rig.UpperLength}, f);
        AddSprite(*lower, art, lowerArt, lowerArt.File, f, order(part, 1));
        AddRagDollPiece(*lower, lowerArt, f, 0.75f, group, upper->GetComponent<engine::RigidBody>(), T::JointLimit * 2.f);
        auto* hand = Bone((std::string("Hand") + suffix).c_str(), *lower, {0.f, -rig.LowerLength}, f);
        AddSprite(*hand, art, handArt, handArt.File, f, order(part, 2));
        AddRagDollPiece(*hand, handArt, f, 0.6f, group, lower->GetComponent<engine::RigidBody>(), T::JointLimit);
    };
    arm("L", rig.ShoulderL, "arm_left");
    // Must follow the call that builds the left arm, as the lookup relies on that bone and the
    // shading has to reach the lower arm and hand.
    Shade(*torso->FindChild("ArmUpperL"));
    arm("R", rig.ShoulderR, "arm_right");

    // Legs hang from the hips and join the torso's body.
    const auto& legArt = Part(art, "leg");
    auto sk = [&](const char* name) {
        auto it = art.Skeleton.find(name);
        return it == art.Skeleton.end() ? Vec2{} : it->second;
    };
    const Vec2 hipMid = (sk("hip_right") + sk("hip_left")) * 0.5f;
    // The legs are children of the hips, so they move with that bone, but the hips have no body
    // and the hinges go to the torso instead. Hip points at x 80 and 120 have their middle at 100
    // and put the legs 20 pixels to either side.
    for (auto [name, key, part] : {std::tuple{"LegL", "hip_left", "leg_left"}, std::tuple{"LegR", "hip_right", "leg_right"}}) {
        auto* leg = Bone(name, *hips, {(sk(key).X - hipMid.X) * rig.S, 0.f}, f);
        AddSprite(*leg, art, legArt, legArt.File, f, order(part));
        AddRagDollPiece(*leg, legArt, f, 0.75f, group, torsoBody, T::JointLimit);
        if (std::string_view(name) == "LegL") Shade(*leg);
    }

    // Guide points of the slap, in the model's frame.
    const Vec2 rootWorld = root->WorldPosition();
    auto* ready = GameObject::Create(Bones::ReadyPoint, root);
    auto* aiming = GameObject::Create(Bones::AimingPoint, root);
    // In front of the slapping shoulder by 0.9 world units, at the height of the neck.
    aiming->Local.LocalPosition = {f * (rig.TorsoPos.X + rig.ShoulderR.X + 0.9f), rig.HipsPos.Y + rig.TorsoPos.Y};
    auto* slapPoint = GameObject::Create(Bones::SlapPoint, root);
    // Subtracting the root's position gives a local point only while the fighter is neither turned
    // nor scaled. A root at (-3, 0) and a target at (2, 4) give (5, 4).
    slapPoint->Local.LocalPosition = slapTarget - rootWorld;

    // The clips are made from the same measurements as the bones, and get the slap target in the
    // same frame as the slap point above; a change to one has to be made to the other. All fields
    // must be set before MakeFighterController is called.
    ClipRig clipRig;
    clipRig.Facing = f;
    clipRig.HipsPos = rig.HipsPos;
    clipRig.TorsoPos = rig.TorsoPos;
    clipRig.ShoulderR = rig.ShoulderR;
    clipRig.UpperLength = rig.UpperLength;
    clipRig.LowerLength = rig.LowerLength;
    clipRig.HandLength = rig.HandLength;
    clipRig.SlapTarget = slapTarget - rootWorld;
    clipRig.IsPlayer = side == FighterSide::Player;

    auto& anim = root->AddComponent<engine::Animator>();
    anim.Controller = MakeFighterController(clipRig);
    // The animator is given its bones by name, so the names built by the arm code above have to
    // equal these constants.
    anim.RightArm = {Bones::ArmUpperR, Bones::ArmLowerR, Bones::HandR};
    anim.LeftArm = {Bones::ArmUpperL, Bones::ArmLowerL, Bones::HandL};
    anim.Head = Bones::Head;

    auto& look = root->AddComponent<FighterLook>();
    look.HeadIdle = faces[0];
    look.HeadHit = faces[1];
    look.HeadKO = faces[2];
    look.HeadBody = head->GetComponent<engine::RigidBody>();
    look.TorsoBody = torsoBody;
    look.Facing = f;
    look.KnockImpulse = T::KnockImpulse;
    look.KnockLift = T::KnockLift;

    // Only the player's model gets arm guidance, so the guide points are handed to a component on
    // that side alone. The relay keeps a pointer to the IKControl on the same object, which is why
    // that one is added first.
    if (side == FighterSide::Player) {
        auto& ik = root->AddComponent<IKControl>();
        ik.AimingPoint = aiming;
        ik.ReadyPoint = ready;
        ik.slapPoint = slapPoint;
        ik.lookObj = slapPoint;
        auto& relay = root->AddComponent<SlapReady>();
        relay.ik = &ik;
    }

    // The same offset as the head's ball, but added up in world space from the root, so it marks
    // the middle of the face in the rest pose.
    build.HeadCenter = rootWorld + rig.HipsPos + Vec2{f * rig.TorsoPos.X, rig.TorsoPos.Y} +
                       Vec2{f * (art.Missed.Center.X - rig.HeadPivotPx.X) * rig.S,
                            (rig.HeadPivotPx.Y - art.Missed.Center.Y) * rig.S};
    build.FaceZone = {build.HeadCenter, art.Missed.Radii * rig.S};
    return build;
}

} // namespace slapduel
