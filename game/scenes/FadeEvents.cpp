/*
 * Passes the end of the overlay's fade-out clip on to the live fader; with no fader alive, the
 * event does nothing.
 */
#include "game/scenes/FadeEvents.h"

#include "engine/object/MethodRegistry.h"
#include "game/scenes/FadeSystem.h"

namespace Halcyra::Loomcraft {
namespace {
const bool registered =
    engine::RegisterMethods<FadeEvents>({{"OnFadeCompleted", &FadeEvents::OnFadeCompleted}});
}

void FadeEvents::Awake() {}

void FadeEvents::OnFadeCompleted() {
    if (auto* fader = FadeSystem::Instance()) fader->FadeOutCompleted();
}

} // namespace Halcyra::Loomcraft
