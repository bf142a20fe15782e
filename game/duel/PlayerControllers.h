#pragma once
// The player's side of the slap duel. A tap on the slap control stops the aim marker; the
// zone under it sets the slap's damage and hit strength; 1.58 s later the slap animation
// plays and, at contact, the opponent takes the slap. The fighter takes the opponent's
// answers, turns the duel camera between the aiming and watching views, and when its
// health runs out it falls as a rag doll and reports the loss.
#include "game/duel/FaceZone.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Slider.h"

#include <optional>
#include <string_view>
#include <vector>

class AiController;

class PlayerControllers : public engine::Component {
    SD_COMPONENT(PlayerControllers)
public:
    float playerhealth = 0.f; // current health; starts at the saved PlayerHealth
    float punchDamage = 0.f;  // full slap power; the saved SlapPower
    engine::Handle<engine::Animator> playerAnim; // the character's animator (the active character's at start)
    engine::Handle<engine::Animator> camAnim;    // the duel camera's animator
    engine::Handle<AiController> ai;
    engine::Handle<engine::GameObject> headParticles; // effect on the head when slapped
    engine::Handle<engine::GameObject> AimIndecator;  // the aim marker, carrying AimMovement
    engine::Handle<engine::GameObject> SlapBtn;       // the slap control
    engine::Handle<engine::Slider> HealtSlider;
    engine::Handle<engine::GameObject> slapParticles; // played on every slap taken
    engine::Handle<engine::AudioSource> AudioSource;  // slap sound
    engine::Handle<engine::AudioSource> MissSound;    // played together with the slap sound
    bool NotMainMenu = false;                         // play has begun: the marker may show
    engine::Handle<engine::GameObject> punchBtn;      // shown again after each slap survived
    std::vector<engine::Handle<engine::ParticleSystem>> particles; // hit effects by hit strength 0, 1, 2
    float PunchDamage = 0.f; // damage of the pending slap
    float PunchPower = 0.f;  // hit strength of the pending slap: 0, 1 or 2
    std::vector<engine::Handle<engine::Collider>> rigColliders;

    static constexpr float EnablePlayerDelay = 3.f;
    static constexpr float ApplyPunchDelay = 1.58f;
    static constexpr float HeadParticlesDelay = 0.5f;

    using Zone = FaceZoneRow;
    // The player's zone table: the first row whose word the zone's name contains applies.
    static constexpr Zone Zones[] = {{"Perfect", 60.f, 2.f}, {"Medium", 40.f, 1.f}, {"Bad", 20.f, 0.f}, {"Missed", 10.f, 0.f}};
    static std::optional<Zone> FindZone(std::string_view pointerArea);
    // The slap's damage and strength from the zone under the marker.
    void ApplyZone(const Zone& zone);

    void PlayCliked();
    void EnablePlayer();
    void DisablePlayer();
    void Punch();
    void ApplyPunch();
    void ApplyPunchDamage();
    void ReviceDamage(float damage, float punchEffect);
    void turnOffHeadParticales();
    void GetPunchPower(std::string_view pointerArea);
    void DisableRigDoll();
    void EnableRigDoll();
    // Back on its feet after a rewarded revive: the pose it fell from, the whole health of the
    // saved record, the opponent back from its win, and the player's turn. Nothing when standing.
    void Revive();

    // A slap has been asked for and its answer has not landed yet (a second request is ignored).
    bool IsSlapPending() const { return SlapPending; }
    bool HasFallen() const { return Fallen; }
    // Slaps this fighter has dealt in the running duel.
    int SlapsDealt() const { return Slaps; }
    engine::Animator* Anim() const { return playerAnim.Get(); }

    void Start() override;
    void Update() override;
    // Update only answers the slap key, and no key goes down in a frame nobody plays.
    bool IdleUntil(engine::IdleHorizon&) const override { return true; }

private:
    // Where every part of the fighter stood when it fell, to stand it up again on a revive.
    struct StandingPart {
        engine::Handle<engine::GameObject> Part;
        engine::Transform Local;
    };
    std::vector<StandingPart> Standing;
    bool SlapPending = false;
    bool Fallen = false;
    int Slaps = 0;
};
