#pragma once
// A layer drawn above every scene and kept across scene loads: a root canvas at the top of
// the sort order in the scene of kept objects. What sits on it is drawn over the game's
// canvases (modal alerts and the fader included) and takes taps first; a blocker on it
// swallows every tap on the rest of the screen while it is up, so nothing beneath reacts.
// Overlays that are not part of any scene live here (the desktop's test ads).
//
//   GameObject& root = TopLayer::Root("AdOverlay");
//   GameObject* sheet = TopLayer::AddBlocker(root, "Interstitial", Color::Rgba(0, 0, 0, 200));
//
// Scripts and tests reach the layer's objects by path ("AdOverlay/Interstitial/Close").
#include "engine/core/Math.h"
#include "engine/object/Component.h"

#include <string>

namespace engine {

class GameObject;

class TopLayer {
public:
    // Above the game's canvases, its alerts (1000) and its fader.
    static constexpr int SortOrder = 30000;

    // The layer's root of that name, made on first use and kept across loads.
    static GameObject& Root(const std::string& name);
    // The root when it exists, else null.
    static GameObject* Find(const std::string& name);
    // A full-screen child of `parent` that takes every tap (tinted; transparent by default) and,
    // while it is active, every key but the back key. The back key goes to the BackKey the
    // caller puts on it (or, with none, to whatever was shown before it).
    static GameObject* AddBlocker(GameObject& parent, const std::string& name, Color tint = Color::Rgba(0, 0, 0, 0));
};

// Keeps the game's keys from what is beneath while its object is active (TopLayer::AddBlocker).
class KeyBlocker : public Component {
    SD_COMPONENT(KeyBlocker)
public:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool Blocking = false;
};

} // namespace engine
