/*
 * Opens one library at most once, guarded by the once_flag, and resolves names in it; Find and
 * Explain both go through Load, so either may be called first.
 */
#include "engine/core/SystemLibrary.h"

#include <dlfcn.h>

namespace engine {

void SystemLibrary::Load() {
    std::call_once(Once, [this] {
        Handle = ::dlopen(File, RTLD_NOW | RTLD_LOCAL);
        if (!Handle) {
            // Kept as text now, since later dl calls can replace the loader's message.
            const char* why = ::dlerror();
            Error = std::string(What) + " cannot be loaded: " + (why ? why : "unknown reason");
        }
    });
}

void* SystemLibrary::Find(const char* name) {
    Load();
    return Handle ? ::dlsym(Handle, name) : nullptr;
}

void SystemLibrary::Explain(const char* name) {
    Load();
    if (Handle)
        SDL_SetError("%s has no %s", What, name);
    else
        SDL_SetError("%s", Error.c_str());
}

} // namespace engine
