#pragma once
// Copies of images at the size they are drawn at, for SDL's software renderer, which blends
// unscaled images much faster than it scales them while blending: images drawn at the same
// size frame after frame get a copy at that size. A copy larger than the frame (a stage
// zoomed in on) keeps only the part on the frame. Also nine-sliced panels at their drawn
// size and white rounded-rectangle masks, tinted when drawn.
#include "engine/render/SdlTextureTable.h"

#include <functional>
#include <map>
#include <tuple>

namespace engine {

class ResizedImageCache {
public:
    struct Key {
        TextureId Texture; // 0: a rounded-rectangle mask
        int W, H, Border;  // Border: nine-slice border in frame pixels, -1 for a plain resize
        float Radius;      // rounded-rectangle masks; the source border for nine slices
        SDL_Rect Part{};   // plain resizes: the part of the W x H copy kept (all of it: 0,0,W,H)
        bool operator<(const Key& o) const {
            return std::tie(Texture, W, H, Border, Radius, Part.x, Part.y, Part.w, Part.h) <
                   std::tie(o.Texture, o.W, o.H, o.Border, o.Radius, o.Part.x, o.Part.y, o.Part.w, o.Part.h);
        }
    };

    // Copies go into `textures`; `destroy` destroys one of them (through the backend, so
    // everything that uses it hears of it).
    ResizedImageCache(SdlTextureTable& textures, std::function<void(TextureId)> destroy)
        : Textures(textures), Destroy(std::move(destroy)) {}

    // The copy for `key`, or 0 when there is none (yet): see the .cpp for when one is made.
    TextureId Get(SDL_Renderer* renderer, const Key& key);
    // A new frame; copies not drawn for two seconds go every two seconds.
    void NextFrame();
    // The copies of an image, before it is destroyed.
    void DropCopiesOf(TextureId texture);

    // Copies kept, and their bytes (tests, benchmarks).
    int Count() const;
    long long Bytes() const { return Total; }
    // Most bytes copies may hold; the least recently drawn go first (tests).
    void SetBudget(long long bytes) { BudgetBytes = bytes; }

private:
    struct Copy {
        TextureId Texture = 0;
        long long Bytes = 0;
        long long LastFrame = 0;
        int Requests = 0;
    };
    bool Fill(const Key& key, SDL_Surface& out) const;
    void Sweep();
    // Drops the least recently drawn copies (none drawn this frame) while copies hold more
    // than BudgetBytes.
    void Trim();
    void Drop(std::map<Key, Copy>::iterator it);

    SdlTextureTable& Textures;
    std::function<void(TextureId)> Destroy;
    std::map<Key, Copy> Copies;
    long long Total = 0;
    // Copies of the stage, its crowd swaying between two or three sizes, the fighters' limbs
    // and the panels fit with room to spare; more is what a camera move leaves behind.
    long long BudgetBytes = 24ll << 20;
    long long FrameCount = 0;
};

} // namespace engine
