#pragma once
// A PNG screenshot read back for sampling: pixels, and how many in a rectangle are near a
// colour. Shot tests check what the player sees by regions with it.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <string>

namespace testsupport {

struct Pixel {
    int R, G, B;
};

class ShotImage {
public:
    explicit ShotImage(const std::string& file) : Surface(IMG_Load(file.c_str())) {
        if (Surface) Converted = SDL_ConvertSurfaceFormat(Surface, SDL_PIXELFORMAT_ARGB8888, 0);
    }
    ~ShotImage() {
        if (Converted) SDL_FreeSurface(Converted);
        if (Surface) SDL_FreeSurface(Surface);
    }
    ShotImage(const ShotImage&) = delete;
    ShotImage& operator=(const ShotImage&) = delete;

    bool Ok() const { return Converted != nullptr; }
    int Width() const { return Converted->w; }
    int Height() const { return Converted->h; }
    Pixel At(int x, int y) const {
        auto* row = static_cast<const Uint32*>(Converted->pixels) + y * (Converted->pitch / 4);
        Uint8 r, g, b;
        SDL_GetRGB(row[x], Converted->format, &r, &g, &b);
        return {r, g, b};
    }
    // Pixels in the rectangle within `tolerance` of `c` on every channel.
    int Count(int x0, int y0, int w, int h, Pixel c, int tolerance = 24) const {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                Pixel p = At(x, y);
                n += std::abs(p.R - c.R) <= tolerance && std::abs(p.G - c.G) <= tolerance &&
                     std::abs(p.B - c.B) <= tolerance;
            }
        return n;
    }
    // The same as a share of the rectangle's pixels.
    double Share(int x0, int y0, int w, int h, Pixel c, int tolerance = 40) const {
        return static_cast<double>(Count(x0, y0, w, h, c, tolerance)) / (w * h);
    }
    int Brightness(int x, int y) const {
        Pixel p = At(x, y);
        return p.R + p.G + p.B;
    }

private:
    SDL_Surface* Surface = nullptr;
    SDL_Surface* Converted = nullptr;
};

} // namespace testsupport
