/*
 * Plays the player's side of a duel by looking at the two fighters each frame. Update finds them
 * and resets the duel's state when they are missing, then Watch reports new slaps, reports the
 * fall once and, while the player's turn is open, picks the moment to tap. IdleUntil and
 * NeedsPoses repeat Watch's conditions for callers that want to skip work, so a change to one
 * needs a matching change to the others.
 */
#include "game/autoplay/AutoplayBot.h"

#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "game/duel/AiController.h"
#include "game/duel/AimMovement.h"
#include "game/duel/PlayerControllers.h"

#include <algorithm>

namespace slapduel {

std::optional<BotSkill> ParseBotSkill(std::string_view text) {
    if (text == "perfect") return BotSkill::Perfect;
    if (text == "human") return BotSkill::Human;
    if (text == "random") return BotSkill::Random;
    return std::nullopt;
}

std::string_view ToString(BotSkill skill) {
    switch (skill) {
    case BotSkill::Perfect: return "perfect";
    case BotSkill::Human: return "human";
    default: return "random";
    }
}

std::string AutoplayBot::ZoneAt(float x, float y) {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast({x, y}, hit)) return "";
    // A collider that is not a face zone gives "", the same as hitting nothing.
    if (auto* zone = hit.HitCollider->Owner().GetComponent<FaceZone>()) return std::string(zone->Row.Word);
    return "";
}

namespace {
// What World::FindObjectOfType<T>() finds: the first live one, in creation order, on an
// active object; without walking the world while no component has come or gone.
template <typename T>
T* FirstActive(engine::ComponentsOfType<T>& kept) {
    for (T* c : kept.All())
        if (!c->IsDestroyed() && c->Owner().ActiveInHierarchy()) return c;
    return nullptr;
}
} // namespace

bool AutoplayBot::HasFighters() const { return Player.Get() && Ai.Get(); }

bool AutoplayBot::NeedsPoses() const {
    const auto* player = Player.Get();
    // The update that finds the fighters goes straight on to Watch, which may look under the
    // marker in that same frame.
    if (!player || !Ai.Get()) return true;
    return !DuelOver && TurnOpen(*player);
}

bool AutoplayBot::IdleUntil(engine::IdleHorizon&) const {
    auto* player = dynamic_cast<const PlayerControllers*>(Player.Get());
    auto* ai = dynamic_cast<const AiController*>(Ai.Get());
    if (!player || !ai) return false; // it would look for the fighters
    // Comes before the DuelOver test because Watch still reports a new slap after the duel is
    // decided.
    if (player->SlapsDealt() > PlayerSlaps || ai->SlapsDealt() > OpponentSlaps) return false;
    if (DuelOver) return true;
    if (player->HasFallen() || ai->HasFallen()) return false;
    // InTurn with a closed turn means that Watch has yet to clear it, so that update is not idle.
    return !InTurn && !TurnOpen(*player);
}

// A missing slap control does not close the turn, but a hidden one does. True also promises that
// the marker exists, which Watch relies on when it reads its position.
bool AutoplayBot::TurnOpen(const PlayerControllers& player) {
    if (player.IsSlapPending() || player.HasFallen()) return false;
    auto* marker = player.AimIndecator.Get();
    if (!marker || !marker->ActiveInHierarchy()) return false;
    auto* btn = player.SlapBtn.Get();
    return !btn || btn->ActiveInHierarchy();
}

void AutoplayBot::Tap(PlayerControllers& player) {
    if (auto* marker = player.AimIndecator.Get()) {
        // The zone is read before the press, since the slap is reported only later, when the
        // fighter's count goes up.
        const auto at = marker->WorldPosition();
        PendingZone = ZoneAt(at.X, at.Y);
    }
    if (auto* btn = player.SlapBtn.Get())
        if (auto* button = btn->GetComponent<engine::Button>(); button && button->Interactable) {
            button->Click();
            return;
        }
    player.Punch();
}

void AutoplayBot::Update() {
    auto* player = Player.Get();
    auto* ai = Ai.Get();
    if (!player || !ai) {
        // A new duel (a scene load) brings new fighters.
        player = FirstActive(Players);
        ai = FirstActive(Ais);
        Player = player;
        Ai = ai;
        InTurn = false;
        DuelOver = false;
        PlayerSlaps = OpponentSlaps = 0;
        // Set again each frame until both fighters are there, so the duel's clock starts when the
        // second one is found.
        DuelStarted = engine::Time::Now();
        if (!player || !ai) return;
    }
    Watch(*player, *ai);
}

void AutoplayBot::Watch(PlayerControllers& player, AiController& ai) {
    const double now = engine::Time::Now();
    // Slaps come before the fall, so the blow that ends the duel is included in the counts of its
    // DuelReport.
    if (player.SlapsDealt() > PlayerSlaps) {
        PlayerSlaps = player.SlapsDealt();
        if (OnSlap)
            OnSlap({true, PendingZone.empty() ? "none" : PendingZone, player.PunchDamage, player.playerhealth, ai.Health});
    }
    if (ai.SlapsDealt() > OpponentSlaps) {
        OpponentSlaps = ai.SlapsDealt();
        static constexpr const char* strengths[] = {"strong", "medium", "light"};
        // Keeps the index within the three words: 0 is strong, 1 medium, and 2 or more light.
        const int k = std::clamp(static_cast<int>(ai.punchEffect), 0, 2);
        if (OnSlap) OnSlap({false, strengths[k], ai.PunchDamage, player.playerhealth, ai.Health});
    }

    if (!DuelOver && (player.HasFallen() || ai.HasFallen())) {
        DuelOver = true;
        // If both have fallen by the same update, the duel counts as lost.
        if (OnDuelEnd) OnDuelEnd({ai.HasFallen() && !player.HasFallen(), PlayerSlaps, OpponentSlaps, now - DuelStarted});
    }
    if (DuelOver) return;

    if (!TurnOpen(player)) {
        InTurn = false;
        return;
    }
    if (!InTurn) {
        InTurn = true;
        TurnStarted = now;
        // -1 means no moment has been chosen yet.
        TapAt = -1;
        Patience = Uniform(1.f, 2.5f);
        if (Skill == BotSkill::Random) TapAt = now + Uniform(0.2f, 3.f);
    }
    auto* marker = player.AimIndecator.Get();
    const auto at = marker->WorldPosition();
    switch (Skill) {
    case BotSkill::Perfect:
        if (ZoneAt(at.X, at.Y) == "Perfect") Tap(player);
        return;
    case BotSkill::Human:
        if (TapAt < 0) {
            const auto zone = ZoneAt(at.X, at.Y);
            // Aims for the cheek; the longer the marker avoids it, the less it asks for.
            const double waited = now - TurnStarted;
            // With a patience of 1.5 s, only the cheek will do at first, after 1.5 s Medium will
            // too, and after 3.0 s whatever zone is under the marker.
            const bool settle = waited > Patience, giveUp = waited > 2.0 * Patience;
            // The delay is a reaction time held between 0.12 and 0.5 s, so a draw of 0.07 becomes
            // 0.12. The marker may have moved to another zone by the time of the tap.
            if (zone == "Perfect" || (settle && zone == "Medium") || (giveUp && !zone.empty()))
                TapAt = now + std::clamp(std::normal_distribution<float>(0.28f, 0.08f)(Rng), 0.12f, 0.5f);
        }
        [[fallthrough]];
    case BotSkill::Random:
        if (TapAt >= 0 && now >= TapAt) Tap(player);
        return;
    }
}

} // namespace slapduel
