#pragma once
// Where the SDL renderer draws: a window (accelerated when the machine has it, SDL's
// software renderer otherwise) or, for headless frames, an off-screen surface drawn by
// SDL's software renderer, which needs no display at all. Knows the frame's size in pixels.
#include "engine/core/Result.h"
#include "engine/render/RenderSystem.h"

#include <SDL.h>

#include <string>

namespace engine {

class SdlWindow {
public:
    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Opens the window or the off-screen frame and its renderer.
    Status Open(const RenderSettings& settings, bool offscreen);

    SDL_Renderer* Renderer() const { return Sdl; }
    SDL_Window* Window() const { return Win; }        // null off-screen
    SDL_Surface* Offscreen() const { return Surface; } // null in a window
    // True when SDL draws in software (always off-screen; in a window without a GPU).
    bool Software() const { return SoftwareRenderer; }
    int Width() const { return FrameW; }
    int Height() const { return FrameH; }
    // Reads the frame size again (the window was resized or changed screens).
    void SyncFrameSize();
    // The frame's pixel format, for textures drawn into and copied onto it.
    Uint32 PixelFormat() const;
    void ToggleFullscreen();

private:
    bool VideoStarted = false;
    bool SoftwareRenderer = false;
    SDL_Window* Win = nullptr;
    SDL_Surface* Surface = nullptr;
    SDL_Renderer* Sdl = nullptr;
    int FrameW = 0, FrameH = 0;
};

} // namespace engine
