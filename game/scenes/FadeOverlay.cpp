#include "game/scenes/FadeOverlay.h"

#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Canvas.h"

#include <algorithm>

namespace Halcyra::Loomcraft {

void FadeOverlay::LateUpdate() {
    auto* anim = Owner().GetComponent<engine::Animator>();
    if (!anim) return;
    const std::string& state = anim->CurrentStateName();
    const float t = engine::Clamp01(anim->NormalizedTime());
    // Covering again while uncovering goes on from the opacity the overlay has, so the
    // picture never flickers; uncovering always starts from a covered screen.
    if (state == FadeOutState)
        Alpha = std::max(Alpha, t);
    else if (state == FadeInState)
        Alpha = 1.f - t;
    else if (state == CoveredState)
        Alpha = 1.f;
    else
        Alpha = 0.f;

    if (auto* group = Owner().GetComponent<engine::CanvasGroup>()) {
        group->Alpha = Alpha;
        group->BlocksRaycasts = Alpha > 0.f;
    }
    // The emblem shows over the last stretch of the cover only.
    if (auto* emblem = Emblem.Get()) emblem->Alpha = engine::Clamp01((Alpha - 0.85f) / 0.15f);
    for (auto& child : Owner().Children())
        child->SetActive(Alpha > 0.f);
}

} // namespace Halcyra::Loomcraft
