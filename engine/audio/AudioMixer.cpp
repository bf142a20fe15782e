/*
 * Stores the group volumes and headroom gain that the audio system multiplies into each voice's
 * volume.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/core/Context.h"

namespace engine {

AudioMixer& AudioMixer::Get() { return Context::Current().Mixer; }

// Stored unclamped: 1.5 reads back as 1.5, and the audio system limits it to 1 when working out a
// voice's volume.
bool AudioMixer::SetFloat(std::string_view parameter, float value) {
    if (parameter == "MusicVolume") Music = value;
    else if (parameter == "SFXVolume") Effects = value;
    else return false;
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
    if (parameter == "MusicVolume") value = Music;
    else if (parameter == "SFXVolume") value = Effects;
    else return false;
    return true;
}

float AudioMixer::GroupVolume(AudioGroup group) const { return group == AudioGroup::Music ? Music : Effects; }

void AudioMixer::SetHeadroom(float gain) { HeadroomGain = Clamp01(gain); }

} // namespace engine
