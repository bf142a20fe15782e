// Labels fitted to their boxes: the measured extent is the texture the renderer makes (one
// line, wrapped, outlined), a label too big for its box shrinks until it fits (wrapped ones
// wrap first) while one that fits keeps its size, and the drawn frame shows no letter outside
// the box.
#include "engine/app/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UISystem.h"
#include "support/GameProcess.h"
#include "support/ShotImage.h"

#include <gtest/gtest.h>

namespace {

using engine::Rect;
using engine::TextMetrics;

struct Sample {
    const char* Content;
    bool Bold;
    int PixelSize, WrapWidth, Outline;
};

TEST(TextMetrics, MeasuresWhatTheRendererDraws) {
    engine::SdlRenderBackend backend(true);
    auto started = backend.Init(engine::RenderSettings{.Mode = engine::RenderMode::Headless, .Width = 64, .Height = 64});
    ASSERT_TRUE(started) << started.Error();
    const Sample samples[] = {
        {"LEVEL COMPLETE!", true, 46, 0, 0},
        {"LEVEL COMPLETE!", true, 46, 0, 4},
        {"Fighters", false, 13, 0, 1},
        {"The Cowboy rides in once you reach level 3.", false, 23, 310, 0},
        {"Granny slaps with sixty years of practice. Unlock her for 300 coins.", true, 9, 120, 2},
        {"Your rival will miss you.\nQuit Slap Duel?", false, 32, 520, 0},
    };
    for (const auto& s : samples) {
        engine::TextStyle style;
        style.Bold = s.Bold;
        style.PixelSize = s.PixelSize;
        style.WrapWidth = s.WrapWidth;
        style.OutlinePixels = s.Outline;
        style.Outline = engine::Color::Rgba(0, 0, 0, s.Outline ? 255 : 0);
        auto made = backend.CreateText(s.Content, style);
        ASSERT_TRUE(made) << made.Error();
        const int texture = *made;
        ASSERT_NE(texture, 0);
        const engine::Vec2 drawn = backend.TextureSize(texture);
        const engine::Vec2 measured = TextMetrics::Measure(s.Content, s.Bold, s.PixelSize, s.WrapWidth, s.Outline);
        EXPECT_EQ(measured.X, drawn.X) << s.Content << " at " << s.PixelSize;
        EXPECT_EQ(measured.Y, drawn.Y) << s.Content << " at " << s.PixelSize;
        backend.DestroyTexture(texture);
    }
}

struct FitCase {
    const char* Name;
    const char* Content;
    float FontSize;
    Rect Box;
    bool Wrap;
    engine::TextFit Fit;
    bool ExpectShrunk;
};

TEST(TextMetrics, FitsLabelsToTheirBoxes) {
    const FitCase cases[] = {
        {"fits as it is", "MENU", 36.f, {0, 0, 200, 80}, false, engine::TextFit::Shrink, false},
        {"too wide", "LEVEL COMPLETE!", 46.f, {0, 0, 300, 80}, false, engine::TextFit::Shrink, true},
        {"too tall", "RIVAL", 26.f, {0, 0, 300, 20}, false, engine::TextFit::Shrink, true},
        {"wrapped, too many lines", "The Cowboy rides in once you reach level 3.", 23.f, {0, 0, 90, 40}, true,
         engine::TextFit::Shrink, true},
        {"wrapped, fits on its lines", "The Cowboy rides in once you reach level 3.", 23.f, {0, 0, 310, 140}, true,
         engine::TextFit::Shrink, false},
        {"left to overflow", "LEVEL COMPLETE!", 46.f, {0, 0, 300, 80}, false, engine::TextFit::Overflow, false},
    };
    for (const auto& c : cases) {
        engine::Text text;
        text.Content = c.Content;
        text.FontSize = c.FontSize;
        text.Wrap = c.Wrap;
        text.Fit = c.Fit;
        text.Outline = engine::Color::Rgba(0, 0, 0);
        text.OutlineWidth = 4.f;
        const auto fitted = TextMetrics::Fit(text, c.Box, 1.f);
        EXPECT_EQ(fitted.Shrunk, c.ExpectShrunk) << c.Name;
        if (c.Fit == engine::TextFit::Shrink) {
            EXPECT_LE(fitted.Size.X, c.Box.W + 0.5f) << c.Name;
            EXPECT_LE(fitted.Size.Y, c.Box.H + 0.5f) << c.Name;
            // The largest size that fits: one pixel more would not.
            if (fitted.Shrunk) {
                const int bigger = fitted.PixelSize + 1;
                const int outline = int(std::lround(4.f * float(bigger) / c.FontSize));
                const auto next = TextMetrics::Measure(text.Content, true, bigger,
                                                       c.Wrap ? int(c.Box.W) - 2 * outline : 0, outline);
                EXPECT_TRUE(next.X > c.Box.W + 0.5f || next.Y > c.Box.H + 0.5f) << c.Name;
            }
        }
        if (!fitted.Shrunk) {
            EXPECT_EQ(fitted.PixelSize, int(c.FontSize)) << c.Name;
        }
    }
}

// A headless 400×200 frame with one canvas of the same size, for drawing a label and
// looking at its pixels.
struct LabelFrame {
    testsupport::TempDir Data;
    engine::Engine Eng{Config(Data)};
    engine::RenderSystem& Renderer = Eng.AddSystem<engine::RenderSystem>(
        engine::RenderSettings{.Mode = engine::RenderMode::Headless, .Width = 400, .Height = 200, .VSync = false});
    engine::Status Started = Renderer.Init();
    engine::GameObject* Canvas = nullptr;

    LabelFrame() {
        Eng.AddSystem<engine::UISystem>();
        Canvas = engine::ui::CanvasRoot("Canvas");
        Canvas->GetComponent<engine::Canvas>()->ReferenceLandscape = {400.f, 200.f};
    }
    static engine::EngineConfig Config(const testsupport::TempDir& data) {
        engine::EngineConfig config;
        config.Headless = true;
        config.DataDir = data.Str();
        config.ResourcesDir = SLAPDUEL_SOURCE_DIR "/resources";
        config.Width = 400;
        config.Height = 200;
        return config;
    }
    // A label's object placed from the canvas's top-left corner.
    engine::GameObject& Label(engine::Vec2 position, engine::Vec2 size) {
        return *engine::ui::Element("Label", Canvas, engine::RectLayout::At({0.f, 0.f}, position, size, {0.f, 0.f}));
    }
    // Draws one frame and writes it to `name` in the data folder; its path.
    std::string Shot(const std::string& name) {
        Eng.Frame();
        const std::string file = Data.File(name);
        EXPECT_EQ(Renderer.Screenshot(file).Error(), "");
        return file;
    }
};

TEST(TextMetrics, DrawnLettersStayInTheBox) {
    LabelFrame frame;
    ASSERT_TRUE(frame.Started) << frame.Started.Error();
    const Rect box{100.f, 80.f, 200.f, 40.f};
    engine::ui::AddText(frame.Label({box.X, box.Y}, {box.W, box.H}), "LEVEL COMPLETE!", 46.f,
                        engine::Color::Rgba(255, 255, 255));
    testsupport::ShotImage shot(frame.Shot("label.png"));
    ASSERT_TRUE(shot.Ok());
    int inside = 0, outside = 0;
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x) {
            if (shot.Brightness(x, y) < 300) continue;
            const bool in = x >= box.X && x < box.X + box.W && y >= box.Y && y < box.Y + box.H;
            (in ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 200) << "no letters drawn";
    EXPECT_EQ(outside, 0) << "letters drawn outside the label's box";
}

// A stretch in a colour of its own is laid out as the plain text is (same lines, same
// extent, so fitting holds) and drawn in its colour, the rest in the label's.
TEST(TextMetrics, AColouredStretchWrapsAsPlainTextAndDrawsInItsColour) {
    const std::string sentence = "I accept Emberlynx's Privacy Policy.";
    for (const int wrap : {0, 180, 300, 520})
        for (const int size : {24, 30})
            EXPECT_EQ(TextMetrics::Measure(sentence, true, size, wrap, 0, true),
                      TextMetrics::Measure(sentence, true, size, wrap, 0))
                << "wrapped at " << wrap << ", size " << size;

    LabelFrame frame;
    ASSERT_TRUE(frame.Started) << frame.Started.Error();
    auto& text = engine::ui::AddText(frame.Label({0.f, 0.f}, {400.f, 200.f}),
                                     "white <color=#ff0000ff>RED</color> white", 40.f,
                                     engine::Color::Rgba(255, 255, 255));
    text.RichText = true;
    testsupport::ShotImage shot(frame.Shot("coloured.png"));
    ASSERT_TRUE(shot.Ok());
    // The red word sits in the middle third; the white words on both sides of it.
    const int third = shot.Width() / 3;
    EXPECT_GT(shot.Count(third, 0, third, shot.Height(), {255, 0, 0}, 40), 100) << "the stretch is not red";
    EXPECT_EQ(shot.Count(0, 0, third - 20, shot.Height(), {255, 0, 0}, 40), 0);
    EXPECT_EQ(shot.Count(2 * third + 20, 0, third - 20, shot.Height(), {255, 0, 0}, 40), 0);
    EXPECT_GT(shot.Count(0, 0, third, shot.Height(), {255, 255, 255}, 40), 100) << "the label's own colour is gone";
}

} // namespace
