#pragma once
// Image draws onto the software renderer's frame, done by the backend itself: the same
// pixels, bit for bit, that SDL 2's software renderer makes of the same call, without the
// scratch images it allocates, clears and fills on the way. SDL scales, mirrors and turns an
// image into a scratch image of its whole drawn size and then blends that onto the frame
// (a turning face or limb costs half a millisecond a frame that way); here each frame pixel
// that shows is sampled and blended in one pass, with SDL's own sampling positions and its
// own integer blend arithmetic for each of the paths it would take.
#include "engine/render/SdlDrawCall.h"

#include <SDL.h>

namespace engine {

// Draws a Copy call onto `frame` (ARGB8888 or RGB888) within `clip` (the renderer's clip as
// it applies it, inside the frame). False when the call is one this does not cover (SDL then
// draws it; nothing has been touched): a source texture that is not a streaming ARGB8888 or
// RGB888 one, a turn by a multiple of 90 degrees, a mirrored or turned unblended draw, a
// scaled draw cut by the clip, or any blend mode but none and blend.
[[nodiscard]] bool BlitCopyLikeSdl(SDL_Surface& frame, const SDL_Rect& clip, const SdlDrawCall& call);

} // namespace engine
