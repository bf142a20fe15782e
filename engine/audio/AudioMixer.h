#pragma once
// The mixer: two groups (music and effects) whose volumes are the exposed parameters
// "MusicVolume" and "SFXVolume", used as they are (0 to 1, multiplying each source's volume).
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

private:
    float Music = 1.f;
    float Effects = 1.f;
};

} // namespace engine
