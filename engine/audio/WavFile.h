#pragma once
// What the audio backends need to know of a WAV file: its format and length, as SDL's WAV
// loader reads it (compressed files report the format they decode to).
#include <string>

namespace engine {

struct WavInfo {
    bool Ok = false;
    std::string Error;
    int Channels = 0;
    int SampleRate = 0;
    int BitsPerSample = 0;
    double Seconds = 0; // data bytes / bytes per second
};

class WavFile {
public:
    static WavInfo Read(const std::string& file);
};

} // namespace engine
