// Resized copies of images in the software renderer stay within their byte budget, the least
// recently drawn going first, and a copy never outgrows the frame.
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace engine;

struct Backend {
    SdlRenderBackend Sdl{true};
    TextureId Image = 0;
    Backend() {
        RenderSettings video;
        video.Mode = RenderMode::Headless;
        video.Width = 320;
        video.Height = 180;
        auto started = Sdl.Init(video);
        EXPECT_TRUE(started) << started.Error();
        auto loaded = Sdl.LoadImage(SLAPDUEL_SOURCE_DIR "/resources/Art/UI/panel.png");
        EXPECT_TRUE(loaded) << loaded.Error();
        Image = loaded.ValueOr(0);
        EXPECT_NE(Image, 0);
    }
    // Frames drawing the image at this size and place (copies are made once a size repeats).
    void Draw(Rect dest, int frames = 3) {
        for (int i = 0; i < frames; ++i) {
            Sdl.BeginFrame(Color::Rgba(0, 0, 0));
            Sdl.DrawTexture(Image, nullptr, dest, 0.f, {}, false, false, Color::Rgba(255, 255, 255));
            Sdl.Present();
        }
    }
};

TEST(SizedCopyBudget, LeastRecentlyDrawnCopiesGoFirst) {
    Backend b;
    b.Sdl.SetSizedBudget(3 * 100 * 100 * 4); // three 100x100 copies
    for (int size = 100; size < 106; ++size) {
        b.Draw({0, 0, float(size), 100});
        EXPECT_LE(b.Sdl.SizedBytes(), 3 * 100 * 106 * 4) << size;
    }
    EXPECT_EQ(b.Sdl.SizedCount(), 2); // the last two sizes (3 would be over 120 000 bytes)
    // The newest copy is still there: drawing it again makes no texture.
    const int made = b.Sdl.TexturesMade();
    b.Draw({0, 0, 105, 100});
    EXPECT_EQ(b.Sdl.TexturesMade(), made);
    // The oldest is gone: drawing it again makes it anew.
    b.Draw({0, 0, 100, 100});
    EXPECT_EQ(b.Sdl.TexturesMade(), made + 1);
}

TEST(SizedCopyBudget, ACopyLargerThanTheFrameKeepsOnlyWhatShows) {
    Backend b;
    b.Draw({-500, -300, 1200, 800}); // 1200x800 zoomed in on a 320x180 frame
    EXPECT_EQ(b.Sdl.SizedCount(), 1);
    EXPECT_EQ(b.Sdl.SizedBytes(), 320 * 180 * 4);
    b.Draw({-500, 50, 1200, 100}); // wider than the frame, not taller: cut across only
    EXPECT_EQ(b.Sdl.SizedBytes(), 320 * 180 * 4 + 320 * 100 * 4);
    // Zoomed far past 4096 pixels (a phone held upright zooms the stage that far): still one
    // frame-sized copy, not SDL scaling all of it every frame.
    b.Draw({-3000, -1500, 5000, 2800});
    EXPECT_EQ(b.Sdl.SizedCount(), 3);
    EXPECT_EQ(b.Sdl.SizedBytes(), 2 * 320 * 180 * 4 + 320 * 100 * 4);
}

// A backdrop zoomed in on by a moving camera (a new size every frame, so no copy is made, and
// far past the old 4096-pixel limit) is drawn from just the source pixels that reach the
// frame: SDL never scales a picture much larger than the frame.
TEST(SizedCopyBudget, AZoomedImageIsCroppedToTheFrameBeforeItIsScaled) {
    struct Row {
        float Zoom;
        bool FlipX;
    };
    for (const Row row : {Row{4.f, false}, Row{13.f, false}, Row{6.5f, true}}) {
        Backend b;
        for (int frame = 0; frame < 6; ++frame) {
            const float zoom = row.Zoom + 0.05f * float(frame); // moving: no size repeats
            const Rect dest{-300.f * zoom, -200.f * zoom, 320.f * 2.f * zoom, 180.f * 2.f * zoom};
            b.Sdl.StartRecording();
            b.Sdl.BeginFrame(Color::Rgba(0, 0, 0));
            b.Sdl.DrawTexture(b.Image, nullptr, dest, 0.f, {}, row.FlipX, false, Color::Rgba(255, 255, 255));
            b.Sdl.Present();
            const auto calls = b.Sdl.StopRecording();
            int copies = 0;
            for (const auto& c : calls) {
                if (c.Type != SdlDrawCall::Kind::Copy) continue;
                ++copies;
                // At most one source pixel (zoom x the image's scale) past each side of the frame.
                const float margin = 2.f * zoom * 2.f;
                EXPECT_LE(c.Dest.w, 320.f + 2 * margin) << "zoom " << zoom;
                EXPECT_LE(c.Dest.h, 180.f + 2 * margin) << "zoom " << zoom;
                EXPECT_GE(c.Dest.x, -margin) << "zoom " << zoom;
                EXPECT_GE(c.Dest.y, -margin) << "zoom " << zoom;
            }
            EXPECT_GE(copies, 1) << "zoom " << zoom;
        }
    }
}

// The cropped draw shows the same picture as the whole image scaled (up to the sampling of a
// scaled edge pixel).
TEST(SizedCopyBudget, ACroppedDrawLooksLikeTheWholeImageDrawn) {
    Backend b;
    const Rect dest{-700.f, -420.f, 1700.f, 1000.f};
    b.Sdl.StartRecording();
    b.Sdl.BeginFrame(Color::Rgba(0, 0, 0));
    b.Sdl.DrawTexture(b.Image, nullptr, dest, 0.f, {}, false, false, Color::Rgba(255, 255, 255));
    b.Sdl.Present();
    SDL_Texture* t = nullptr;
    for (const auto& c : b.Sdl.StopRecording())
        if (c.Type == SdlDrawCall::Kind::Copy && c.HasSource) t = c.Texture;
    ASSERT_NE(t, nullptr) << "the first frame at a new size draws cropped";
    SDL_Surface* cropped = SDL_CreateRGBSurfaceWithFormat(0, 320, 180, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_EQ(SDL_RenderReadPixels(b.Sdl.Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, cropped->pixels, cropped->pitch), 0);
    // The same image issued straight to SDL, whole.
SDL_SetRenderDrawColor(b.Sdl.Renderer(), 0, 0, 0, 255);
    SDL_RenderClear(b.Sdl.Renderer());
    const SDL_FRect d{dest.X, dest.Y, dest.W, dest.H};
    SDL_RenderCopyF(b.Sdl.Renderer(), t, nullptr, &d);
    SDL_Surface* full = SDL_CreateRGBSurfaceWithFormat(0, 320, 180, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_EQ(SDL_RenderReadPixels(b.Sdl.Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, full->pixels, full->pitch), 0);
    long long off = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 320; ++x) {
            const auto a = static_cast<Uint32*>(cropped->pixels)[y * cropped->pitch / 4 + x];
            const auto c = static_cast<Uint32*>(full->pixels)[y * full->pitch / 4 + x];
            for (int ch = 0; ch < 24; ch += 8) off += std::abs(int((a >> ch) & 255) - int((c >> ch) & 255)) > 24;
        }
    EXPECT_LT(off, 320 * 180 * 3 / 50) << "channels differing by more than 24 levels";
    SDL_FreeSurface(cropped);
    SDL_FreeSurface(full);
}

} // namespace
