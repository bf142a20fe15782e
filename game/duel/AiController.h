#pragma once
// The computer opponent. It never acts on its own: each slap it takes and survives, it
// answers 3 or 4 seconds later with a slap of random strength. At zero health it falls as
// a rag doll, the player's character celebrates and the win is reported. Its colliders
// tagged "Power" are the aim zones of its face and stay enabled whatever the rag doll does.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Slider.h"

#include <vector>

class PlayerControllers;

class AiController : public engine::Component {
    SD_COMPONENT(AiController)
public:
    float Health = 0.f;     // current health; from the level's aiHealth
    float PunchPower = 0.f; // full slap power; from the level's aiSlapPower
    engine::Handle<PlayerControllers> player;
    engine::Handle<engine::Slider> HealtSlider;
    engine::Handle<engine::GameObject> headParticles;
    engine::Handle<engine::AudioSource> AudioSource;
    engine::Handle<engine::AudioSource> MissSound;
    std::vector<engine::Handle<engine::ParticleSystem>> particles; // hit effects by hit strength 0, 1, 2
    float PunchDamage = 0.f; // damage of the pending answer
    float punchEffect = 0.f; // hit strength of the pending answer
    std::vector<engine::Handle<engine::Collider>> rigColliders;

    static constexpr const char* ZoneTag = "Power";
    static constexpr float HeadParticlesDelay = 0.3f;
    static constexpr int AnswerDelayMin = 3, AnswerDelayMax = 4; // whole seconds, both included

    struct Strength {
        float DamagePercent;
        float HitStrength;
    };
    // The answer's strength by the drawn k: the strongest slap carries hit strength 0.
    static constexpr Strength Strengths[] = {{60.f, 0.f}, {40.f, 1.f}, {20.f, 2.f}};

    void ReviceDamage(float damage, float HitPower);
    void SetPunchPower();
    void Pucnh();
    void ApplyPunchDamage();
    void turnOffHeadParticales();
    void DisableRigDoll();
    void EnableRigDoll();

    // The animator of the opponent's active look.
    engine::Animator* Anim() const;
    bool HasFallen() const { return Fallen; }
    bool IsAnswerPending() const { return AnswerPending; }
    int SlapsDealt() const { return Slaps; }

    void Start() override;

private:
    bool Fallen = false;
    bool AnswerPending = false;
    int Slaps = 0;
};
