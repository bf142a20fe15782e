#include "engine/render/SdlScreenshot.h"

#include "engine/render/PngFile.h"
#include "engine/render/SdlWindow.h"
#include "engine/storage/FileSystem.h"

#include <SDL.h>

namespace engine {

std::string SaveFramePng(const SdlWindow& frame, const std::string& file) {
    if (auto parent = FileSystem::Parent(file); !parent.empty()) (void)FileSystem::CreateDirectories(parent);
    if (SDL_Surface* offscreen = frame.Offscreen()) {
        return WritePng(offscreen, file);
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, frame.Width(), frame.Height(), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return std::string("cannot make a screenshot surface: ") + SDL_GetError();
    std::string error;
    if (SDL_RenderReadPixels(frame.Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0)
        error = std::string("cannot read the frame: ") + SDL_GetError();
    else
        error = WritePng(s, file);
    SDL_FreeSurface(s);
    return error;
}

} // namespace engine
