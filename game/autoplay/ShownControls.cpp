/*
 * Looks up objects by name and taps buttons through their own Click, passing over whatever is
 * hidden or not interactable.
 */
#include "game/autoplay/ShownControls.h"

#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"

namespace slapduel {

engine::GameObject* FindShown(engine::GameObject* root, std::string_view name) {
    // A hidden object ends the search of its whole branch.
    if (!root || !root->ActiveInHierarchy()) return nullptr;
    if (root->Name == name) return root;
    for (const auto& child : root->Children())
        if (auto* found = FindShown(child.get(), name)) return found;
    return nullptr;
}

void ClickIfShown(engine::GameObject* object) {
    if (!object || !object->ActiveInHierarchy()) return;
    if (auto* button = object->GetComponent<engine::Button>(); button && button->Interactable) button->Click();
}

bool CloseInterstitialAd() {
    auto* ad = engine::GameObject::FindByPath("AdOverlay/Interstitial", false);
    if (!ad || !ad->ActiveInHierarchy()) return false;
    ClickIfShown(FindShown(ad, "Close"));
    // Also true while Close is still locked, so FighterChange::Step waits instead of tapping
    // beneath the ad.
    return true;
}

} // namespace slapduel
