#pragma once
// How the bots and the frame benchmark find and tap what a player sees: only shown objects
// count, and a control is tapped only while it takes taps.
#include <string_view>

namespace engine {
class GameObject;
}

namespace slapduel {

// A shown object called `name` at or below `root` (itself shown), or null.
engine::GameObject* FindShown(engine::GameObject* root, std::string_view name);

// Taps the object's button when the object is shown and the button takes taps; null is allowed.
void ClickIfShown(engine::GameObject* object);

// Whether a full-screen interstitial ad covers the screen; taps its close control once it
// unlocks (a second after it shows), as a player closes it.
bool CloseInterstitialAd();

} // namespace slapduel
