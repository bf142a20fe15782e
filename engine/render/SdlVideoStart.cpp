#include "engine/render/SdlVideoStart.h"

#include <SDL.h>

#include <cstdlib>

namespace engine {
namespace {

// Sets `name` to `value` while it lives, when the environment does not set it already.
class DefaultWhileStarting {
public:
    DefaultWhileStarting(const char* name, const char* value) : Name(name) {
        if (std::getenv(name) == nullptr) Set = setenv(name, value, 0) == 0;
    }
    ~DefaultWhileStarting() {
        if (Set) unsetenv(Name);
    }
    DefaultWhileStarting(const DefaultWhileStarting&) = delete;
    DefaultWhileStarting& operator=(const DefaultWhileStarting&) = delete;

private:
    const char* Name;
    bool Set = false;
};

} // namespace

int StartSdlVideo() {
    // Only where X11 may be the video driver: elsewhere neither setting means anything.
#if defined(__linux__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
    DefaultWhileStarting compose("XCOMPOSEFILE", "/dev/null");
    DefaultWhileStarting bus("DBUS_SESSION_BUS_ADDRESS", "disabled:");
#endif
    return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

} // namespace engine
