#pragma once
// The game's sounds as the sound controller is authored with them: one clip per SoundType,
// the two music loops and their volumes, and the ramp length.
#include "game/core/SharedEnums.h"

#include <string>
#include <string_view>

namespace engine {
class GameObject;
}

namespace Halcyra::Loomcraft {
class LMC_SFXController;
}

namespace Halcyra::Loomcraft::Content {

// Resource path of the clip for a sound ("Audio/SlapSound" -> resources/Audio/SlapSound.wav);
// empty for a value that is not a SoundType.
std::string_view ClipFor(Shared::SoundType type);

inline constexpr float SoundFadeDuration = 0.5f;
inline constexpr float MenusMusicVolume = 0.8f;
inline constexpr float GamePlayVolume = 0.6f;
// Every clip is made to peak at -3 dBFS (0.71 of full scale). The loudest moment of a duel is
// a slap, the fighter's shout and the crowd's cheer at once over the duel music: 3.6 clips'
// worth of peaks, so each voice plays at 0.38 of its volume and even peaks that meet stay
// below full scale.
inline constexpr float MixHeadroom = 0.38f;
inline constexpr std::string_view SFXControllerName = "SFXController";

// Creates the persistent sound-controller object (a music and an effects source and the
// controller with its clips) as a root of the active scene. When a controller already lives
// the new one destroys itself at once and null is returned.
LMC_SFXController* CreateSFXController();

} // namespace Halcyra::Loomcraft::Content
