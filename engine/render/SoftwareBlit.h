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

#include <vector>

namespace engine {

// Draws a Copy call onto `frame` (ARGB8888 or RGB888) within `clip` (the renderer's clip as
// it applies it, inside the frame). False when the call is one this does not cover (SDL then
// draws it; nothing has been touched): a source texture that is not a streaming ARGB8888 or
// RGB888 one, a turn by a multiple of 90 degrees, a mirrored or turned unblended draw, a
// scaled draw cut by the clip, or any blend mode but none and blend.
[[nodiscard]] bool BlitCopyLikeSdl(SDL_Surface& frame, const SDL_Rect& clip, const SdlDrawCall& call);

// A draw worked out ahead, to be drawn later with the draws around it: the frame's clear, the
// stage under it, a dimmer, the dialog over the dimmer and its text are then gone over row by
// row, each row read from and written to memory once instead of once per draw. Each pixel
// goes through the draws that cover it in their order with the same sums as when they are
// drawn one by one, so the frame comes out the same.
struct StackedDraw {
    enum class Kind { Clear, Fill, Image, Triangle } Type = Kind::Image;
    SDL_Rect Shown{}; // the frame pixels it touches, inside the frame
    // Image: the source pixel for Shown's top left and the source's pitch; how it lands
    // (SoftwareBlit.cpp's Op) and whether source and frame share a format.
    const Uint8* Pixels = nullptr;
    int Pitch = 0;
    int Blend = 0;
    bool SameFormat = false;
    // Image: the tint. Fill: the see-through colour (blended as SDL blends a filled
    // rectangle). Clear: the colour, written as it is. Triangle: its one colour.
    SDL_Color Colour{255, 255, 255, 255};
    // Triangle: its corners in SDL's half-pixel steps, and which way round they go.
    int Corner[6] = {};
    bool Clockwise = false;
};

// Works out a Copy call that BlitCopyLikeSdl would draw as an unscaled, unturned and
// unmirrored image with some of it showing; false for any other (draw that one on its own).
[[nodiscard]] bool StackableCopy(const SDL_Surface& frame, const SDL_Rect& clip, const SdlDrawCall& call, StackedDraw& out);

// Works out an SDL_RenderGeometry call of one-coloured triangles without a texture as SDL's
// software renderer draws it with the blend on: pairs of triangles that make an upright
// rectangle filled as a rectangle, every other triangle rasterised with SDL's half-pixel
// steps and top-left rule, then blended. Appends what it draws (maybe nothing) to `out`;
// false for any other call (a texture, colours that vary, corners far off the frame).
[[nodiscard]] bool StackableShape(const SDL_Surface& frame, const SDL_Rect& clip, const SdlDrawCall& call,
                                  std::vector<StackedDraw>& out);

// Draws `count` draws onto `frame`, in order.
void DrawStack(SDL_Surface& frame, const StackedDraw* draws, int count);

} // namespace engine
