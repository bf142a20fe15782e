// Parts of a resize made alone match SDL_SoftStretchLinear's whole resize pixel for pixel:
// huge resized stage images keep only the part on the frame and must draw exactly as before.
#include "engine/render/LinearStretch.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Fills a surface with repeatable noise: the generator wraps at 32 bits, so the same seed gives
// the same image on every run. Rows are reached through the pitch, which may be wider than w * 4
// bytes. The format must have 32 bits per pixel, and the caller frees the surface.
SDL_Surface* Noise(int w, int h, Uint32 format, std::uint32_t seed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = seed;
        }
    }
    return s;
}

// Part is measured in pixels of the resized image, not of the source, and must lie within DstW by
// DstH. In the first case 1044 + 1280 = 2324 fits in 3368, and 587 + 720 = 1307 fits in 1895.
struct Case {
    int SrcW, SrcH, DstW, DstH;
    SDL_Rect Part;
};

TEST(LinearStretch, PartsMatchSdlsWholeResize) {
    const Case cases[] = {
        {1920, 1080, 3368, 1895, {1044, 587, 1280, 720}}, // the stage backdrop zoomed in
        {192, 42, 2089, 457, {0, 0, 2089, 457}},          // whole, upscaled, odd sizes
        {192, 42, 2089, 457, {1900, 400, 189, 57}},       // the bottom-right corner (edge pixels repeated)
        {64, 48, 31, 17, {0, 0, 31, 17}},                 // downscaled
        {2, 2, 9, 7, {3, 2, 4, 5}},                       // smallest source
        {33, 29, 33, 100, {0, 10, 33, 60}},               // one axis unscaled
        {301, 90, 40, 23, {0, 0, 40, 23}},                // shrunk past half: many columns per pixel
        {301, 90, 517, 23, {258, 3, 259, 20}},            // an odd count of columns ending at the last
        {97, 61, 151, 83, {1, 1, 3, 80}},                 // narrower than four pixels
    };
    // Both formats have 32 bits per pixel, but RGB888 has no alpha: its top byte is unused and
    // holds noise here, which must not leak into the result.
    for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.SrcW << "x" << c.SrcH << " -> " << c.DstW << "x" << c.DstH
                                            << " part " << c.Part.x << "," << c.Part.y << " " << SDL_GetPixelFormatName(format));
            SDL_Surface* src = Noise(c.SrcW, c.SrcH, format, 7u + Uint32(c.DstW));
            // SDL's linear stretch needs source and target in the same format, so the reference is
            // made from an ARGB copy while the function under test reads src directly.
            SDL_Surface* argb = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, c.DstW, c.DstH, 32, SDL_PIXELFORMAT_ARGB8888);
            ASSERT_EQ(SDL_SoftStretchLinear(argb, nullptr, whole, nullptr), 0) << SDL_GetError();
            // Holds only the part, packed without padding: 1280 * 720 pixels in the first case
            // instead of 3368 * 1895. Pixel (x, y) here is compared with (Part.x + x, Part.y + y)
            // of the whole resize.
            std::vector<Uint32> part(std::size_t(c.Part.w) * c.Part.h);
            ASSERT_TRUE(engine::StretchLinearPart(*src, c.DstW, c.DstH, c.Part, part.data(), c.Part.w * 4));
            int wrong = 0;
            for (int y = 0; y < c.Part.h; ++y) {
                const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(whole->pixels) +
                                                                  (c.Part.y + y) * whole->pitch);
                for (int x = 0; x < c.Part.w; ++x) {
                    Uint32 expected = row[c.Part.x + x];
                    if (format == SDL_PIXELFORMAT_RGB888) expected |= 0xff000000u; // no alpha: opaque
                    // The counter goes up only on a mismatch. The first three are printed and the
                    // rest just counted, so one bad case can't flood the log.
                    if (part[std::size_t(y) * c.Part.w + x] != expected && wrong++ < 3)
                        ADD_FAILURE() << "at " << x << "," << y << std::hex << ": " << part[std::size_t(y) * c.Part.w + x]
                                      << " != " << expected;
                }
            }
            EXPECT_EQ(wrong, 0);
            SDL_FreeSurface(whole);
            SDL_FreeSurface(argb);
            SDL_FreeSurface(src);
        }
    }
}

TEST(LinearStretch, RefusesWhatItCannotResize) {
    // One pixel wide, below the 2 by 2 that is the smallest source in the cases above.
    SDL_Surface* one = SDL_CreateRGBSurfaceWithFormat(0, 1, 5, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* rgb24 = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 24, SDL_PIXELFORMAT_RGB24);
    SDL_Surface* ok = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    std::vector<Uint32> out(64 * 64);
    EXPECT_FALSE(engine::StretchLinearPart(*one, 10, 10, {0, 0, 10, 10}, out.data(), 40));
    EXPECT_FALSE(engine::StretchLinearPart(*rgb24, 10, 10, {0, 0, 10, 10}, out.data(), 40));
    EXPECT_FALSE(engine::StretchLinearPart(*ok, 10, 10, {5, 5, 6, 5}, out.data(), 40)); // past the right edge
    EXPECT_FALSE(engine::StretchLinearPart(*ok, 10, 10, {-1, 0, 4, 4}, out.data(), 40));
    // 5 + 5 = 10 ends exactly on the right and bottom edges and is accepted, so the refusals just
    // above come from the part and not from the surface. The pitch of 40 bytes is also wider than
    // the part's 20, which is allowed.
    EXPECT_TRUE(engine::StretchLinearPart(*ok, 10, 10, {5, 5, 5, 5}, out.data(), 40));
    SDL_FreeSurface(ok);
    SDL_FreeSurface(rgb24);
    SDL_FreeSurface(one);
}

} // namespace
