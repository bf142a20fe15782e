// A full frame at 1280x720 with SDL's software renderer: a stage background, 150 sprites
// (30 of them turned), 40 shapes and a UI of
// nine-sliced panels, buttons, fills and 24 text labels. Measured two ways in the same run:
//  - BM_EngineFrame: the engine walking the object world and drawing it;
//  - BM_SameCallsStraightToSdl: the SDL calls recorded from one such frame, issued again.
// BM_EngineVsSdlMedians runs both alternately and reports both medians and their ratio.
#include "engine/app/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/LinearStretch.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RowBands.h"
#include "engine/render/SdlRenderBackend.h"
#include "engine/render/SoftwareBlit.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UISystem.h"
#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace engine;
namespace fs = std::filesystem;

// Test images made here, so the figures do not depend on which art is checked in.
void WriteImage(const fs::path& file, int w, int h, bool alpha, Uint32 seed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Both offsets run from -1 at the left or top edge to 0 in the middle, whatever the
            // image's size, so one formula serves square and wide images.
            const float dx = (x - w / 2.f) / (w / 2.f), dy = (y - h / 2.f) / (h / 2.f);
            // Alpha falls with the squared distance from the middle. In a 128-pixel image the
            // centre gets 255, x = 96 on the middle row has dx = 0.5 and gets 0.75 * 255, cut to
            // 191, and the corners go below zero and are clamped to 0.
            const Uint8 a = alpha ? Uint8(std::clamp(1.f - (dx * dx + dy * dy), 0.f, 1.f) * 255) : 255;
            // The pitch is in bytes and the pixels are 4 bytes wide, hence the division; it also
            // holds if rows are padded. Red and green are ramps, and the seed sets the blue (seed
            // 5 gives 200), so images made with different small seeds differ.
            px[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, Uint8(x * 255 / w), Uint8(y * 255 / h), Uint8(seed * 40), a);
        }
    IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
}

// Writes the art to a temporary folder, then starts a headless engine that reads it and fills one
// scene. The order matters: the images must exist before anything is drawn, and the renderer must
// be initialised before its backend is fetched. Eng owns the systems; Renderer and Sdl only borrow
// from it and are valid no longer than it is.
struct Fixture {
    // The process id in the name keeps two runs at the same time out of each other's folder.
    fs::path Dir = fs::temp_directory_path() / ("sd-renderbench-" + std::to_string(::getpid()));
    std::unique_ptr<Engine> Eng;
    RenderSystem* Renderer = nullptr;
    SdlRenderBackend* Sdl = nullptr;

    Fixture() {
        Log::SetConsole(false);
        fs::create_directories(Dir / "Art");
        WriteImage(Dir / "Art" / "background.png", 1280, 720, false, 1);
        for (int i = 0; i < 4; ++i) WriteImage(Dir / "Art" / ("sprite" + std::to_string(i) + ".png"), 128, 128, true, i);
        WriteImage(Dir / "Art" / "panel.png", 256, 256, true, 5);
        EngineConfig cfg;
        cfg.Headless = true;
        cfg.ResourcesDir = Dir.string();
        Eng = std::make_unique<Engine>(cfg);
        RenderSettings video;
        video.Mode = RenderMode::Headless;
        Renderer = &Eng->AddSystem<RenderSystem>(video);
        // A constructor has no benchmark state to report an error on, so a renderer that fails to
        // start ends the program here.
        if (!Renderer->Init()) std::abort();
        Eng->AddSystem<UISystem>();
        // The concrete backend is kept because recording and replaying the draw calls go through
        // it.
        Sdl = dynamic_cast<SdlRenderBackend*>(Renderer->GetBackend());
        // The scene's own builder is empty: Build() adds the objects once the scene is loaded.
        Eng->Services.Scenes.Register("Bench", [](Scene&) {});
        Eng->Services.Scenes.LoadSceneNow("Bench");
        Build();
        Eng->Frame();
        Renderer->DrawFrame(); // textures and text made once, before timing
    }
    ~Fixture() {
        // The engine goes first, while the folder its resources come from still exists.
        Eng.reset();
        fs::remove_all(Dir);
    }

    void Build() {
        auto* cam = GameObject::Create("Camera");
        cam->AddComponent<Camera>().OrthographicSize = 5.f;
        auto* bg = GameObject::Create("Background");
        auto& b = bg->AddComponent<SpriteRenderer>();
        // The backdrop is 10 units high and 10 * 16 / 9 = 17.78 wide, the shape of a 1280x720
        // frame. Its sorting order of -100 keeps it apart from the sprites, which use 0 to 6.
        b.Sprite = "Art/background";
        b.Size = {17.78f, 10.f};
        b.SortingOrder = -100;
        for (int i = 0; i < 150; ++i) {
            auto* o = GameObject::Create("Sprite" + std::to_string(i));
            // Fifteen columns by ten rows. Integer division gives the row: i = 37 is column 7, row
            // 2, at (0, -2.4). Columns run from -7.7 to 7.7, evenly about the middle.
            o->Local.LocalPosition = {float(i % 15) * 1.1f - 7.7f, float(i / 15) * 0.9f - 4.2f};
            // Every fifth sprite takes an angle from its index, wrapped at 360: i = 5 gets 35, and
            // i = 55 gets 385 - 360 = 25.
            o->Local.LocalRotation = (i % 5 == 0) ? float(i * 7 % 360) : 0.f;
            auto& s = o->AddComponent<SpriteRenderer>();
            s.Sprite = "Art/sprite" + std::to_string(i % 4);
            s.Size = {0.9f, 0.9f};
            s.FlipX = i % 4 == 1;
            // Seven orders against four images mix the textures within an order: order 0 holds
            // sprites 0, 7, 14 and 21, which use images 0, 3, 2 and 1.
            s.SortingOrder = i % 7;
        }
        for (int i = 0; i < 40; ++i) {
            auto* o = GameObject::Create("Shape" + std::to_string(i));
            o->Local.LocalPosition = {float(i % 10) * 1.6f - 7.f, float(i / 10) * 2.f - 3.f};
            auto& s = o->AddComponent<ShapeRenderer>();
            // The cast takes the enum's values 0, 1 and 2 in turn, so changing the order of
            // ShapeKind changes what is measured here.
            s.Shape = ShapeKind(i % 3);
            s.Size = {0.6f, 0.4f};
            s.Fill = Color::Rgba(200, 80, 60, 200);
            s.Outline = Color::Rgba(0, 0, 0);
            // Odd shapes have an outline and even ones none, so both ways of drawing are in the
            // frame.
            s.OutlineWidth = i % 2 ? 0.04f : 0.f;
        }
        auto* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        // Creates a child with its layout set; the caller adds what is to be seen on it.
        auto ui = [](const std::string& name, GameObject* parent, RectLayout l) {
            auto* o = GameObject::Create(name, parent);
            o->AddComponent<RectTransform>().Layout = l;
            return o;
        };
        for (int p = 0; p < 4; ++p) {
            // Panels 300 wide step by 315, which leaves gaps of 15: they start at 20, 335, 650 and
            // 965, and the last ends at 1265.
            auto* panel = ui("Panel" + std::to_string(p), canvas,
                             RectLayout::At({0.f, 0.f}, {20.f + p * 315.f, 380.f}, {300, 320}, {0.f, 0.f}));
            auto& img = panel->AddComponent<Image>();
            img.Sprite = "Art/panel";
            img.SliceBorder = 48;
            for (int k = 0; k < 3; ++k) {
                // Buttons 70 high step by 90 from 30, so the third ends at 280, inside the panel's
                // 320.
                auto* button = ui("Button" + std::to_string(k), panel,
                                  RectLayout::At({0.5f, 0.f}, {0.f, 30.f + k * 90.f}, {240, 70}, {0.5f, 0.f}));
                auto& bi = button->AddComponent<Image>();
                bi.Tint = Color::Rgba(80, 180, 90);
                bi.CornerRadius = 20;
                button->AddComponent<Button>();
                auto* label = ui("Label", button, RectLayout::Stretch());
                auto& t = label->AddComponent<Text>();
                t.Content = "Button " + std::to_string(p * 3 + k);
                t.FontSize = 30;
            }
        }
        for (int i = 0; i < 12; ++i) {
            // Four columns line up with the panels above. The three rows start at 20, 70 and 120
            // and end by 156, well clear of the panels at 380.
            auto* bar = ui("Bar" + std::to_string(i), canvas,
                           RectLayout::At({0.f, 0.f}, {20.f + (i % 4) * 315.f, 20.f + (i / 4) * 50.f}, {300, 36}, {0.f, 0.f}));
            auto& f = bar->AddComponent<Image>();
            f.Tint = Color::Rgba(230, 60, 50);
            f.Fill = FillMethod::Horizontal;
            // Fills run from 0.30 to 0.85 in steps of 0.05, matching the percentages in the labels
            // below, so partly filled bars of twelve lengths are drawn.
            f.FillAmount = 0.3f + 0.05f * i;
            auto* label = ui("Label", bar, RectLayout::Stretch());
            auto& t = label->AddComponent<Text>();
            t.Content = "Health " + std::to_string(30 + 5 * i);
            t.FontSize = 22;
        }
    }

    // Draws and presents without Engine::Frame(), so the rest of the engine's frame stays out of
    // the figure.
    void EngineFrame() {
        Renderer->DrawFrame();
        Renderer->GetBackend()->Present();
    }
};

// Built on the first call and kept until the program ends, so the benchmarks that use it draw the
// same scene and a run that filters them out never pays for the setup.
Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_EngineFrame(benchmark::State& state) {
    auto& f = Shared();
    for (auto _ : state) f.EngineFrame();
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SameCallsStraightToSdl(benchmark::State& state) {
    auto& f = Shared();
    // One frame is recorded before the timed loop, so neither the recording nor the walk over the
    // objects counts towards the replay's time.
    f.Sdl->StartRecording();
    f.Renderer->DrawFrame();
    auto calls = f.Sdl->StopRecording();
    state.counters["sdl_calls"] = double(calls.size());
    for (auto _ : state) f.Sdl->Replay(calls);
}
BENCHMARK(BM_SameCallsStraightToSdl)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_EngineVsSdlMedians(benchmark::State& state) {
    auto& f = Shared();
    f.Sdl->StartRecording();
    f.Renderer->DrawFrame();
    auto calls = f.Sdl->StopRecording();
    std::vector<double> engineMs, sdlMs;
    using Clock = std::chrono::steady_clock;
    // Taking turns lets a change in machine load or clock speed fall on both sides alike. t1 ends
    // one measurement and starts the other.
    for (auto _ : state) {
        auto t0 = Clock::now();
        f.EngineFrame();
        auto t1 = Clock::now();
        f.Sdl->Replay(calls);
        auto t2 = Clock::now();
        engineMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        sdlMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    // Takes its samples by value, so sorting leaves the caller's order alone. For an even count it
    // picks the upper of the two middle values: index 150 of 300. No samples give 0, which the
    // ratio below guards against dividing by.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double e = median(engineMs), s = median(sdlMs);
    state.counters["engine_median_ms"] = e;
    state.counters["sdl_median_ms"] = s;
    state.counters["ratio"] = s > 0 ? e / s : 0;
    state.counters["sdl_calls"] = double(calls.size());
}
// The fixed count also sets how many samples each median rests on.
BENCHMARK(BM_EngineVsSdlMedians)->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

// Single image draws onto a 1280x720 software frame, done by the backend itself (SoftwareBlit.h)
// beside the same call drawn by SDL, alternately in the same run: a face at its own size,
// turned, turned and mirrored, mirrored; the table scaled down; a tinted card; the zoomed
// backdrop past the frame's edges. Counters: the median of each and their ratio.
struct BlitFixture {
    // Members are initialised in the order they are declared, and that order is needed: the
    // renderer draws into Frame, and Disc() makes its textures with the renderer.
    SDL_Surface* Frame = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* Sdl = SDL_CreateSoftwareRenderer(Frame);
    SDL_Texture* Face = Disc(505, 505);
    SDL_Texture* Table = Disc(1000, 330);
    SDL_Texture* Card = Disc(860, 440, true);
    SDL_Texture* Backdrop = nullptr;

    BlitFixture() {
        Backdrop = SDL_CreateTexture(Sdl, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, 1575, 887);
        std::vector<Uint32> px(std::size_t(1575) * 887);
        // The multiplication scatters the index into noise, and the mask clears the top byte,
        // which this format leaves unused: i = 1 gives 0x3779b1.
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = Uint32(i * 2654435761u) & 0xffffff;
        SDL_UpdateTexture(Backdrop, nullptr, px.data(), 1575 * 4);
    }
    ~BlitFixture() {
        // Textures belong to their renderer and the renderer draws into Frame, so they are
        // released in the reverse of the order they were made.
        for (SDL_Texture* t : {Face, Table, Card, Backdrop}) SDL_DestroyTexture(t);
        SDL_DestroyRenderer(Sdl);
        SDL_FreeSurface(Frame);
    }
    // Opaque inside, a soft edge, clear outside: how the game's art is made.
    SDL_Texture* Disc(int w, int h, bool box = false) {
        SDL_Texture* t = SDL_CreateTexture(Sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        std::vector<Uint32> px(std::size_t(w) * std::size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float dx = (x - w / 2.f) / (w / 2.f), dy = (y - h / 2.f) / (h / 2.f);
                // The larger of the two offsets gives a rectangle, the length of the pair an
                // ellipse that fills w by h.
                const float d = box ? std::max(std::fabs(dx), std::fabs(dy)) : std::sqrt(dx * dx + dy * dy);
                // Alpha is full up to d = 11/12 and falls to 0 at d = 1. For the 505-pixel face
                // that is a soft edge about 21 pixels wide.
                const Uint32 a = Uint32(std::clamp((1.f - d) * 12.f, 0.f, 1.f) * 255.f);
                px[std::size_t(y) * w + x] = (a << 24) | Uint32(x * 255 / w) << 16 | Uint32(y * 255 / h) << 8 | 90;
            }
        SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    }
};

// Prepares one draw call from the case number, then times it through SDL and through the engine's
// own blit, both onto the same frame.
void BM_OwnBlitBesideSdl(benchmark::State& state) {
    BlitFixture f;
    SdlDrawCall c;
    c.Type = SdlDrawCall::Kind::Copy;
    const char* what = "";
    switch (state.range(0)) {
    case 0: what = "face"; c.Texture = f.Face; c.Dest = {400, 100, 505, 505}; break;
    case 1: what = "face_turned"; c.Texture = f.Face; c.Dest = {400, 100, 505, 505}; c.Angle = 7.3; c.Centre = {252, 400}; break;
    case 2:
        what = "face_turned_mirrored";
        c.Texture = f.Face;
        c.Dest = {400, 100, 505, 505};
        c.Angle = -4.1;
        c.Centre = {252, 400};
        c.Flip = SDL_FLIP_HORIZONTAL;
        break;
    case 3: what = "face_mirrored"; c.Texture = f.Face; c.Dest = {400, 100, 505, 505}; c.Flip = SDL_FLIP_HORIZONTAL; break;
    // 1000x330 shrinks to 717x237, about 0.72 of its size, at a position that is not on whole
    // pixels.
    case 4: what = "table_scaled"; c.Texture = f.Table; c.Dest = {281.6f, 460.2f, 717, 237}; break;
    case 5: what = "card_tinted"; c.Texture = f.Card; c.Dest = {210, 140, 860, 440}; c.Tint = {244, 241, 232, 255}; break;
    case 6:
        what = "backdrop_zoomed";
        c.Texture = f.Backdrop;
        // From -0.4 to 1280.6 and from -0.3 to 720.7, so the image passes all four edges and
        // clipping is part of the work.
        c.Dest = {-0.4f, -0.3f, 1281, 721};
        c.Blend = SDL_BLENDMODE_NONE;
        break;
    }
    state.SetLabel(what);
    const SDL_Rect clip{0, 0, 1280, 720};
    std::vector<double> ours, sdls;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        IssueDrawCall(f.Sdl, c);
        // SDL may queue draw calls; without the flush the first timing could cover only the
        // queuing and not the drawing.
        SDL_RenderFlush(f.Sdl);
        auto t1 = std::chrono::steady_clock::now();
        // False means the blit does not handle this call, so its time would say nothing.
        if (!BlitCopyLikeSdl(*f.Frame, clip, c)) state.SkipWithError("left to SDL");
        auto t2 = std::chrono::steady_clock::now();
        sdls.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        ours.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["own_ms"] = median(ours);
    state.counters["sdl_ms"] = median(sdls);
    state.counters["ratio"] = median(sdls) > 0 ? median(ours) / median(sdls) : 0;
}
// The range must match the case numbers in the switch.
BENCHMARK(BM_OwnBlitBesideSdl)->DenseRange(0, 6)->Iterations(200)->Unit(benchmark::kMillisecond);

namespace {

// The part of the zoomed stage backdrop that shows at 1280x720 as the zoom settles, resized
// linearly on its own (a smoothed copy), on range(0) threads.
void BM_LinearStretchPart(benchmark::State& state) {
    // The pool is shared by the whole process, so its thread count is saved here and put back at
    // the end; otherwise later benchmarks would run with this one's setting.
    auto& pool = engine::RowBands::Shared();
    const int threadsBefore = pool.Threads();
    pool.SetThreads(int(state.range(0)));
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<Uint32*>(src->pixels);
    // Unsigned arithmetic wraps, giving noise in all four bytes. One running index is enough
    // because rows of 1920 4-byte pixels need no padding.
    for (int i = 0; i < 1920 * 1080; ++i) px[i] = Uint32(i) * 2654435761u;
    // The middle of the image once enlarged to 3368x1895: (3368 - 1280) / 2 = 1044 and (1895 -
    // 720) / 2 = 587, rounded down.
    const SDL_Rect part{1044, 587, 1280, 720};
    std::vector<Uint32> out(std::size_t(part.w) * std::size_t(part.h));
    for (auto _ : state) {
        if (!engine::StretchLinearPart(*src, 3368, 1895, part, out.data(), part.w * 4)) state.SkipWithError("refused");
        // Keeps the compiler from dropping work whose result is not read.
        benchmark::DoNotOptimize(out.data());
    }
    SDL_FreeSurface(src);
    pool.SetThreads(threadsBefore);
}
BENCHMARK(BM_LinearStretchPart)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
