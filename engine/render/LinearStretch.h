#pragma once
// A part of a bilinear resize, computed without the rest of it: the pixels that
// SDL_SoftStretchLinear would write inside `part` when resizing the whole source to
// dstW x dstH (same sample positions, same 7-bit weights, same rounding), so a copy of just
// the part of a huge resized image that shows on the frame draws exactly like the whole
// copy would. Any 32-bit source with 8-bit channels (a source without alpha reads as
// opaque); the output is ARGB8888.
#include <SDL.h>

namespace engine {

// False when the source is not 32-bit with 8-bit channels, is smaller than 2x2, or the part
// lies outside dstW x dstH.
[[nodiscard]] bool StretchLinearPart(const SDL_Surface& src, int dstW, int dstH, const SDL_Rect& part, Uint32* out,
                                     int outPitch);

} // namespace engine
