#pragma once
// What the audio backends need to know of a WAV file: its format and length, as SDL's WAV
// loader reads it (compressed files report the format they decode to).
#include "engine/core/Result.h"

#include <string>

namespace engine {

struct WavInfo {
    int Channels = 0;
    int SampleRate = 0;
    int BitsPerSample = 0;
    double Seconds = 0; // data bytes / bytes per second
};

class WavFile {
public:
    // The file's format and length; fails with the reason when SDL cannot read it.
    static Result<WavInfo> Read(const std::string& file);
};

} // namespace engine
