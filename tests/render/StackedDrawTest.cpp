// The backend holds its own clears, see-through fills, plain image draws and one-coloured
// shapes back and draws them together row by row. Whatever runs of them a frame has (overlapping, cut by the clip
// and the frame's edges, a clip changed between them, broken by draws SDL makes or by turned
// and scaled images), the frame must come out as SDL draws the same calls one by one, on one
// thread and on four, off-screen and in a window whose surface has no alpha.
#include "engine/render/RowBands.h"
#include "engine/render/SdlRenderBackend.h"
#include "support/SoftwareBackends.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace engine;

constexpr int W = 131, H = 89;

SDL_Texture* Noise(SDL_Renderer* sdl, Uint32 format, int w, int h, std::mt19937& rng) {
    SDL_Texture* t = SDL_CreateTexture(sdl, format, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!t) return nullptr;
    std::vector<Uint32> px(std::size_t(w) * std::size_t(h));
    // Runs of clear, opaque and in-between pixels, as art has.
    Uint32 a = 0;
    for (std::size_t i = 0; i < px.size(); ++i) {
        if (i % 7 == 0) {
            const Uint32 kind = rng() % 3;
            a = kind == 0 ? 0 : kind == 1 ? 255 : 1 + rng() % 254;
        }
        px[i] = (a << 24) | (Uint32(rng()) & 0xffffff);
    }
    SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

std::vector<Uint32> ReadFrame(SdlRenderBackend& sdl) {
    std::vector<Uint32> pixels(std::size_t(W) * std::size_t(H));
    EXPECT_EQ(SDL_RenderReadPixels(sdl.Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), W * 4), 0);
    return pixels;
}

// A shape as the game draws them (a filled polygon fanned from its first corner, with an
// outline band around it; an upright rectangle, which SDL fills as one; a lone triangle), or
// one SDL must draw itself (shaded corners, corners far off the frame).
SdlDrawCall RandomShape(std::mt19937& rng, SDL_Color tint) {
    auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    SdlDrawCall c;
    c.Type = SdlDrawCall::Kind::Geometry;
    const float cx = real(-20, W + 20), cy = real(-20, H + 20), rx = real(1, 60), ry = real(1, 40);
    auto corner = [&](float x, float y, SDL_Color t) { c.Vertices.push_back({{x, y}, t, {}}); };
    switch (rng() % 6) {
    case 0:
    case 1: { // an ellipse or a rounded panel, outlined now and then
        const int n = 6 + int(rng() % 40);
        const bool outlined = rng() % 2 == 0;
        for (int i = 0; i < n; ++i) {
            const float a = 6.2831853f * float(i) / float(n);
            corner(cx + rx * std::cos(a), cy + ry * std::sin(a), tint);
        }
        for (int i = 1; i + 1 < n; ++i) c.Indices.insert(c.Indices.end(), {0, i, i + 1});
        if (outlined) {
            const SDL_Color line{Uint8(rng()), Uint8(rng()), Uint8(rng()), Uint8(1 + rng() % 255)};
            for (int i = 0; i < n; ++i) {
                const float a = 6.2831853f * float(i) / float(n);
                corner(cx + (rx + 3) * std::cos(a), cy + (ry + 3) * std::sin(a), line);
            }
            for (int i = 0; i < n; ++i) corner(c.Vertices[std::size_t(i)].position.x, c.Vertices[std::size_t(i)].position.y, line);
            for (int i = 0; i < n; ++i) {
                const int j = (i + 1) % n, o = n, in = 2 * n;
                c.Indices.insert(c.Indices.end(), {o + i, o + j, in + i, in + i, o + j, in + j});
            }
        }
        break;
    }
    case 2: // an upright rectangle, as two triangles
        corner(cx, cy, tint);
        corner(cx + rx, cy, tint);
        corner(cx + rx, cy + ry, tint);
        corner(cx, cy + ry, tint);
        c.Indices = {0, 1, 2, 0, 2, 3};
        break;
    case 3: // a lone triangle
        corner(cx, cy, tint);
        corner(cx + rx, cy + real(-30, 30), tint);
        corner(cx + real(-30, 30), cy + ry, tint);
        c.Indices = {0, 1, 2};
        break;
    case 4: // shaded
        corner(cx, cy, tint);
        corner(cx + rx, cy, {255, 0, 0, 200});
        corner(cx, cy + ry, tint);
        c.Indices = {0, 1, 2};
        break;
    default: // reaching far past the frame
        corner(cx, cy, tint);
        corner(cx + 9000, cy + 10, tint);
        corner(cx, cy + ry, tint);
        c.Indices = {0, 1, 2};
        break;
    }
    return c;
}

// A frame's worth of calls: mostly runs the backend holds back, with the calls that end them.
std::vector<SdlDrawCall> RandomFrame(std::mt19937& rng, SDL_Texture* faded, SDL_Texture* opaque) {
    auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto whole = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto colour = [&](bool seeThrough) {
        return SDL_Color{Uint8(rng()), Uint8(rng()), Uint8(rng()), Uint8(seeThrough ? whole(1, 254) : 255)};
    };
    std::vector<SdlDrawCall> calls;
    SdlDrawCall clear;
    clear.Type = SdlDrawCall::Kind::Clear;
    clear.Tint = colour(false);
    calls.push_back(clear);
    for (int i = 0; i < 40; ++i) {
        SdlDrawCall c;
        const int kind = whole(0, 11);
        if (kind <= 3) {
            // An image at its own size, tinted or faded now and then; the opaque one unblended.
            const bool plain = kind == 3;
            c.Type = SdlDrawCall::Kind::Copy;
            c.Texture = plain ? opaque : faded;
            int tw = 0, th = 0;
            SDL_QueryTexture(c.Texture, nullptr, nullptr, &tw, &th);
            c.Dest = {real(-30, W - 10), real(-30, H - 10), float(tw), float(th)};
            c.Blend = plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
            if (!plain && whole(0, 2) == 0) c.Tint = colour(whole(0, 1) == 0);
        } else if (kind <= 5) {
            c.Type = SdlDrawCall::Kind::Fill;
            c.Dest = {real(-20, W), real(-20, H), real(0.3f, W), real(0.3f, H)};
            if (whole(0, 3) == 0) c.Dest = {0, 0, W, H}; // a dimmer
            c.Tint = colour(whole(0, 4) != 0);
        } else if (kind == 6) {
            c.Type = SdlDrawCall::Kind::Clip;
            c.HasClip = whole(0, 2) != 0;
            c.ClipRect = {whole(-10, W / 2), whole(-10, H / 2), whole(0, W), whole(0, H)};
        } else if (kind == 7) {
            // Turned or scaled: drawn on its own, ending the run held.
            c.Type = SdlDrawCall::Kind::Copy;
            c.Texture = faded;
            c.Dest = {real(0, W - 20), real(0, H - 20), real(10, 60), real(10, 60)};
            if (whole(0, 1) == 0) {
                c.Angle = real(-40, 40);
                c.Centre = {c.Dest.w / 2, c.Dest.h / 2};
            }
        } else if (kind <= 10) {
            c = RandomShape(rng, colour(whole(0, 3) != 0));
        } else {
            // Over the whole frame, as the layer under a dialog is.
            c.Type = SdlDrawCall::Kind::Copy;
            c.Texture = opaque;
            c.Dest = {0, 0, W, H};
            c.Blend = SDL_BLENDMODE_NONE;
            c.HasSource = true;
            c.Source = {0, 0, W, H};
        }
        calls.push_back(c);
    }
    return calls;
}

void ExpectStacksDrawnAsSdl(SdlRenderBackend& sdl) {
    sdl.SetLayerCaching(false);
    std::mt19937 rng(23);
    SDL_Texture* faded = Noise(sdl.Renderer(), SDL_PIXELFORMAT_ARGB8888, 47, 31, rng);
    SDL_Texture* opaque = Noise(sdl.Renderer(), SDL_PIXELFORMAT_RGB888, W, H, rng);
    ASSERT_TRUE(faded && opaque) << SDL_GetError();
    SDL_SetTextureBlendMode(opaque, SDL_BLENDMODE_NONE);
    auto& pool = RowBands::Shared();
    const int threads = pool.Threads();
    const long long minPixels = pool.MinPixelsToSplit();
    for (int frame = 0; frame < 30; ++frame) {
        const auto calls = RandomFrame(rng, faded, opaque);
        SdlDrawCall noClip;
        noClip.Type = SdlDrawCall::Kind::Clip;
        sdl.Replay({noClip});
        sdl.Replay(calls); // every call to SDL
        const auto theirs = ReadFrame(sdl);
        for (const int n : {1, 4}) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << ", " << n << " threads");
            pool.SetThreads(n);
            pool.SetMinPixels(0); // every stack split into bands
            sdl.Redraw({noClip});
            sdl.Redraw(calls);
            const auto ours = ReadFrame(sdl);
            int differing = 0;
            for (std::size_t i = 0; i < ours.size(); ++i) differing += ours[i] != theirs[i];
            EXPECT_EQ(differing, 0);
        }
        pool.SetThreads(threads);
        pool.SetMinPixels(minPixels);
    }
    SDL_DestroyTexture(faded);
    SDL_DestroyTexture(opaque);
}

TEST(StackedDraws, ComeOutAsSdlDrawsThemOneByOne) {
    SdlRenderBackend sdl(true);
    ASSERT_TRUE(sdl.Init(testsupport::SoftwareFrame(RenderMode::Headless, W, H)));
    ExpectStacksDrawnAsSdl(sdl);
}

TEST(StackedDraws, ComeOutAsSdlDrawsThemInASoftwareWindow) {
    SdlRenderBackend sdl(false);
    if (auto started = testsupport::StartSoftwareWindow(sdl, W, H); !started)
        GTEST_SKIP() << "no window: " << started.Error();
    ExpectStacksDrawnAsSdl(sdl);
}

} // namespace
