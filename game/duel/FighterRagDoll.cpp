/*
 * Moves a fighter's colliders and bodies between animated and falling states, and runs the whole
 * fall in order: animator off, rag doll on, then look and push.
 */
#include "game/duel/FighterRagDoll.h"

#include "engine/object/GameObject.h"
#include "engine/physics/RigidBody.h"
#include "game/duel/FighterLook.h"

void SwitchRagDoll(const std::vector<engine::Handle<engine::Collider>>& colliders, bool falling,
                   std::string_view keepTag) {
    for (auto& handle : colliders) {
        auto* c = handle.Get();
        // An empty keepTag excludes nothing; otherwise colliders with that tag are skipped along
        // with destroyed ones.
        if (!c || (!keepTag.empty() && c->Owner().Tag == keepTag)) continue;
        c->SetEnabled(falling);
        if (auto* body = c->Owner().GetComponent<engine::RigidBody>()) body->SetKinematic(!falling);
    }
}

void FallAsRagDoll(const std::vector<engine::Handle<engine::Collider>>& colliders, engine::Animator* animator,
                   std::string_view keepTag) {
    if (animator) animator->SetEnabled(false);
    SwitchRagDoll(colliders, true, keepTag);
    // Without an animator the rag doll still falls, but no FighterLook can be found through it.
    if (!animator) return;
    if (auto* look = animator->Owner().GetComponent<FighterLook>()) {
        look->ShowKO();
        // The bodies turn dynamic at the next physics step; the push follows it.
        look->Invoke("Knock", 0.f);
    }
}
