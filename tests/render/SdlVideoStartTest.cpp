// The window's video start leaves the environment as it found it: its start-up settings are
// gone again afterwards (nothing the game launches inherits them), and settings the player
// made are kept and used.
#include "engine/render/SdlVideoStart.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

std::optional<std::string> Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

// Runs one video start on the dummy driver with the two variables as given.
void StartWith(const std::optional<std::string>& compose, const std::optional<std::string>& bus) {
    for (auto [name, value] : {std::pair{"XCOMPOSEFILE", compose}, std::pair{"DBUS_SESSION_BUS_ADDRESS", bus}}) {
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ASSERT_EQ(engine::StartSdlVideo(), 0) << SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    EXPECT_EQ(Env("XCOMPOSEFILE"), compose);
    EXPECT_EQ(Env("DBUS_SESSION_BUS_ADDRESS"), bus);
}

TEST(SdlVideoStart, LeavesTheEnvironmentAsItFoundIt) {
    const auto driver = Env("SDL_VIDEODRIVER"), compose = Env("XCOMPOSEFILE"), bus = Env("DBUS_SESSION_BUS_ADDRESS");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    StartWith(std::nullopt, std::nullopt);
    StartWith(std::string("/home/player/.XCompose"), std::string("unix:path=/run/user/1000/bus"));
    StartWith(std::string("/home/player/.XCompose"), std::nullopt);
    for (auto [name, value] : {std::pair{"SDL_VIDEODRIVER", driver}, std::pair{"XCOMPOSEFILE", compose},
                               std::pair{"DBUS_SESSION_BUS_ADDRESS", bus}}) {
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
}

} // namespace
