/*
 * Saves the frame as a PNG, straight from the surface when off-screen and otherwise through pixels
 * read back from the renderer.
 */
#include "engine/render/SdlScreenshot.h"

#include "engine/render/PngFile.h"
#include "engine/render/SdlWindow.h"
#include "engine/storage/FileSystem.h"

#include <SDL.h>

namespace engine {

// Draws still held by the recorder have to be flushed beforehand, as SdlRenderBackend::SavePng
// does.
Status SaveFramePng(const SdlWindow& frame, const std::string& file) {
    // A failure here is dropped; the caller gets the status of the later steps.
    if (auto parent = FileSystem::Parent(file); !parent.empty()) (void)FileSystem::CreateDirectories(parent);
    if (SDL_Surface* offscreen = frame.Offscreen()) {
        return WritePng(offscreen, file);
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, frame.Width(), frame.Height(), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return Fail(std::string("cannot make a screenshot surface: ") + SDL_GetError());
    Status written;
    if (SDL_RenderReadPixels(frame.Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0)
        written = Fail(std::string("cannot read the frame: ") + SDL_GetError());
    else
        written = WritePng(s, file);
    SDL_FreeSurface(s);
    return written;
}

} // namespace engine
