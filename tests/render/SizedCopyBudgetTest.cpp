// Resized copies of images in the software renderer stay within their byte budget, the least
// recently drawn going first, and a copy never outgrows the frame.
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderBackend.h"

#include <gtest/gtest.h>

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
        std::string error;
        EXPECT_TRUE(Sdl.Init(video, &error)) << error;
        Image = Sdl.LoadImage(SLAPDUEL_SOURCE_DIR "/resources/Art/UI/panel.png", &error);
        EXPECT_NE(Image, 0) << error;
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
}

} // namespace
