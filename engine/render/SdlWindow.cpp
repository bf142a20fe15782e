/*
 * Sets up one of two drawing targets and tears it down again. The off-screen path needs only a
 * surface and a software renderer over it, so SDL video is never started there. The window path
 * sets hints, starts video, then makes the window and its renderer, in that order. Both paths end
 * by setting blending and measuring the frame, and the later calls tell them apart by whether the
 * surface or the window is null.
 */
#include "engine/render/SdlWindow.h"

#include "engine/core/Log.h"
#include "engine/render/SdlVideoStart.h"

#include <filesystem>

namespace engine {
namespace {

// True when the machine has a GPU the X or Wayland server can hand to OpenGL.
bool HasGpuRenderNode() {
    std::error_code ec;
    // With the error code passed, a missing /dev/dri yields an empty walk instead of an exception.
    // The rfind at position 0 is a prefix test: renderD128 matches, card0 does not.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

} // namespace

// Frees in reverse order of creation, since the renderer draws into the surface or window. Handles
// left null by an Open that failed midway are skipped.
SdlWindow::~SdlWindow() {
    if (Sdl) SDL_DestroyRenderer(Sdl);
    if (Surface) SDL_FreeSurface(Surface);
    if (Win) SDL_DestroyWindow(Win);
    if (VideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Status SdlWindow::Open(const RenderSettings& settings, bool offscreen) {
    auto fail = [](std::string why) { return engine::Fail(std::move(why)); };
    if (offscreen) {
        Surface = SDL_CreateRGBSurfaceWithFormat(0, settings.Width, settings.Height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!Surface) return fail(std::string("cannot make the off-screen frame: ") + SDL_GetError());
        Sdl = SDL_CreateSoftwareRenderer(Surface);
        if (!Sdl) return fail(std::string("cannot make the software renderer: ") + SDL_GetError());
        SoftwareRenderer = true;
    } else {
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // touches arrive once, as touches
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        // SDL reads this hint as video starts, so it must be set before StartSdlVideo.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        if (!HasGpuRenderNode()) {
            // Without a GPU every OpenGL is Mesa's software rasteriser, which loads LLVM (some
            // 70 MB and 200 ms at start) to draw slower than SDL's own software renderer. The
            // environment (SDL_RENDER_DRIVER, SDL_FRAMEBUFFER_ACCELERATION) still decides.
            SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
            SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        }
        if (StartSdlVideo() != 0)
            return fail(std::string("cannot start SDL video: ") + SDL_GetError());
        VideoStarted = true;
        Win = SDL_CreateWindow(settings.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.Width,
                               settings.Height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
        if (!Win) return fail(std::string("cannot open a window: ") + SDL_GetError());
        Uint32 flags = SDL_RENDERER_ACCELERATED | (settings.VSync ? SDL_RENDERER_PRESENTVSYNC : 0);
        Sdl = SDL_CreateRenderer(Win, -1, flags);
        if (!Sdl) Sdl = SDL_CreateRenderer(Win, -1, SDL_RENDERER_SOFTWARE);
        if (!Sdl) return fail(std::string("cannot make a renderer for the window: ") + SDL_GetError());
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(Sdl, &info);
        // Asked of the renderer itself, because the driver hint can make even the first,
        // accelerated request return the software one.
        SoftwareRenderer = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        Log::Info(std::string("drawing with SDL's ") + (info.name ? info.name : "?") + " renderer");
    }
    SDL_SetRenderDrawBlendMode(Sdl, SDL_BLENDMODE_BLEND);
    SyncFrameSize();
    return {};
}

void SdlWindow::SyncFrameSize() {
    if (Surface) {
        FrameW = Surface->w;
        FrameH = Surface->h;
    } else if (Sdl) {
        // Output size is in pixels: a 1280x720 window on a 2x high-DPI display can report
        // 2560x1440.
        SDL_GetRendererOutputSize(Sdl, &FrameW, &FrameH);
    }
}

// Needs a successful Open, since without a surface it asks the window.
Uint32 SdlWindow::PixelFormat() const { return Surface ? Surface->format->format : SDL_GetWindowPixelFormat(Win); }

void SdlWindow::ToggleFullscreen() {
    if (!Win) return;
    const bool full = (SDL_GetWindowFlags(Win) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(Win, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SyncFrameSize();
}

} // namespace engine
