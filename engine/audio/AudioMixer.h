#pragma once
// The mixer: two groups (music and effects) whose volumes are the exposed parameters
// "MusicVolume" and "SFXVolume", used as they are (0 to 1, multiplying each source's volume),
// and the headroom every voice leaves: the device adds the voices that sound at once and
// clips what passes full scale, so the clips that can sound together at their loudest must
// add up below it.
#include "engine/audio/AudioSource.h"

#include <string_view>

namespace engine {

class AudioMixer {
public:
    static AudioMixer& Get();
    // False when the parameter is not exposed.
    bool SetFloat(std::string_view parameter, float value);
    bool GetFloat(std::string_view parameter, float& value) const;
    float GroupVolume(AudioGroup group) const;
    // Every voice plays at this share of its volume (0 to 1; 1 leaves no headroom).
    void SetHeadroom(float gain);
    float Headroom() const { return HeadroomGain; }

private:
    float Music = 1.f;
    float Effects = 1.f;
    float HeadroomGain = 1.f;
};

} // namespace engine
