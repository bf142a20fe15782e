#pragma once
// The fade overlay templates the scene fader instantiates, one per screen orientation:
// "Halcyra/FadeSystem/Fader (Landscape)" and "Halcyra/FadeSystem/Fader (Portrait)".
#include <string_view>

namespace Halcyra::Loomcraft::Content {

inline constexpr std::string_view FaderLandscapePath = "Halcyra/FadeSystem/Fader (Landscape)";
inline constexpr std::string_view FaderPortraitPath = "Halcyra/FadeSystem/Fader (Portrait)";

// How long the overlay takes to cover and to uncover the screen, real seconds.
inline constexpr float FadeOutSeconds = 0.4f;
inline constexpr float FadeInSeconds = 0.4f;

// Registers both templates with engine::Resources (again is harmless).
void RegisterFaderTemplates();

} // namespace Halcyra::Loomcraft::Content
