// SDL_image, opened the first time a picture is read or written. With its codecs (PNG, JPEG,
// TIFF and what TIFF pulls in, WebP) it was several of the libraries a headless start
// mapped, while a start that draws nothing reads no picture.
#include "engine/core/SystemLibrary.h"

#include <SDL_image.h>

namespace {

engine::SystemLibrary& Images() {
    static engine::SystemLibrary library("libSDL2_image-2.0.so.0", "SDL_image");
    return library;
}

} // namespace

SD_SYSTEM_LIBRARY_CALL(Images, int, IMG_Init, (int flags), (flags), 0)
SD_SYSTEM_LIBRARY_CALL(Images, void, IMG_Quit, (void), (), )
SD_SYSTEM_LIBRARY_CALL(Images, SDL_Surface*, IMG_Load, (const char* file), (file), nullptr)
SD_SYSTEM_LIBRARY_CALL(Images, SDL_Surface*, IMG_Load_RW, (SDL_RWops * src, int freesrc), (src, freesrc),
                       nullptr)
SD_SYSTEM_LIBRARY_CALL(Images, int, IMG_SavePNG, (SDL_Surface * surface, const char* file), (surface, file),
                       -1)
SD_SYSTEM_LIBRARY_CALL(Images, int, IMG_SavePNG_RW, (SDL_Surface * surface, SDL_RWops* dst, int freedst),
                       (surface, dst, freedst), -1)
