// See-through fills (dialog dimmers) over the off-screen frame are blended by the backend
// itself: the frame must come out the same, pixel for pixel and alpha included, as when SDL's
// software renderer fills it, whatever the colour, the alpha, a fractional or partly off-frame
// rectangle and the clip; and so must the frame's clear.
#include "engine/render/SdlRenderBackend.h"
#include "support/SoftwareBackends.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace engine;

struct FillCase {
    Rect Dest;
    Color Tint;
    bool Clipped;
};

std::vector<Uint32> ReadFrame(SdlRenderBackend& sdl, int w, int h) {
    std::vector<Uint32> pixels(std::size_t(w) * std::size_t(h));
    EXPECT_EQ(SDL_RenderReadPixels(sdl.Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4), 0);
    return pixels;
}

constexpr int W = 97, H = 61;

void ExpectSameFillsAsSdl(SdlRenderBackend& sdl) {
    sdl.SetLayerCaching(false);
    // Noise with every alpha beneath, so the frame's own alpha varies too.
    const TextureId noise = sdl.CreatePixelTexture(W, H);
    ASSERT_NE(noise, 0);
    std::mt19937 rng(11);
    std::vector<std::uint8_t> rgba(std::size_t(W) * H * 4);
    for (auto& b : rgba) b = std::uint8_t(rng());
    ASSERT_TRUE(sdl.UpdatePixels(noise, rgba.data(), W * 4));

    const FillCase cases[] = {
        {{0, 0, W, H}, {12, 16, 28, 235}, false},        // a full-frame dimmer
        {{0, 0, W, H}, {11, 6, 24, 170}, false},
        {{-3.7f, 5.2f, 50.9f, 80.4f}, {200, 40, 90, 128}, false}, // fractional, past two edges
        {{10, 10, 60, 30}, {255, 255, 255, 1}, true},    // clipped, nearly clear
        {{20.5f, -9, 0.4f, 30}, {0, 0, 0, 254}, false},  // thinner than a pixel
        {{0, 0, W, H}, {255, 128, 0, 77}, true},
        {{120, 70, 10, 10}, {255, 0, 0, 128}, false},    // off the frame
        {{-4, -4, W + 8, H + 8}, {0, 0, 0, 255}, false}, // a fader at full cover
        {{5, 5, 30, 20}, {210, 90, 40, 255}, true},      // opaque, clipped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fill " << c.Dest.X << "," << c.Dest.Y << " " << c.Dest.W << "x" << c.Dest.H
                                        << " alpha " << int(c.Tint.A));
        const Rect clip{7.3f, 4.f, 41.f, 33.6f};
        sdl.StartRecording();
        // A clipped case clears the frame with the clip already set: the clear takes the
        // whole frame all the same, and the noise shows only inside the clip.
        if (c.Clipped) sdl.SetClip(&clip);
        sdl.BeginFrame({30, 60, 90, 255});
        sdl.DrawTexture(noise, nullptr, {0, 0, W, H}, 0.f, {}, false, false, {255, 255, 255, 255});
        sdl.FillRect(c.Dest, c.Tint);
        sdl.SetClip(nullptr);
        sdl.FillRect({W / 2.f, 0, W / 2.f, H}, {90, 200, 10, 100}); // a second one over the first
        sdl.Present();
        const auto calls = sdl.StopRecording();
        const auto ours = ReadFrame(sdl, W, H);
        sdl.Replay(calls); // the same calls, every one of them to SDL
        const auto theirs = ReadFrame(sdl, W, H);
        int differing = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) differing += ours[i] != theirs[i];
        EXPECT_EQ(differing, 0);
        if (c.Clipped) {
            EXPECT_EQ(ours[0] & 0xffffffu, 0x1e3c5au) << "the clear stopped at the clip";
        }
    }
}

TEST(SeeThroughFill, MatchesSdlsOwnFillPixelForPixel) {
    SdlRenderBackend sdl(true);
    ASSERT_TRUE(sdl.Init(testsupport::SoftwareFrame(RenderMode::Headless, W, H)));
    ExpectSameFillsAsSdl(sdl);
}

// A window drawn in software: SDL's renderer draws into the window's own surface, which has
// no alpha channel (the dummy video driver's, like most X servers').
TEST(SeeThroughFill, MatchesSdlsOwnFillInASoftwareWindow) {
    SdlRenderBackend sdl(false);
    if (auto started = testsupport::StartSoftwareWindow(sdl, W, H); !started)
        GTEST_SKIP() << "no window: " << started.Error();
    ExpectSameFillsAsSdl(sdl);
}

} // namespace
