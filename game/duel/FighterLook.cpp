/*
 * Switches one character's head sprites so that a single one shows, and pushes its rag doll over.
 */
#include "game/duel/FighterLook.h"

#include "engine/object/MethodRegistry.h"
#include "engine/physics/RagDoll.h"

namespace {
// FallAsRagDoll invokes "Knock" by this string, so the two must match.
const bool Registered = engine::RegisterMethods<FighterLook>({{"ShowKO", &FighterLook::ShowKO}, {"Knock", &FighterLook::Knock}});

} // namespace

void FighterLook::ShowKO() {
    engine::SetActive(HeadIdle, false);
    engine::SetActive(HeadHit, false);
    engine::SetActive(HeadKO, true);
}

void FighterLook::ShowIdle() {
    engine::SetActive(HeadKO, false);
    engine::SetActive(HeadHit, false);
    engine::SetActive(HeadIdle, true);
}

void FighterLook::Knock() {
    // Backwards and a little up, turning about the head so the body topples.
    engine::RagDoll doll(Owner());
    // Facing 1 with lift 0.35 normalizes to about (-0.94, 0.33), leaving KnockImpulse alone to set
    // the strength.
    const engine::Vec2 direction = engine::Vec2{-Facing, KnockLift}.Normalized();
    doll.Knock(direction, KnockImpulse, HeadBody ? &HeadBody->Owner() : nullptr);
}
