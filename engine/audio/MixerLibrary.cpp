// SDL_mixer, opened the first time the sound device is used. The library and its decoders
// (tracker modules, MIDI with FluidSynth and everything under it, Vorbis, FLAC, MP3, Opus)
// are about a fifth of what a start loaded, while headless runs never open the device. The
// program is linked without SDL_mixer: each of its calls the engine makes is defined here
// and goes to the library, loaded with its symbols kept to itself. When it cannot be loaded
// the calls fail the way SDL_mixer's own do (the device does not open, nothing loads or
// plays) and SDL_GetError, which is Mix_GetError, says why.
#include "engine/core/SystemLibrary.h"

#include <SDL_mixer.h>

namespace {

engine::SystemLibrary& Mixer() {
    static engine::SystemLibrary library("libSDL2_mixer-2.0.so.0", "SDL_mixer");
    return library;
}

} // namespace

// `failed` is what SDL_mixer itself returns when the call fails.
#define SD_MIXER_CALL(result, name, params, args, failed) \
    SD_SYSTEM_LIBRARY_CALL(Mixer, result, name, params, args, failed)

SD_MIXER_CALL(int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
              (frequency, format, channels, chunksize), -1)
SD_MIXER_CALL(void, Mix_CloseAudio, (void), (), )
SD_MIXER_CALL(int, Mix_AllocateChannels, (int numchans), (numchans), 0)
SD_MIXER_CALL(Mix_Chunk*, Mix_LoadWAV, (const char* file), (file), nullptr)
SD_MIXER_CALL(Mix_Chunk*, Mix_QuickLoad_RAW, (Uint8 * mem, Uint32 len), (mem, len), nullptr)
SD_MIXER_CALL(void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk), )
SD_MIXER_CALL(int, Mix_RegisterEffect, (int chan, Mix_EffectFunc_t f, Mix_EffectDone_t d, void* arg),
              (chan, f, d, arg), 0)
SD_MIXER_CALL(int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops), (channel, chunk, loops), -1)
SD_MIXER_CALL(int, Mix_Volume, (int channel, int volume), (channel, volume), 0)
SD_MIXER_CALL(int, Mix_HaltChannel, (int channel), (channel), 0)
SD_MIXER_CALL(void, Mix_Pause, (int channel), (channel), )
SD_MIXER_CALL(void, Mix_Resume, (int channel), (channel), )
SD_MIXER_CALL(int, Mix_Playing, (int channel), (channel), 0)
