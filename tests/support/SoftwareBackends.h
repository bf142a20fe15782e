#pragma once
// The two software frames the drawing tests compare with SDL's own drawing: an off-screen
// target (headless runs) and a window's surface under the dummy video driver, which has no
// alpha channel, like most X servers' windows.
#include "engine/render/SdlRenderBackend.h"

#include <stdlib.h>

namespace testsupport {

inline engine::RenderSettings SoftwareFrame(engine::RenderMode mode, int width, int height) {
    engine::RenderSettings settings;
    settings.Mode = mode;
    settings.Width = width;
    settings.Height = height;
    settings.VSync = false;
    return settings;
}

// Starts `sdl` (made with SdlRenderBackend(false)) on a software-drawn dummy window.
inline engine::Status StartSoftwareWindow(engine::SdlRenderBackend& sdl, int width, int height) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    return sdl.Init(SoftwareFrame(engine::RenderMode::Window, width, height));
}

} // namespace testsupport
