#include "engine/render/SdlVideoStart.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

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
    // D-Bus finds a user session's bus at $XDG_RUNTIME_DIR/bus by itself when no address is
    // named: only where there is none would it launch one.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    const bool userBus = runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
    std::optional<DefaultWhileStarting> bus;
    if (!userBus) bus.emplace("DBUS_SESSION_BUS_ADDRESS", "disabled:");
#endif
    return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

} // namespace engine
