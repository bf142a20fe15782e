#pragma once
// A system library the program is not linked with, opened the first time one of its calls is
// made. SDL's satellite libraries pull in a dozen more each (image codecs, font shaping,
// sound decoders) that a headless start never uses, and loading them was a large part of it.
// The engine defines each call it makes, with the library's own declaration, and forwards it
// through SD_SYSTEM_LIBRARY_CALL; the library is loaded with its symbols kept to itself.
// When it cannot be loaded a call fails the way the library's own does when it fails, and
// SDL_GetError (which is IMG_GetError, TTF_GetError and Mix_GetError) says why.
#include <SDL.h>

#include <mutex>
#include <string>

namespace engine {

class SystemLibrary {
public:
    // `file` is the library's run-time name (its soname), found on the system's search path;
    // `what` names it in messages.
    SystemLibrary(const char* file, const char* what) : File(file), What(what) {}
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    // The library's own `name`, or nullptr. The library is loaded by the first ask (once).
    void* Find(const char* name);
    // Sets SDL's error to why `name` cannot be called.
    void Explain(const char* name);

private:
    void Load();

    const char* File;
    const char* What;
    std::once_flag Once;
    void* Handle = nullptr;
    std::string Error;
};

} // namespace engine

// Defines `name` to forward to the library `library()` returns. The call is looked up on its
// first use; one that cannot be made sets SDL's error, each time, and returns `failed`.
#define SD_SYSTEM_LIBRARY_CALL(library, result, name, params, args, failed)                                  \
    extern "C" result SDLCALL name params {                                                                  \
        static const auto call = reinterpret_cast<decltype(&name)>(library().Find(#name));                   \
        if (!call) {                                                                                         \
            library().Explain(#name);                                                                        \
            return failed;                                                                                   \
        }                                                                                                    \
        return call args;                                                                                    \
    }
