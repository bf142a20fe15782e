#include "engine/audio/WavFile.h"

#include <SDL.h>

#include <fstream>

namespace engine {

// SDL's loader reads every WAV flavour it knows (PCM, float, ADPCM), skips chunks it does
// not need and keeps only the whole sample frames of a data chunk cut short, so the length
// is that of the samples that will actually sound.
Result<WavInfo> WavFile::Read(const std::string& file) {
    if (!std::ifstream(file, std::ios::binary)) return Fail("cannot open " + file);
    SDL_AudioSpec format{};
    Uint8* samples = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(file.c_str(), &format, &samples, &bytes))
        return Fail(file + " is not a WAV file SDL can read (" + SDL_GetError() + ")");
    SDL_FreeWAV(samples);
    WavInfo info;
    info.Channels = format.channels;
    info.SampleRate = format.freq;
    info.BitsPerSample = SDL_AUDIO_BITSIZE(format.format);
    const double bytesPerSecond = double(format.freq) * format.channels * (info.BitsPerSample / 8);
    if (bytesPerSecond <= 0) return Fail(file + " has no sample rate");
    info.Seconds = double(bytes) / bytesPerSecond;
    return info;
}

} // namespace engine
