#pragma once
// What the audio backends need to know of a WAV file without decoding it: its format and
// length, read from the RIFF header (the "fmt " and "data" chunks).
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
