#pragma once
// The rag-doll switch both fighters share: their gathered colliders enabled with dynamic
// bodies (falling), or disabled with kinematic bodies (animated). Colliders tagged `keepTag`
// (the opponent's face zones) are left exactly as they are.
#include "engine/anim/Animator.h"
#include "engine/object/Object.h"
#include "engine/physics/Collider.h"

#include <string_view>
#include <vector>

void SwitchRagDoll(const std::vector<engine::Handle<engine::Collider>>& colliders, bool falling,
                   std::string_view keepTag = {});
// The fall: the animator stops first (so it cannot pull the bones back), the rag doll
// switches on, and the fighter's look shows the knock-out and gives the body its push.
void FallAsRagDoll(const std::vector<engine::Handle<engine::Collider>>& colliders, engine::Animator* animator,
                   std::string_view keepTag = {});
