/*
 * Runs the opponent's side of the duel as a chain of replies. ReviceDamage takes a slap, shows its
 * effects and either ends the duel or calls SetPunchPower, which draws the reply and schedules
 * Pucnh. Pucnh just triggers the animation; the damage lands when ApplyPunchDamage runs, which
 * also clears AnswerPending and so allows the next reply. The names given to Invoke and
 * CancelInvoke must match the registered ones.
 */
#include "game/duel/AiController.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/object/MethodRegistry.h"
#include "game/core/GameManager.h"
#include "game/duel/FighterLook.h"
#include "game/duel/FighterRagDoll.h"
#include "game/duel/PlayerControllers.h"
#include "game/level/LMC_GamePlay.h"

using Halcyra::Loomcraft::GamePlay::LMC_GamePlay;
using Halcyra::Loomcraft::GameManager;

namespace {
const bool Registered = engine::RegisterMethods<AiController>({
    {"SetPunchPower", &AiController::SetPunchPower},
    {"Pucnh", &AiController::Pucnh},
    {"ApplyPunchDamage", &AiController::ApplyPunchDamage},
    {"turnOffHeadParticales", &AiController::turnOffHeadParticales},
    {"DisableRigDoll", &AiController::DisableRigDoll},
    {"EnableRigDoll", &AiController::EnableRigDoll},
});


void PlayUnlessPlaying(const engine::Handle<engine::AudioSource>& source) {
    if (auto* s = source.Get(); s && !s->IsPlaying()) s->Play();
}

} // namespace

engine::Animator* AiController::Anim() const { return Owner().GetComponentInChildren<engine::Animator>(); }

void AiController::Start() {
    // The list must be filled before DisableRigDoll, which works on it. Colliders disabled at this
    // moment are left out, so later rag doll switches pass them by.
    rigColliders.clear();
    for (auto* c : Owner().GetComponentsInChildren<engine::Collider>())
        if (c->Enabled()) rigColliders.emplace_back(c);
    DisableRigDoll();

    Health = LMC_GamePlay::aiHealth;
    if (auto* slider = HealtSlider.Get()) {
        slider->MaxValue = LMC_GamePlay::aiHealth;
        slider->SetValue(Health);
    }
    engine::SetActive(headParticles, false);
}

void AiController::ReviceDamage(float damage, float HitPower) {
    Health -= damage;
    if (auto* slider = HealtSlider.Get()) slider->SetValue(Health);
    if (auto* anim = Anim()) {
        anim->SetFloat("HitPower", HitPower);
        anim->SetTrigger("isHitted");
    }
    engine::SetActive(headParticles, true);
    Invoke("turnOffHeadParticales", HeadParticlesDelay);
    // The strength is cut to an index into particles: 2.0 picks the third effect, while 3.0 with
    // three entries just logs a warning.
    const int strength = static_cast<int>(HitPower);
    if (strength >= 0 && strength < static_cast<int>(particles.size())) {
        if (auto* p = particles[strength].Get()) p->Play();
    } else {
        engine::Log::Warning("AiController: no hit effect for strength " + std::to_string(strength));
    }
    if (auto* head = headParticles.Get())
        if (auto* p = head->GetComponent<engine::ParticleSystem>()) p->Play();

    if (Health <= 0.f) {
        // A slap on a fallen opponent still shows its effects but reports no second win.
        if (Fallen) return;
        Fallen = true;
        // Drops a reply still waiting out its delay, so that the fallen opponent does not start a
        // punch.
        CancelInvoke("Pucnh");
        AnswerPending = false;
        EnableRigDoll();
        if (auto* fighter = player.Get()) {
            if (auto* anim = fighter->Anim()) {
                anim->SetBool("IsWin", true);
                anim->SetFloat("WinAnim", static_cast<float>(engine::Random::Range(0, 6)));
            }
            engine::SetActive(fighter->AimIndecator, false);
        }
        GameManager::Instance().GameWin();
        return;
    }
    SetPunchPower();
}

void AiController::SetPunchPower() {
    // Two quick slaps get one reply, with the strength and delay drawn for the first.
    if (AnswerPending) {
        engine::Log::Info("AiController: an answer is already on its way; no second one");
        return;
    }
    // The upper bound is excluded, so k is 0, 1 or 2. With PunchPower 50 and k = 1 the reply does
    // 50 * 40 / 100 = 20 damage at hit strength 1.
    const int k = engine::Random::Range(0, 3);
    PunchDamage = PunchPower * Strengths[k].DamagePercent / 100.f;
    punchEffect = Strengths[k].HitStrength;
    // The + 1 makes the longer delay reachable: Range(3, 5) gives 3 or 4.
    const int delay = engine::Random::Range(AnswerDelayMin, AnswerDelayMax + 1);
    AnswerPending = true;
    Invoke("Pucnh", static_cast<float>(delay));
}

void AiController::Pucnh() {
    if (auto* anim = Anim()) anim->SetTrigger("Punch");
}

void AiController::ApplyPunchDamage() {
    // Cleared here and not in Pucnh, so a slap taken while the punch is still swinging draws no
    // second reply.
    AnswerPending = false;
    ++Slaps;
    if (auto* fighter = player.Get()) fighter->ReviceDamage(PunchDamage, punchEffect);
    PlayUnlessPlaying(AudioSource);
    PlayUnlessPlaying(MissSound);
}

void AiController::turnOffHeadParticales() { engine::SetActive(headParticles, false); }

void AiController::DisableRigDoll() { SwitchRagDoll(rigColliders, false, ZoneTag); }

void AiController::EnableRigDoll() {
    FallAsRagDoll(rigColliders, Anim(), ZoneTag);
}
