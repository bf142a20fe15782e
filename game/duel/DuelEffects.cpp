/*
 * Polls both fighters after the animations and turns changes in their slap counts and fall state
 * into sounds, confetti, camera effects and crowd movement. LateUpdate first records new slaps and
 * falls, then runs the celebration, aim ring and crowd steps, which read the flags and Excitement
 * just set. The fall and celebration flags are never cleared here, so each of those reactions
 * happens once per component. Start must run first, as it stores the ring size, crowd rest
 * positions and slap counts that later frames compare with.
 */
#include "game/duel/DuelEffects.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"
#include "game/core/GameManager.h"
#include "game/duel/AiController.h"
#include "game/duel/AimMovement.h"
#include "game/duel/DuelCamera.h"
#include "game/duel/PlayerControllers.h"
#include "game/duel/SlapRatingPopup.h"
#include "game/scenes/LMC_SFXController.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float Tau = 6.28318530718f;

void PlayJingle(Halcyra::Shared::SoundType sound) {
    using Halcyra::Loomcraft::GameManager;
    using Halcyra::Loomcraft::LMC_SFXController;
    if (!GameManager::Instance().IsSFXControllerAvailable()) return;
    if (auto* controller = LMC_SFXController::Instance()) controller->PlaySingleSFX(sound);
}

// Matches by prefix, so any state name beginning with "Win" counts; a null animator counts as not
// celebrating yet.
bool InWinState(const engine::Animator* anim) {
    return anim && anim->CurrentStateName().rfind("Win", 0) == 0;
}
} // namespace

void DuelEffects::Start() {
    // The pulse overwrites the ring's size, so the original is kept as its base.
    if (auto* ring = AimRing.Get()) AimRingSize = ring->Size;
    Strips.clear();
    for (const auto& crowd : Crowds) {
        auto* c = crowd.Get();
        if (!c) continue;
        float phase = 0.f;
        for (const auto& child : c->Children()) {
            Strips.push_back(
                {engine::Handle<engine::GameObject>(child.get()), child->Local.LocalPosition, phase});
            // Phases are in radians and restart for each crowd; neighbouring strips are 2.1 apart
            // so they do not move in step.
            phase += 2.1f;
        }
    }
    // Starting from the current counts keeps earlier slaps from being taken for new ones on the
    // first frame.
    if (auto* p = Player.Get()) SeenPlayerSlaps = p->SlapsDealt();
    if (auto* o = Opponent.Get()) SeenOpponentSlaps = o->SlapsDealt();
}

void DuelEffects::LateUpdate() {
    const float dt = engine::Time::DeltaTime();
    Clock += dt;
    auto* player = Player.Get();
    auto* opponent = Opponent.Get();
    // The helpers called below use Player and Opponent without checking them again, so they depend
    // on this return.
    if (!player || !opponent) return;

    // Contact happens in the animation pass, just before this: the same frame shows it.
    if (player->SlapsDealt() != SeenPlayerSlaps) {
        SeenPlayerSlaps = player->SlapsDealt();
        OnPlayerSlapLanded();
    }
    if (opponent->SlapsDealt() != SeenOpponentSlaps) {
        SeenOpponentSlaps = opponent->SlapsDealt();
        Excitement = 1.f;
    }
    if (opponent->HasFallen() && !OpponentDown) {
        OpponentDown = true;
        OnFall(true);
    }
    if (player->HasFallen() && !PlayerDown) {
        PlayerDown = true;
        OnFall(false);
    }
    // Runs after the fall flags are updated so that it sees a fall from this same frame.
    WatchCelebration();
    AnimateAimRing();
    AnimateCrowds(dt);
}

void DuelEffects::OnPlayerSlapLanded() {
    Excitement = 1.f;
    std::string zone;
    // Stays empty without an aim marker, in which case the camera does not shake and the popup is
    // asked to show an empty zone.
    std::optional<FaceZoneRow> row;
    if (auto* marker = Player->AimIndecator.Get())
        if (auto* aim = marker->GetComponent<AimMovement>()) {
            zone = aim->hitPoint; // the zone this slap was rated on
            row = aim->hitZone;
        }
    // Counts only the ratings the popup reports as shown.
    if (auto* popup = RatingPopup.Get(); popup && popup->Show(zone)) ++Ratings;
    if (row && row->Word == "Perfect")
        if (auto* camera = Camera.Get()) camera->Shake(PerfectShake, PerfectShakeTime);
}

void DuelEffects::OnFall(bool playerWon) {
    if (auto* camera = Camera.Get()) camera->KeepFightersInView = true;
    if (!playerWon) return;
    // The crowd erupts at the knockout itself.
    if (auto* cheer = CrowdCheer.Get()) {
        cheer->Play();
        CheerPlayed = true;
    }
}

// The winner celebrates once its own slap has played out; the party starts with it.
void DuelEffects::WatchCelebration() {
    if (CelebrationStarted || (!OpponentDown && !PlayerDown)) return;
    // If both fighters are down, the else branch applies: no confetti, and the level-failed jingle
    // waits for the opponent's win state.
    if (OpponentDown && !PlayerDown) {
        if (!InWinState(Player->Anim())) return;
        CelebrationStarted = true;
        for (auto& handle : Confetti)
            if (auto* c = handle.Get()) c->Play();
        if (!JingleDone) PlayJingle(Halcyra::Shared::SoundType::LevelComplete);
    } else {
        if (!InWinState(Opponent->Anim())) return;
        CelebrationStarted = true;
        if (!JingleDone) PlayJingle(Halcyra::Shared::SoundType::LevelFailed);
    }
    JingleDone = true;
}

void DuelEffects::AnimateAimRing() {
    auto* ring = AimRing.Get();
    if (!ring || !ring->IsActiveAndEnabled()) return;
    // With the default AimPulse of 0.08 the factor runs from 0.92 to 1.08, and it scales the
    // stored size so the ring cannot drift.
    const float k = 1.f + AimPulse * std::sin(Clock * AimPulseRate * Tau);
    ring->Size = AimRingSize * k;
}

void DuelEffects::AnimateCrowds(float dt) {
    // Falls in a straight line from 1 to 0 over CrowdCalm seconds; the 0.01 floor avoids dividing
    // by zero.
    Excitement = std::max(0.f, Excitement - dt / std::max(0.01f, CrowdCalm));
    const bool partying = OpponentDown && !PlayerDown;
    // A close duel keeps the crowd on its toes.
    float tension = 0.f;
    if (auto* slider = Opponent->HealtSlider.Get(); slider && slider->NormalizedValue() < 0.5f)
        tension = 0.25f;
    if (auto* slider = Player->HealtSlider.Get(); slider && slider->NormalizedValue() < 0.5f) tension = 0.25f;
    // Squaring makes the jumps fade quickly at first: 0.7 s after a slap, with CrowdCalm at 1.4,
    // Excitement is 0.5 and heat 0.25, which is also the level a close duel holds.
    const float heat = partying ? 1.f : std::max(tension, Excitement * Excitement);
    for (auto& strip : Strips) {
        auto* o = strip.Object.Get();
        if (!o) continue;
        const float sway = CrowdSway * std::sin(Clock * 1.3f * Tau + strip.Phase);
        // The absolute value keeps jumps upward and gives two hops per sine cycle, so 3.2 means
        // 6.4 hops a second.
        const float jump =
            CrowdJump * heat * std::fabs(std::sin(Clock * (partying ? 2.4f : 3.2f) * Tau + strip.Phase));
        // Offsets are added to the stored rest position, not the current one, so they do not pile
        // up.
        o->Local.LocalPosition = strip.Rest + engine::Vec2{0.f, sway + jump};
    }
}
