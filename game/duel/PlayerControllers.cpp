/*
 * Runs the player's half of each exchange as a chain of delayed and event-driven steps. Punch
 * latches SlapPending, stores the zone's damage and strength and schedules ApplyPunch, which
 * starts the animation; ApplyPunchDamage later hands the stored values to the opponent. The latch
 * opens again when ReviceDamage lands an answer the fighter survives, or on Revive. A fatal answer
 * sets Fallen instead, which keeps Punch closed until Revive restores the recorded pose.
 */
#include "game/duel/PlayerControllers.h"
#include "game/duel/DuelHold.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/app/Input.h"
#include "engine/object/MethodRegistry.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/scenes/LMC_SFXController.h"
#include "game/duel/AiController.h"
#include "game/duel/AimMovement.h"
#include "game/duel/FighterLook.h"
#include "game/duel/FighterRagDoll.h"

using Halcyra::Loomcraft::GameManager;
using Halcyra::Loomcraft::SaveData;

namespace {
// The strings are the names Invoke and CancelInvoke use below, odd spellings included, so a method
// and its string must be renamed together.
const bool Registered = engine::RegisterMethods<PlayerControllers>({
    {"PlayCliked", &PlayerControllers::PlayCliked},
    {"EnablePlayer", &PlayerControllers::EnablePlayer},
    {"DisablePlayer", &PlayerControllers::DisablePlayer},
    {"Punch", &PlayerControllers::Punch},
    {"ApplyPunch", &PlayerControllers::ApplyPunch},
    {"ApplyPunchDamage", &PlayerControllers::ApplyPunchDamage},
    {"turnOffHeadParticales", &PlayerControllers::turnOffHeadParticales},
    {"DisableRigDoll", &PlayerControllers::DisableRigDoll},
    {"EnableRigDoll", &PlayerControllers::EnableRigDoll},
    {"Revive", &PlayerControllers::Revive},
});

// Walks depth first and lists the object itself before its children. Handles are stored so that a
// part destroyed later can be skipped.
void Remember(engine::GameObject& object, std::vector<engine::Handle<engine::GameObject>>& into) {
    into.emplace_back(&object);
    for (const auto& child : object.Children()) Remember(*child, into);
}


// The gameplay loop takes over from the menu music when a sound controller is running.
void CrossFadeToGamePlayMusic() {
    if (!GameManager::Instance().IsSFXControllerAvailable()) return;
    if (auto* sound = Halcyra::Loomcraft::LMC_SFXController::Instance())
        sound->CrossFadeMusicLoop(Halcyra::Shared::SoundType::GamePlayMusic);
}

void PlayEffect(const engine::Handle<engine::GameObject>& object) {
    if (auto* o = object.Get())
        if (auto* p = o->GetComponent<engine::ParticleSystem>()) p->Play();
}

// A source that is still sounding is left to finish instead of being restarted.
void PlayUnlessPlaying(const engine::Handle<engine::AudioSource>& source) {
    if (auto* s = source.Get(); s && !s->IsPlaying()) s->Play();
}
} // namespace

// The match is a case-sensitive substring search in table order, so a name holding both "Perfect"
// and "Medium" rates as Perfect.
std::optional<PlayerControllers::Zone> PlayerControllers::FindZone(std::string_view pointerArea) {
    for (const auto& zone : Zones)
        if (pointerArea.find(zone.Word) != std::string_view::npos) return zone;
    return std::nullopt;
}

void PlayerControllers::Start() {
    // The character the level panel activated is the one that fights.
    if (auto* anim = playerAnim.Get(); !anim || !anim->Owner().ActiveInHierarchy())
        if (auto* active = Owner().GetComponentInChildren<engine::Animator>()) playerAnim = active;

    rigColliders.clear();
    // Colliders disabled at this moment stay out of the list, so the later rag doll switches do
    // not touch them. The list must be filled before DisableRigDoll, which works on it.
    for (auto* c : Owner().GetComponentsInChildren<engine::Collider>())
        if (c->Enabled()) rigColliders.emplace_back(c);
    DisableRigDoll();

    // Health and slap power are copied once here; a save changed during the duel shows up in the
    // health only through Revive.
    if (auto* save = SaveData::Instance.get()) {
        playerhealth = static_cast<float>(save->PlayerHealth);
        punchDamage = static_cast<float>(save->SlapPower);
    } else {
        engine::Log::Warning("PlayerControllers: no save record loaded; the fighter starts with no health");
    }
    // With an authored maximum of 100, a health of 130 widens the bar to 130, while a health of 80
    // leaves it at 100. The maximum is raised before the value is set.
    if (auto* slider = HealtSlider.Get()) {
        // Upgrades raise the health above the bar's authored maximum: the bar spans this duel's health.
        slider->MaxValue = std::max(slider->MaxValue, playerhealth);
        slider->SetValue(playerhealth);
    }
    engine::SetActive(headParticles, false);
    Invoke("EnablePlayer", EnablePlayerDelay);
    engine::SetActive(AimIndecator, false);
}

void PlayerControllers::Update() {
    // The desktop build's shortcut for the slap control.
    if (engine::Input::GetKeyDown("space") && !DuelOnHold()) {
        auto* btn = SlapBtn.Get();
        // The key counts only while the slap control is visible; with no control assigned it goes
        // straight to Punch, which has its own guards.
        if (!btn || btn->ActiveInHierarchy()) Punch();
    }
}

void PlayerControllers::PlayCliked() {
    // Lets EnablePlayer show the marker too, so the play tap may come before or after the delayed
    // EnablePlayer call.
    NotMainMenu = true;
    engine::SetActive(AimIndecator, true);
    CrossFadeToGamePlayMusic();
}

void PlayerControllers::EnablePlayer() {
    if (NotMainMenu) engine::SetActive(AimIndecator, true);
    engine::SetActive(SlapBtn, true);
}

void PlayerControllers::DisablePlayer() {
    engine::SetActive(AimIndecator, false);
    engine::SetActive(SlapBtn, false);
}

void PlayerControllers::Punch() {
    if (DuelOnHold()) {
        engine::Log::Info("PlayerControllers: the duel is paused; this slap request is ignored");
        return;
    }
    // Covers the whole exchange, from the request to the opponent's answer, and also a fallen
    // fighter.
    if (SlapPending || Fallen) {
        engine::Log::Info("PlayerControllers: a slap is already on its way; this request is ignored");
        return;
    }
    SlapPending = true;
    if (auto* marker = AimIndecator.Get())
        if (auto* aim = marker->GetComponent<AimMovement>()) {
            // The marker is stopped before its zone is read, so the rating belongs to the moment
            // of the press.
            aim->PressedButton();
            // No zone hit yet: the pending slap stays as it was.
            if (aim->hitZone) ApplyZone(*aim->hitZone);
        }
    if (auto* cam = camAnim.Get()) cam->SetBool("isPlayerTurn", false);
    // The zone's values are already stored, so nothing the marker does during the delay changes
    // this slap.
    Invoke("ApplyPunch", ApplyPunchDelay);
    engine::SetActive(SlapBtn, false);
    engine::SetActive(AimIndecator, false);
}

void PlayerControllers::GetPunchPower(std::string_view pointerArea) {
    if (auto zone = FindZone(pointerArea)) ApplyZone(*zone); // no zone named: the pending slap stays as it was
}

void PlayerControllers::ApplyZone(const Zone& zone) {
    // A full power of 50 in the Medium zone gives 50 * 40 / 100 = 20 damage at strength 1. The two
    // damage fields differ only in the case of their first letter: punchDamage is the full power,
    // PunchDamage the pending slap.
    PunchDamage = punchDamage * zone.DamagePercent / 100.f;
    PunchPower = zone.HitStrength;
}

void PlayerControllers::ApplyPunch() {
    if (auto* anim = playerAnim.Get()) {
        anim->SetFloat("PunchPower", PunchPower);
        anim->SetTrigger("Punch");
    }
}

void PlayerControllers::ApplyPunchDamage() {
    // Counted at contact, not at the request, and not reset by Revive.
    ++Slaps;
    if (auto* opponent = ai.Get()) opponent->ReviceDamage(PunchDamage, PunchPower);
    PlayUnlessPlaying(AudioSource);
    PlayUnlessPlaying(MissSound);
    if (auto* cam = camAnim.Get()) {
        cam->SetBool("PlayerHitDone", true);
        cam->SetBool("isPlayerTurn", false);
    }
}

void PlayerControllers::ReviceDamage(float damage, float punchEffect) {
    // Health may drop below zero; the fall test below accepts that.
    playerhealth -= damage;
    if (auto* slider = HealtSlider.Get()) slider->SetValue(playerhealth);
    PlayEffect(slapParticles);
    if (auto* anim = playerAnim.Get()) {
        anim->SetFloat("HitPower", punchEffect);
        anim->SetTrigger("isHitted");
    }
    engine::SetActive(headParticles, true);
    PlayEffect(headParticles);
    // The cast drops the fraction, so 1.9 picks effect 1. The range check keeps a strength without
    // an effect from indexing past the list.
    const int strength = static_cast<int>(punchEffect);
    if (strength >= 0 && strength < static_cast<int>(particles.size())) {
        if (auto* p = particles[strength].Get()) p->Play();
    } else {
        engine::Log::Warning("PlayerControllers: no hit effect for strength " + std::to_string(strength));
    }

    if (playerhealth <= 0.f) {
        // Another hit after the fall still costs health and plays its effects, but the loss is
        // reported once.
        if (Fallen) return;
        Fallen = true;
        // On this path SlapPending is left alone and the delayed camera turn is not scheduled;
        // Revive handles both.
        EnableRigDoll();
        if (auto* opponent = ai.Get())
            if (auto* anim = opponent->Anim()) {
                anim->SetBool("IsWin", true);
                anim->SetFloat("WinAnim", static_cast<float>(engine::Random::Range(0, 6)));
            }
        engine::SetActive(AimIndecator, false);
        GameManager::Instance().GameLoose();
        return;
    }
    engine::SetActive(punchBtn, true);
    Invoke("turnOffHeadParticales", HeadParticlesDelay);
    SlapPending = false; // the answer has landed: the turn comes back
}

// Also hands the camera back to the player's turn, which is why Revive calls it directly.
void PlayerControllers::turnOffHeadParticales() {
    engine::SetActive(headParticles, false);
    if (auto* cam = camAnim.Get()) {
        cam->SetBool("isPlayerTurn", true);
        cam->SetBool("PlayerHitDone", false);
    }
}

void PlayerControllers::DisableRigDoll() { SwitchRagDoll(rigColliders, false); }

void PlayerControllers::EnableRigDoll() {
    // The pose is recorded before FallAsRagDoll lets the bodies move the parts. Local transforms
    // are kept, so each part can be restored without regard to its parent's current place.
    Standing.clear();
    std::vector<engine::Handle<engine::GameObject>> parts;
    Remember(Owner(), parts);
    for (auto& part : parts)
        if (auto* o = part.Get()) Standing.push_back({part, o->Local});
    FallAsRagDoll(rigColliders, playerAnim.Get());
}

void PlayerControllers::Revive() {
    if (!Fallen) return;
    Fallen = false;
    SlapPending = false;
    // The parts stand where they fell from before the bodies turn kinematic again: a kinematic
    // body starts from its object's place, at rest.
    for (auto& [part, local] : Standing)
        if (auto* o = part.Get()) o->Local = local;
    // The pose is used up; the next fall records a new one.
    Standing.clear();
    DisableRigDoll();
    if (auto* anim = playerAnim.Get()) {
        // The animator is enabled before it is told to play, in case the fall left it off.
        anim->SetEnabled(true);
        anim->SetBool("IsWin", false);
        anim->Play("Idle");
        if (auto* look = anim->Owner().GetComponent<FighterLook>()) look->ShowIdle();
    }
    if (auto* opponent = ai.Get())
        if (auto* anim = opponent->Anim()) {
            anim->SetBool("IsWin", false);
            anim->Play("Idle");
        }
    if (auto* save = SaveData::Instance.get()) playerhealth = static_cast<float>(save->PlayerHealth);
    if (auto* slider = HealtSlider.Get()) slider->SetValue(playerhealth);
    // A hit shortly before the fatal one may still have this call queued. It is cancelled and run
    // now, so it cannot fire again into the new turn.
    CancelInvoke("turnOffHeadParticales");
    turnOffHeadParticales();
    engine::SetActive(punchBtn, true);
    // Brings back the slap control, and the marker if play has begun.
    EnablePlayer();
}
