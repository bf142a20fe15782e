#pragma once
// The duel's dressing: what the player sees and hears around the fighters' own rules. It
// watches the two fighters (it never changes them) and, each frame after the animations:
// - pops the slap's rating word over the rival when the player's slap lands, and shakes the
//   camera on a perfect one;
// - pulses the aim marker while the player aims;
// - lets the crowd sway, jump up after every slap and keep jumping for a winner;
// - when the rival falls: the crowd's cheer at once, confetti and the level-complete jingle
//   as the player's celebration begins (after the slap's own follow-through);
// - when the player falls: the level-failed jingle as the rival starts to gloat;
// - from either fall on, keeps both fighters framed (DuelCamera).
#include "engine/core/Math.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

#include <vector>

namespace engine {
class AudioSource;
class ParticleSystem;
class SpriteRenderer;
} // namespace engine

class AiController;
class DuelCamera;
class PlayerControllers;
class SlapRatingPopup;

class DuelEffects : public engine::Component {
    SD_COMPONENT(DuelEffects)
public:
    engine::Handle<PlayerControllers> Player;
    engine::Handle<AiController> Opponent;
    engine::Handle<SlapRatingPopup> RatingPopup;
    engine::Handle<DuelCamera> Camera;
    engine::Handle<engine::SpriteRenderer> AimRing; // the aim marker's ring
    std::vector<engine::Handle<engine::ParticleSystem>> Confetti;
    engine::Handle<engine::AudioSource> CrowdCheer;
    std::vector<engine::Handle<engine::GameObject>> Crowds; // the stages' crowds; the shown one moves

    float PerfectShake = 0.16f;     // world units
    float PerfectShakeTime = 0.35f; // seconds
    float AimPulse = 0.08f;         // share of the ring's size
    float AimPulseRate = 1.7f;      // pulses per second
    float CrowdSway = 0.02f;        // world units, always
    float CrowdJump = 0.14f;        // world units, right after a slap and for a winner
    float CrowdCalm = 1.4f;         // seconds the excitement of a slap takes to die down

    // What the dressing has reacted to in this duel (tests and the log read them).
    int RatingsShown() const { return Ratings; }
    bool Celebrating() const { return CelebrationStarted; }
    bool Cheered() const { return CheerPlayed; }

    void Start() override;
    void LateUpdate() override;

private:
    void OnPlayerSlapLanded();
    void OnFall(bool playerWon);
    void AnimateAimRing();
    void AnimateCrowds(float dt);
    void WatchCelebration();

    int SeenPlayerSlaps = 0, SeenOpponentSlaps = 0;
    bool PlayerDown = false, OpponentDown = false;
    bool CelebrationStarted = false, CheerPlayed = false, JingleDone = false;
    int Ratings = 0;
    float Excitement = 0.f, Clock = 0.f;
    engine::Vec2 AimRingSize{};
    struct Strip {
        engine::Handle<engine::GameObject> Object;
        engine::Vec2 Rest;
        float Phase;
    };
    std::vector<Strip> Strips;
};
