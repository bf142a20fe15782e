#pragma once
// One fighter's character model, built from its generated art (resources/Art/Characters/
// <Name>/character.json): a hierarchy of bones with sprites, an animator with the duel's
// clips, a right-arm IK chain, a rag doll (a body, a collider and a hinge per bone) and,
// for an opponent, the face zones the aim marker rates.
#include "engine/core/Math.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace slapduel {

struct ArtPart {
    std::string File;                     // resource path without extension
    std::map<std::string, std::string> Faces; // head only: idle, hit, ko
    engine::Vec2 Size{100.f, 100.f};      // pixels
    engine::Vec2 Pivot{50.f, 0.f};        // pixels from the top-left
};

struct ArtEllipse {
    engine::Vec2 Center; // head pixels
    engine::Vec2 Radii;
};

struct CharacterArt {
    std::string Name;
    std::map<std::string, ArtPart> Parts;           // head, torso, arm_upper, arm_lower, hand, leg
    std::map<std::string, engine::Vec2> Skeleton;   // neck, shoulder_*, hip_* in torso pixels; elbow, wrist
    std::vector<std::string> DrawOrder;
    ArtEllipse Perfect, Medium, Missed;
    std::vector<ArtEllipse> Bad;
};

// Art/Characters/<name>/character.json from the resources, parsed once per process and
// shared by every scene built after (parsed again only when the file changes). Null with
// the reason in `error`.
std::shared_ptr<const CharacterArt> SharedCharacterArt(const std::string& name, std::string& error);
// The same art as a copy of its own. False with the reason.
bool LoadCharacterArt(const std::string& name, CharacterArt& art, std::string& error);
// The names listed in Art/Characters/index.json ("players" or "opponents"); empty with a log line.
std::vector<std::string> CharacterNames(const std::string& list);

enum class FighterSide { Player, Opponent };

// Bone paths below a character model, shared by its clips, its IK chain and the tests.
namespace Bones {
inline constexpr const char* Hips = "Hips";
inline constexpr const char* Torso = "Hips/Torso";
inline constexpr const char* Head = "Hips/Torso/Head";
inline constexpr const char* HeadIdle = "Hips/Torso/Head/HeadIdle";
inline constexpr const char* HeadHit = "Hips/Torso/Head/HeadHit";
inline constexpr const char* HeadKO = "Hips/Torso/Head/HeadKO";
inline constexpr const char* ArmUpperR = "Hips/Torso/ArmUpperR";
inline constexpr const char* ArmLowerR = "Hips/Torso/ArmUpperR/ArmLowerR";
inline constexpr const char* HandR = "Hips/Torso/ArmUpperR/ArmLowerR/HandR";
inline constexpr const char* ArmUpperL = "Hips/Torso/ArmUpperL";
inline constexpr const char* ArmLowerL = "Hips/Torso/ArmUpperL/ArmLowerL";
inline constexpr const char* HandL = "Hips/Torso/ArmUpperL/ArmLowerL/HandL";
inline constexpr const char* LegR = "Hips/LegR";
inline constexpr const char* LegL = "Hips/LegL";
inline constexpr const char* ReadyPoint = "ReadyPoint";
inline constexpr const char* AimingPoint = "AimingPoint";
inline constexpr const char* SlapPoint = "SlapPoint";
} // namespace Bones

struct CharacterBuild {
    engine::GameObject* Root = nullptr; // named after the character, at the fighter's feet
    engine::Vec2 HeadCenter;            // world centre of the face (the "Missed" zone) at rest
    ArtEllipse FaceZone;                // the "Missed" zone in world units (centre, radii)
};

// Builds the model under `fighter` (the object carrying the fighter component). The player's
// faces right; the opponent's is mirrored to face left. `slapTarget` is the world point the
// player's hand aims at (the opponent's cheek).
CharacterBuild BuildCharacter(engine::GameObject& fighter, const CharacterArt& art, FighterSide side,
                              engine::Vec2 slapTarget);

// Where the cheek ("Perfect" zone) of this art is, standing at `feet`, facing right (+1) or left (-1).
engine::Vec2 CheekPosition(const CharacterArt& art, engine::Vec2 feet, float facing);

} // namespace slapduel
