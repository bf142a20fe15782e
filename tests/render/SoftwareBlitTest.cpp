// Image draws the backend does itself onto the software frame must come out exactly as SDL's
// software renderer draws them, pixel for pixel and the frame's alpha (or spare byte) too:
// scaled up and down, mirrored, turned about any point, tinted and faded, cut by the clip and
// by the frame's edges, over a frame with every alpha in it; on one thread or shared out.
#include "engine/render/SoftwareBlit.h"

#include "engine/render/RowBands.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using engine::SdlDrawCall;

// Holds one software frame that SDL's renderer and the backend's own blit both draw onto in turn.
// Both() puts the same noise under each draw, so any pixel that differs afterwards comes from the
// draw itself.
struct Fixture {
    SDL_Surface* Frame = nullptr;
    SDL_Renderer* Sdl = nullptr;
    // The frame's starting pixels, w x h without row padding. The top byte is random as well, so a
    // draw that mishandles the frame's alpha or spare byte shows up.
    std::vector<Uint32> Beneath;
    SDL_Texture* Faded = nullptr;  // ARGB8888, a third clear, a third opaque, a third between
    SDL_Texture* Opaque = nullptr; // RGB888, as stage backdrops are kept

    Fixture(Uint32 format, int w, int h) {
        Frame = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
        Sdl = Frame ? SDL_CreateSoftwareRenderer(Frame) : nullptr;
        // A fixed seed gives the same noise on every run. Beneath, Faded and Opaque draw from this
        // one generator in turn, so changing their order or sizes changes the pictures.
        std::mt19937 rng(5);
        Beneath.resize(std::size_t(w) * std::size_t(h));
        for (auto& p : Beneath) p = Uint32(rng());
        Faded = Noise(SDL_PIXELFORMAT_ARGB8888, 41, 29, rng);
        Opaque = Noise(SDL_PIXELFORMAT_RGB888, 33, 47, rng);
    }
    // Textures go before the renderer that owns them, since destroying a renderer frees its
    // textures too, and the surface goes last because the renderer draws into it.
    ~Fixture() {
        if (Faded) SDL_DestroyTexture(Faded);
        if (Opaque) SDL_DestroyTexture(Opaque);
        if (Sdl) SDL_DestroyRenderer(Sdl);
        if (Frame) SDL_FreeSurface(Frame);
    }

    SDL_Texture* Noise(Uint32 format, int w, int h, std::mt19937& rng) {
        SDL_Texture* t = SDL_CreateTexture(Sdl, format, SDL_TEXTUREACCESS_STREAMING, w, h);
        std::vector<Uint32> px(std::size_t(w) * std::size_t(h));
        for (auto& p : px) {
            const Uint32 kind = rng() % 3;
            // The in-between case gives 1 to 254, so it never repeats the fully clear or fully
            // opaque case.
            const Uint32 a = kind == 0 ? 0 : kind == 1 ? 255 : 1 + rng() % 254;
            p = (a << 24) | (Uint32(rng()) & 0xffffff);
        }
        SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    }

    // Copies row by row because the surface's pitch may be wider than w * 4 bytes, while Beneath
    // is packed tight.
    void Reset() {
        for (int y = 0; y < Frame->h; ++y)
            std::memcpy(static_cast<Uint8*>(Frame->pixels) + y * Frame->pitch, &Beneath[std::size_t(y) * Frame->w],
                        std::size_t(Frame->w) * 4);
    }
    std::vector<Uint32> Read() const {
        std::vector<Uint32> out(Beneath.size());
        for (int y = 0; y < Frame->h; ++y)
            std::memcpy(&out[std::size_t(y) * Frame->w], static_cast<Uint8*>(Frame->pixels) + y * Frame->pitch,
                        std::size_t(Frame->w) * 4);
        return out;
    }

    // SDL's frame and ours for the call; false when the backend leaves the call to SDL.
    bool Both(const SdlDrawCall& call, const SDL_Rect* clip, std::vector<Uint32>& theirs, std::vector<Uint32>& ours) {
        // Draws the call three times, each over freshly restored noise: by SDL, by the blit on one
        // thread, and by the blit in bands. The first two results go back to the caller; the third
        // is only compared with the second here.
        Reset();
        SdlDrawCall setClip;
        setClip.Type = SdlDrawCall::Kind::Clip;
        if (clip) {
            setClip.HasClip = true;
            setClip.ClipRect = *clip;
        }
        engine::IssueDrawCall(Sdl, setClip);
        engine::IssueDrawCall(Sdl, call);
        // SDL queues render commands; without the flush, Read() could copy the frame before the
        // draw has reached it.
        SDL_RenderFlush(Sdl);
        theirs = Read();
        SDL_RenderSetClipRect(Sdl, nullptr);
        // The blit is given the clip already cut to the frame. On a 131 wide frame a clip at x 39
        // that is 129 wide becomes 92 wide; one that misses the frame altogether becomes an empty
        // rectangle.
        SDL_Rect whole{0, 0, Frame->w, Frame->h}, applied = whole;
        if (clip && !SDL_IntersectRect(&whole, clip, &applied)) applied = {0, 0, 0, 0};
        // On one thread, then shared out over four with every draw split into bands: the
        // same pixels either way.
        auto& pool = engine::RowBands::Shared();
        pool.SetThreads(4);
        // No draw covers this many pixels, so none is split.
        pool.SetMinPixels(std::numeric_limits<long long>::max()); // drawn by this thread alone
        Reset();
        const bool drawn = engine::BlitCopyLikeSdl(*Frame, applied, call);
        ours = Read();
        pool.SetMinPixels(0);
        Reset();
        const bool drawnInBands = engine::BlitCopyLikeSdl(*Frame, applied, call);
        const auto inBands = Read();
        // The pool is shared by the whole process, so the threshold found at construction is put
        // back for whatever draws next.
        pool.SetMinPixels(MinPixels);
        EXPECT_EQ(drawn, drawnInBands);
        EXPECT_TRUE(inBands == ours) << "four threads draw otherwise than one";
        return drawn;
    }
    // Read when the fixture is built, before Both() first changes the threshold.
    const long long MinPixels = engine::RowBands::Shared().MinPixelsToSplit();
};

// Builds a draw of the whole texture; a caller wanting only part of it sets HasSource and Source
// afterwards. Flip is an int so that both mirrorings can be combined: 1 is horizontal, 2 vertical,
// 3 both.
SdlDrawCall Copy(SDL_Texture* t, SDL_FRect dest, double angle, SDL_FPoint centre, int flip, SDL_Color tint,
                 SDL_BlendMode blend = SDL_BLENDMODE_BLEND) {
    SdlDrawCall c;
    c.Type = SdlDrawCall::Kind::Copy;
    c.Texture = t;
    c.Dest = dest;
    c.Angle = angle;
    c.Centre = centre;
    c.Flip = SDL_RendererFlip(flip);
    c.Tint = tint;
    c.Blend = blend;
    return c;
}

// Counts pixels that differ in any byte, the top one included. Both frames must be the same size,
// as the loop runs over the length of the first.
int Differing(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// The parameter is the frame's SDL pixel format.
class SoftwareBlit : public testing::TestWithParam<Uint32> {};

TEST_P(SoftwareBlit, DrawsTheCasesAGameDrawsAsSdlDoes) {
    Fixture f(GetParam(), 157, 111);
    ASSERT_NE(f.Sdl, nullptr) << SDL_GetError();
    const SDL_Color white{255, 255, 255, 255}, tinted{205, 200, 210, 255}, faded{255, 255, 255, 128},
        card{244, 241, 232, 201};
    const SDL_Rect clip{12, 9, 101, 77};
    struct Case {
        const char* What;
        SdlDrawCall Call;
        bool Clipped;
    };
    // Each case must be drawn by the blit itself. For example, the one at -31.5, 80 sized 130 x 60
    // spans x -31.5 to 98.5 and y 80 to 140, so it crosses the left and bottom edges of the 157 x
    // 111 frame.
    const Case cases[] = {
        {"at its own size", Copy(f.Faded, {20, 30, 41, 29}, 0, {}, 0, white), false},
        {"at its own size, tinted and faded", Copy(f.Faded, {20.7f, 30.2f, 41, 29}, 0, {}, 0, card), true},
        {"scaled up inside the frame", Copy(f.Faded, {10, 12, 97, 61}, 0, {}, 0, white), false},
        {"scaled down, tinted", Copy(f.Faded, {30, 40, 23, 17}, 0, {}, 0, tinted), false},
        {"scaled past the frame's edges", Copy(f.Faded, {-31.5f, 80, 130, 60}, 0, {}, 0, faded), false},
        {"scaled past the edges, clipped", Copy(f.Faded, {-31.5f, -20, 230, 160}, 0, {}, 0, white), true},
        {"an unblended backdrop past the edges", Copy(f.Opaque, {-9.9f, -7.2f, 180, 130}, 0, {}, 0, white, SDL_BLENDMODE_NONE), false},
        {"an unblended backdrop inside", Copy(f.Opaque, {5, 6, 100, 90}, 0, {}, 0, white, SDL_BLENDMODE_NONE), false},
        {"an unblended backdrop at its size", Copy(f.Opaque, {5, 6, 33, 47}, 0, {}, 0, white, SDL_BLENDMODE_NONE), true},
        {"mirrored", Copy(f.Faded, {50, 20, 41, 29}, 0, {20, 14}, SDL_FLIP_HORIZONTAL, white), false},
        {"mirrored both ways, scaled, past the edge", Copy(f.Faded, {120, -10, 70, 50}, 0, {35, 25}, 3, tinted), false},
        {"mirrored, turned a whole turn", Copy(f.Faded, {50, 20, 41, 29}, -360, {20, 14}, SDL_FLIP_VERTICAL, white), true},
        {"turned a little", Copy(f.Faded, {50, 40, 41, 29}, 7.5, {20.5f, 14.5f}, 0, white), false},
        {"turned the other way, mirrored", Copy(f.Faded, {50, 40, 41, 29}, -13.25, {3, 27}, SDL_FLIP_HORIZONTAL, white), false},
        {"turned and scaled, tinted, past the edge", Copy(f.Faded, {-20, 60, 90, 70}, 33, {45, 35}, 0, tinted), true},
        {"turned far about a point outside it", Copy(f.Faded, {60, 30, 50, 40}, 141.7, {-5, 20}, 2, faded), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<Uint32> theirs, ours;
        EXPECT_TRUE(f.Both(c.Call, c.Clipped ? &clip : nullptr, theirs, ours)) << "left to SDL";
        EXPECT_EQ(Differing(theirs, ours), 0);
        // Two untouched frames would also match, so this makes sure that the case reaches the
        // frame at all.
        EXPECT_GT(Differing(theirs, f.Beneath), 0) << "the case draws nothing";
    }
}

TEST_P(SoftwareBlit, MatchesSdlOverManyRandomDraws) {
    Fixture f(GetParam(), 131, 97);
    ASSERT_NE(f.Sdl, nullptr) << SDL_GetError();
    std::mt19937 rng(23);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    int drawn = 0;
    for (int n = 0; n < 400; ++n) {
        const bool opaque = rng() % 5 == 0;
        SDL_Texture* t = opaque ? f.Opaque : f.Faded;
        int tw = 0, th = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        // A third of the draws keep scale 1, and half of all widths stay whole numbers, so
        // unscaled draws turn up often: the 41 wide texture then comes out 41 wide, or otherwise
        // somewhere from 41 to 42.
        const float scale = rng() % 3 == 0 ? 1.f : uniform(0.3f, 3.f);
        const SDL_FRect dest{uniform(-60, 130), uniform(-50, 100), std::round(tw * scale) + (rng() % 2 ? 0.f : uniform(0, 1)),
                             std::round(th * scale * (rng() % 4 == 0 ? uniform(0.6f, 1.5f) : 1.f))};
        const double angle = rng() % 3 == 0 ? 0.0 : double(uniform(-200, 200));
        // The turning point may lie up to 10 pixels outside the rectangle.
        const SDL_FPoint centre{uniform(-10, dest.w + 10), uniform(-10, dest.h + 10)};
        const SDL_Color tint = rng() % 2 ? SDL_Color{255, 255, 255, 255}
                                         : SDL_Color{Uint8(rng()), Uint8(rng()), Uint8(rng()), Uint8(rng() % 2 ? 255 : rng())};
        // Blending is switched off only for the opaque texture, in about half of its draws.
        auto call = Copy(t, dest, angle, centre, int(rng() % 4), tint,
                         opaque && rng() % 2 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        if (rng() % 4 == 0) {
            call.HasSource = true;
            // The source may run past the texture: x 9 with width 34 ends at 43, beyond the 41
            // columns of Faded.
            call.Source = {int(rng() % 10), int(rng() % 10), 5 + int(rng() % 30), 5 + int(rng() % 30)};
        }
        const SDL_Rect clip{int(rng() % 40), int(rng() % 30), 40 + int(rng() % 90), 30 + int(rng() % 70)};
        const bool clipped = rng() % 3 == 0;
        std::vector<Uint32> theirs, ours;
        SCOPED_TRACE(testing::Message() << "draw " << n << " at " << dest.x << "," << dest.y << " " << dest.w << "x" << dest.h
                                        << " angle " << angle << " flip " << int(call.Flip));
        if (!f.Both(call, clipped ? &clip : nullptr, theirs, ours)) {
            // A declined call must leave the frame untouched, or SDL's draw would land on top of a
            // half-made one.
            EXPECT_EQ(Differing(ours, f.Beneath), 0) << "left to SDL, yet drawn";
            continue;
        }
        ++drawn;
        // Stops at the first mismatch; the trace above names the draw, and the fixed seeds make it
        // repeatable.
        ASSERT_EQ(Differing(theirs, ours), 0);
    }
    // Declined draws skip the comparison, so without this floor a blit that declined everything
    // would pass. At least 301 of the 400 must be its own.
    EXPECT_GT(drawn, 300); // most draws are the backend's own
}

// Runs every test on a frame with an alpha channel and on one whose top byte is spare.
INSTANTIATE_TEST_SUITE_P(FrameFormats, SoftwareBlit, testing::Values(Uint32(SDL_PIXELFORMAT_ARGB8888), Uint32(SDL_PIXELFORMAT_RGB888)),
                         [](const testing::TestParamInfo<Uint32>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and each must be unique.
                             return info.param == SDL_PIXELFORMAT_ARGB8888 ? std::string("Argb") : std::string("Rgb");
                         });

} // namespace
