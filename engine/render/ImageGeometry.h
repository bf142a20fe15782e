#pragma once
// The geometry behind drawn images and shapes, kept apart from drawing so it can be checked
// alone: nine-slice pieces, the part of a rectangle a horizontal or vertical fill shows, the
// part of an image that covers a rectangle, the polygon of a radial fill, rounded rectangles
// and ellipses.
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

struct SlicePiece {
    Rect Source; // texture pixels
    Rect Dest;   // frame pixels
};

class ImageGeometry {
public:
    // Nine pieces: corners kept at `border` source pixels times `scale`, edges stretched one
    // way, the centre both ways. Borders shrink evenly when the destination is too small.
    // Empty pieces (zero width or height) are left out.
    static std::vector<SlicePiece> NineSlice(Vec2 textureSize, float border, Rect dest, float scale);
    // The part of `dest` shown by a horizontal (from the left, or the right when fromEnd) or
    // vertical (from the bottom, or the top when fromEnd) fill of `amount` (0..1).
    static Rect FillRect(Rect dest, bool vertical, float amount, bool fromEnd);
    // Where an image goes to cover `dest` at one scale both ways: as large as the larger
    // ratio asks, centred on it, so one side matches and the other overflows evenly.
    static Rect Cover(Vec2 textureSize, Rect dest);
    // The polygon of a radial fill as fractions of the rectangle (0..1, origin top-left):
    // the centre first, then the rim from 12 o'clock clockwise (counter-clockwise when
    // fromEnd) over `amount` of a full turn. Empty for amount <= 0.
    static std::vector<Vec2> RadialFill(float amount, bool fromEnd);
    // Outline of a rounded rectangle (radius clamped to half the smaller side), or of an
    // ellipse, centred on the origin; `segments` points per corner / in all.
    static std::vector<Vec2> RoundedRect(Vec2 size, float radius, int segmentsPerCorner = 6);
    static std::vector<Vec2> Ellipse(Vec2 size, int segments = 40);
    // A white w x h rounded rectangle (radius clamped to half the smaller side) with edges
    // softened over one pixel, as ARGB pixels into rows `stride` pixels apart: the mask
    // rounded fills are tinted from.
    static void RoundedMask(int w, int h, float radius, std::uint32_t* out, int stride);
};

} // namespace engine
