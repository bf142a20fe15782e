#pragma once
// The audio settings panel (LMC_GameSettings): a music and an effects slider, "SAVE" and
// "DISCARD". Built under a UI parent (a Canvas or an element of one), filling it, with a
// layout for landscape and one for portrait. It is built inactive; activating it loads the
// saved volumes into the sliders, and both buttons close it again.
namespace engine {
class GameObject;
}

namespace Halcyra::Loomcraft::Content {

// Object names below the panel, for input scripts and tests:
//   SettingsScreen/Window/MusicSlider, SettingsScreen/Window/SFXSlider,
//   SettingsScreen/Window/SaveButton, SettingsScreen/Window/DiscardButton
inline constexpr const char* SettingsPanelName = "SettingsScreen";

engine::GameObject* BuildSettingsPanel(engine::GameObject* parent);

} // namespace Halcyra::Loomcraft::Content
