#pragma once
// The duel arena's scene values, in one place, like an inspector panel: where the
// fighters stand, how big they are drawn, how the aim marker drifts, how the camera
// frames the turns, the timing of the slap animation and how hard a fallen fighter is
// knocked. The fighters' own rules (zone and strength tables, the 1.58 s, 3-4 s, 0.5 s and
// 0.3 s delays) live with the fighters.
#include "engine/core/Math.h"

namespace slapduel::ArenaTuning {

// Characters: art pixels per world unit, where they stand.
inline constexpr float PixelsPerUnit = 120.f;
inline constexpr float GroundY = -3.2f;
inline constexpr float PlayerX = -1.6f;
inline constexpr float OpponentX = 1.6f;

// Aim marker: drift speed and the share of the "Missed" zone (the whole face) it drifts over.
inline constexpr float LerpSmoothness = 2.f;
inline constexpr float AimAreaShare = 0.62f; // of the face ellipse's radii, centred on it
inline constexpr float AimMarkerSize = 0.42f;

// Slap animation (player and opponent alike), seconds into the clip.
inline constexpr float SlapLength = 1.15f;
inline constexpr float SlapReadyAt = 0.06f;   // wind-up begins: hand to the ready point (IK)
inline constexpr float SlapReleaseAt = 0.44f; // hand released to the animation for the swing
inline constexpr float SlapContactAt = 0.58f; // the hand meets the face
inline constexpr float SlapDoneAt = 0.80f;    // guide points hidden
// Hit reactions; the player's turn comes back (controls shown) at this point of them.
inline constexpr float HitLength = 0.75f;
inline constexpr float HitTurnBackAt = 0.62f;
inline constexpr float IdleLength = 1.8f;

// Camera: half height while aiming (close on the opponent's face) and while watching
// (both fighters); the half width each view needs on a narrow (portrait) screen.
inline constexpr float AimHalfHeight = 1.9f;
inline constexpr float AimHalfWidth = 1.55f;
inline constexpr float WatchHalfHeight = 4.1f;
inline constexpr float WatchHalfWidth = 3.8f;
inline constexpr float WatchCenterY = GroundY + 3.05f;
inline constexpr float CameraToWatch = 0.45f; // cross-fade seconds
inline constexpr float CameraToAim = 0.6f;

// Rag doll: the push a fallen fighter gets away from the slap, and its joints' swing.
inline constexpr float KnockImpulse = 9.f;
inline constexpr float KnockLift = 0.35f;
inline constexpr float JointLimit = 50.f; // degrees either way

// Stage pictures: the backdrop's height and where its top edge and the crowd's feet are
// above the ground line; the duel table between the fighters.
inline constexpr float BackdropHeight = 10.f;
// The portrait picture: the same drawing at the same scale and centre, with more ceiling (or
// sky) and floor (or sand), for screens taller than wide.
inline constexpr engine::Vec2 PortraitBackdropSize{12.f, 22.f};
inline constexpr float BackdropTop = 8.6f;
inline constexpr float CrowdBottom = 1.5f;
inline constexpr float CrowdScale = 0.62f; // of the backdrop's width, per strip
inline constexpr float TableWidth = 5.f;

// Dressing: the slap's rating word over the rival (its centre, from the rival's feet, and
// its width), the confetti cannon over a winning player, the camera shake of a perfect slap.
inline constexpr engine::Vec2 RatingOffset{-0.8f, 5.45f};
inline constexpr float RatingWidth = 3.3f;
inline constexpr float ConfettiHeight = 5.4f; // above the player's feet
inline constexpr float PerfectShake = 0.16f;
inline constexpr float PerfectShakeTime = 0.35f;

// Stage: the two positions of the stage object (one per crowd).
inline constexpr engine::Vec2 StagePositions[] = {{0.f, 0.f}, {-60.f, 0.f}};
inline constexpr float StageSpacing = 60.f; // where stage section k stands inside the stage object

} // namespace slapduel::ArenaTuning
