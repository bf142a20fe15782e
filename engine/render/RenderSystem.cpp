/*
 * Draws a frame through a backend, world objects first and overlay items on top, and looks after
 * the textures this takes. SpriteTexture fills the image cache, either from decodes that Prefetch
 * started on other threads or by loading on the spot, and TrimImages empties it again against a
 * byte budget. FrameNumber goes up once per DrawFrame and is the clock by which images, texts and
 * unused decodes age, so nothing ages while no frame is drawn. Init picks the backend and must
 * come before drawing.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageDecode.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/SdlRenderBackend.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Resources.h"
#include "engine/storage/FileSystem.h"
#include "engine/render/DrawItem.h"
#include "engine/render/ImageGeometry.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>

namespace engine {

// One rendered text per TextKey. Content and Style record what Texture was made from, so Draw can
// tell when it has to be made again.
struct RenderSystem::TextCache {
    std::string Content;
    TextStyle Style;
    TextureId Texture = 0;
    Vec2 Size;
    long long LastUsed = 0;
};

namespace {


Color LerpColor(Color a, Color b, float t) {
    // The difference is taken as int, so it may be negative: 200 to 100 at t 0.25 gives 175.
    // Clamping t keeps the result between the two ends, and so within a byte.
    auto l = [t](std::uint8_t x, std::uint8_t y) { return std::uint8_t(std::lround(x + (y - x) * Clamp01(t))); };
    return {l(a.R, b.R), l(a.G, b.G), l(a.B, b.B), l(a.A, b.A)};
}

// Indices of a fan over a convex polygon starting at vertex `first`.
void Fan(std::vector<int>& idx, int first, int count) {
    // Yields count - 2 triangles: four points from first 0 give 0 1 2 and 0 2 3. Fewer than three
    // points give none.
    for (int i = 1; i + 1 < count; ++i) {
        idx.push_back(first);
        idx.push_back(first + i);
        idx.push_back(first + i + 1);
    }
}

// Indices of a closed band between two rings of `count` points starting at `outer` and `inner`.
void Band(std::vector<int>& idx, int outer, int inner, int count) {
    for (int i = 0; i < count; ++i) {
        // The last point joins back to the first, closing the band: with count 4, i = 3 pairs with
        // j = 0.
        const int j = (i + 1) % count;
        idx.insert(idx.end(), {outer + i, outer + j, inner + i, inner + i, outer + j, inner + j});
    }
}

// A filled (and optionally outlined) polygon in frame pixels from local points.
template <typename ToScreen>
void DrawPolygon(RenderBackend& backend, const std::vector<Vec2>& fill, const std::vector<Vec2>* outer, Color fillColor,
                 Color outlineColor, ToScreen&& toScreen) {
    std::vector<Vertex> verts;
    std::vector<int> idx;
    verts.reserve(fill.size() * 2);
    if (fillColor.A > 0) {
        for (auto p : fill) verts.push_back({toScreen(p), fillColor, {}});
        Fan(idx, 0, int(fill.size()));
    }
    // Band pairs the two rings by index, so rings of different length get no outline.
    if (outer && outlineColor.A > 0 && outer->size() == fill.size()) {
        // Ring starts are read from the vertex count because a transparent fill adds no vertices:
        // for four points they are 4 and 8 after a fill, 0 and 4 without one.
        const int o = int(verts.size());
        for (auto p : *outer) verts.push_back({toScreen(p), outlineColor, {}});
        const int in = int(verts.size());
        // The fill points go in a second time since colour belongs to the vertex; sharing them
        // would blend the outline into the fill colour.
        for (auto p : fill) verts.push_back({toScreen(p), outlineColor, {}});
        Band(idx, o, in, int(fill.size()));
    }
    if (!idx.empty()) backend.DrawGeometry(0, verts, idx);
}

std::vector<Vec2> ShapePoints(ShapeKind kind, Vec2 size, float radius) {
    switch (kind) {
    case ShapeKind::Ellipse: return ImageGeometry::Ellipse(size, 48);
    case ShapeKind::RoundedRectangle: return ImageGeometry::RoundedRect(size, radius, 8);
    case ShapeKind::Rectangle: break;
    }
    // A plain rectangle is a rounded one with radius 0.
    return ImageGeometry::RoundedRect(size, 0.f, 1);
}

} // namespace

RenderSystem::RenderSystem(RenderSettings settings) : Settings(std::move(settings)) {}

// Only the system registered in the context cleans up there. One whose Init failed was never
// provided, and must not remove another's screenshot handler. The handler captures this, so it has
// to go before the object does.
RenderSystem::~RenderSystem() {
    auto& context = Context::Current();
    if (context.Find<RenderSystem>() == this) {
        context.Get<Engine>().ScreenshotHandler = nullptr;
        context.Withdraw(*this);
    }
}

RenderSystem* RenderSystem::Get() { return Context::Current().Find<RenderSystem>(); }

// On failure the reason is returned and a null backend stays in place, so later calls still have
// something to talk to; the system is then not provided to the context.
Status RenderSystem::Init() {
    // The first scene's art decodes while the window opens.
    Prefetch(Settings.FirstArt);
    switch (Settings.Mode) {
    case RenderMode::None: Backend = std::make_unique<NullRenderBackend>(); break;
    case RenderMode::Headless: Backend = std::make_unique<SdlRenderBackend>(true); break;
    case RenderMode::Window: Backend = std::make_unique<SdlRenderBackend>(false); break;
    }
    if (auto started = Backend->Init(Settings); !started) {
        // Nothing will draw this art now. Dropping a future made by std::async waits for its task,
        // so running decodes finish here first.
        Ahead.clear();
        Backend = std::make_unique<NullRenderBackend>();
        (void)Backend->Init(Settings); // the null backend always starts
        return started;
    }
    auto& context = Context::Current();
    context.Provide(*this);
    // The size comes from the backend, not the settings, as the two may differ.
    context.Screen.Width = Backend->Width();
    context.Screen.Height = Backend->Height();
    if (Backend->DrawsFrames())
        context.Get<Engine>().ScreenshotHandler = [this](const std::string& file) { return Screenshot(file); };
    return {};
}

void RenderSystem::PollEvents() {
    if (!Backend) return;
    auto& context = Context::Current();
    Backend->PollEvents(context.Get<Engine>());
    // Read again after the events, which may have changed the frame size.
    context.Screen.Width = Backend->Width();
    context.Screen.Height = Backend->Height();
    if (Input::GetKeyDown("f11") && Settings.Mode != RenderMode::Window) ToggleFullscreen();
}

// Before Init there is no backend, and the configured size answers instead.
int RenderSystem::FrameWidth() const { return Backend ? Backend->Width() : Settings.Width; }
int RenderSystem::FrameHeight() const { return Backend ? Backend->Height() : Settings.Height; }
void RenderSystem::ToggleFullscreen() {
    if (Backend) Backend->ToggleFullscreen();
}

// Headless runs that do not draw every frame stop here, leaving FrameNumber alone; their frames
// are drawn by Screenshot. LastFrameMs includes Present, and with it any waiting done there.
void RenderSystem::Render() {
    if (!Backend || !Backend->DrawsFrames()) return;
    if (Settings.Mode == RenderMode::Headless && !Settings.DrawEveryHeadlessFrame) return;
    const auto start = std::chrono::steady_clock::now();
    DrawFrame();
    Backend->Present();
    LastFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Does not present, so that Screenshot can draw a frame and read it back before it is gone.
void RenderSystem::DrawFrame() {
    if (!Backend || !Backend->DrawsFrames()) return;
    // Advanced before drawing, so whatever this frame uses is stamped with its number.
    ++FrameNumber;
    Camera* cam = Camera::Main();
    Backend->BeginFrame(cam ? cam->Background : Color::Rgba(0, 0, 0));
    DrawWorld();
    DrawOverlay();
    if (FrameNumber % 120 == 0) SweepTextCache();
    if (FrameNumber % 60 == 0 && !Ahead.empty()) SweepAhead();
    // Last, once the images of this frame carry its number and cannot be picked for release.
    TrimImages();
}

// Releases the image drawn longest ago, one per pass, until the budget is met. When no image is
// old enough it gives up, so memory can stay over budget for a while. At frame 200 an image last
// drawn at 140 stays and one from 139 may go.
void RenderSystem::TrimImages() {
    // An image drawn within the last second stays whatever the budget says: letting it go
    // would decode it again a moment later.
    constexpr long long RecentFrames = 60;
    // CopyBytes is asked again on each pass because destroying a texture takes its resized copies
    // along. Entries without a texture are passed over below: they hold no memory, and they keep
    // failed loads from being tried again.
    while (DecodedBytes + Backend->CopyBytes() > Settings.ImageBudgetBytes) {
        auto oldest = SpriteCache.end();
        for (auto it = SpriteCache.begin(); it != SpriteCache.end(); ++it)
            if (it->second.Texture && FrameNumber - it->second.LastFrame > RecentFrames &&
                (oldest == SpriteCache.end() || it->second.LastFrame < oldest->second.LastFrame))
                oldest = it;
        if (oldest == SpriteCache.end()) return;
        Backend->DestroyTexture(oldest->second.Texture); // its resized copies go with it
        // Must be the same figure SpriteTexture added, or the running total drifts.
        DecodedBytes -= oldest->second.Bytes;
        ++Released;
        SpriteCache.erase(oldest);
    }
}

// Makes sure a readable frame exists before saving: headless runs that skip drawing draw here, a
// backend that loses its frame on presenting draws it once more, and otherwise the last frame is
// saved as it stands.
Status RenderSystem::Screenshot(const std::string& file) {
    if (!Backend || !Backend->DrawsFrames()) return Fail("this run draws nothing (--no-render)");
    // A window's back buffer is gone after presenting: draw the same frame again to read it.
    if (Settings.Mode == RenderMode::Headless && !Settings.DrawEveryHeadlessFrame) {
        // Twice, so the picture comes from the same cached textures as a frame of a running game.
        DrawFrame();
        DrawFrame();
    } else if (!Backend->KeepsFrame()) {
        DrawFrame();
    }
    auto saved = Backend->SavePng(file);
    if (saved) Log::Info("screenshot written: " + Log::Quote(file));
    return saved;
}

namespace {
// The file of a sprite resource path: resource paths name no extension (PNG first, then
// JPEG); a path that already has one is taken as it is.
std::string ArtFile(const std::string& sprite) {
    auto endsWith = [&](std::string_view ext) {
        // The size test comes first to keep the subtraction from wrapping. The match is
        // case-sensitive and needs something before the extension, so a bare ".png" does not count
        // as having one.
        return sprite.size() > ext.size() && sprite.compare(sprite.size() - ext.size(), ext.size(), ext) == 0;
    };
    if (endsWith(".png") || endsWith(".jpg") || endsWith(".jpeg")) return Resources::FullPath(sprite);
    std::string file = Resources::FullPath(sprite, ".png");
    if (!FileSystem::Exists(file)) {
        for (const char* ext : {".jpg", ".jpeg"}) {
            if (std::string other = Resources::FullPath(sprite, ext); FileSystem::Exists(other)) return other;
        }
    }
    // Also returned when no candidate exists, leaving the loader to fail on the .png path.
    return file;
}
} // namespace

bool RenderSystem::ReadsAhead() const {
    // Only frames that are drawn gain from it (headless runs draw for screenshots alone).
    if (Backend && !Backend->DrawsFrames()) return false; // a window that could not open
    return Settings.Mode == RenderMode::Window ||
           (Settings.Mode == RenderMode::Headless && Settings.DrawEveryHeadlessFrame);
}

// Starts a decode per name and returns without waiting; SpriteTexture collects the result. Names
// already cached, failed ones included, or already being decoded are skipped, so asking again each
// frame starts nothing new.
void RenderSystem::Prefetch(const std::vector<std::string>& sprites) {
    if (!ReadsAhead()) return;
    for (const auto& sprite : sprites) {
        if (sprite.empty() || SpriteCache.count(sprite) || Ahead.count(sprite)) continue;
        // The path is worked out on the calling thread and only the decode runs on the other one.
        // The frame number lets SweepAhead judge the age.
        Ahead.emplace(sprite, AheadArt{std::async(std::launch::async, DecodeArtFileOnWorker, ArtFile(sprite)), FrameNumber});
    }
}

void RenderSystem::SweepAhead() {
    // Art read ahead that nothing drew for ten seconds is let go again.
    constexpr long long Unused = 600;
    for (auto it = Ahead.begin(); it != Ahead.end();) {
        // Only finished decodes are dropped, since dropping a running one would block the frame
        // until it ended. With a sweep every 60 frames, art requested at frame 0 goes at 660, as
        // 600 is not yet more than the limit.
        if (FrameNumber - it->second.Requested > Unused &&
            it->second.Art.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            it = Ahead.erase(it);
        else
            ++it;
    }
}

// Returns the texture for a sprite name, loading it on first use. The outcome is cached under the
// name even when it is 0, so a missing file is reported once and not looked for on every frame.
int RenderSystem::SpriteTexture(const std::string& sprite) {
    if (sprite.empty() || !Backend) return 0;
    if (auto it = SpriteCache.find(sprite); it != SpriteCache.end()) {
        // This stamp is what protects the image from TrimImages.
        it->second.LastFrame = FrameNumber;
        return it->second.Texture;
    }
    const std::string file = ArtFile(sprite);
    Result<TextureId> loaded = TextureId{0};
    if (auto ahead = Ahead.find(sprite); ahead != Ahead.end()) {
        // Read ahead: only the texture is made here (waiting for the decode if it is not done).
        DecodedArt art = ahead->second.Art.get();
        Ahead.erase(ahead);
        loaded = Backend->LoadDecoded(std::move(art), file);
        if (loaded && *loaded) ++Prefetched;
    } else {
        loaded = Backend->LoadImage(file);
    }
    if (!loaded && Backend->DrawsFrames()) Log::Error("sprite " + Log::Quote(sprite) + ": " + loaded.Error());
    const TextureId id = loaded.ValueOr(TextureId{0});
    CachedImage image{id, 0, FrameNumber};
    if (id) {
        const Vec2 size = Backend->TextureSize(id);
        // Four bytes per pixel: 1024 x 512 counts as 2,097,152 bytes.
        image.Bytes = (long long)size.X * (long long)size.Y * 4;
        DecodedBytes += image.Bytes;
        ++Decoded;
    }
    SpriteCache.emplace(sprite, image);
    return id;
}

// Pixel textures are kept out of the sprite cache and DecodedBytes, so TrimImages never releases
// them; the caller has to destroy them.
int RenderSystem::CreatePixelTexture(int width, int height) { return Backend ? Backend->CreatePixelTexture(width, height) : 0; }
bool RenderSystem::UpdatePixels(int texture, const std::uint8_t* rgba, int pitch) {
    return Backend && Backend->UpdatePixels(texture, rgba, pitch);
}
void RenderSystem::DestroyTexture(int texture) {
    if (Backend) Backend->DestroyTexture(texture);
}

// Collects the drawable components, sorts them, then draws each kind in its own branch. Positions
// stay in world units, y up, until toScreen turns them into frame pixels, y down.
void RenderSystem::DrawWorld() {
    Camera* cam = Camera::Main();
    if (!cam) return;
    auto& world = World::Current();
    const int fw = Backend->Width(), fh = Backend->Height();
    // OrthographicSize is half the visible height: size 5 on a 720-pixel frame gives 72 pixels per
    // unit. The lower bound avoids dividing by zero.
    const float ppu = float(fh) / (2.f * std::max(1e-4f, cam->OrthographicSize));
    const Vec2 camPos = cam->Owner().WorldPosition();
    // With the camera at the origin, a 1280 x 720 frame and 72 pixels per unit, world (1, 1) lands
    // on (712, 288).
    auto toScreen = [&](Vec2 w) { return Vec2{fw / 2.f + (w.X - camPos.X) * ppu, fh / 2.f - (w.Y - camPos.Y) * ppu}; };
    // Tests the square around a circle, so it may let something just past a corner through, but
    // does not reject what the radius covers.
    auto onScreen = [&](Vec2 centre, float radius) {
        return centre.X + radius >= 0 && centre.X - radius <= fw && centre.Y + radius >= 0 && centre.Y - radius <= fh;
    };
    // The same test against a frame widened by its own size on every side.
    auto nearScreen = [&](Vec2 centre, float radius) {
        return centre.X + radius >= -fw && centre.X - radius <= 2 * fw && centre.Y + radius >= -fh &&
               centre.Y - radius <= 2 * fh;
    };
    const bool readAhead = ReadsAhead();

    // Everything drawable, in creation order, then by sorting order (stable keeps creation order on ties).
    struct Item {
        int Order;
        int Kind; // 0 sprite, 1 shape, 2 particles
        Component* C;
    };
    // What can be drawn is looked for again only when components have come or gone.
    if (&world != DrawablesWorld || World::Membership() != DrawablesVersion) {
        Drawables.clear();
        for (auto* c : world.FindObjectsOfType<Component>(true)) {
            if (ComponentCast<SpriteRenderer>(c)) Drawables.push_back({c, 0});
            else if (ComponentCast<ShapeRenderer>(c)) Drawables.push_back({c, 1});
            // By name: the particle simulation lives in its own file, which drawing need not link.
            else if (c->TypeName() == ParticleSystem::StaticTypeName) Drawables.push_back({c, 2});
        }
        DrawablesWorld = &world;
        DrawablesVersion = World::Membership();
    }
    std::vector<Item> items;
    items.reserve(Drawables.size());
    for (const auto& [c, kind] : Drawables) {
        // Tested on every frame, because the kept list can be older than the present state of its
        // components.
        if (c->IsDestroyed() || !c->Owner().ActiveInHierarchy() || !c->Enabled()) continue;
        // The casts rely on the kind recorded when the list was built.
        const int order = kind == 0   ? static_cast<SpriteRenderer*>(c)->SortingOrder
                          : kind == 1 ? static_cast<ShapeRenderer*>(c)->SortingOrder
                                      : static_cast<ParticleSystem*>(c)->Def.SortingOrder;
        items.push_back({order, kind, c});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.Order < b.Order; });

    for (const auto& item : items) {
        GameObject& obj = item.C->Owner();
        if (item.Kind == 0) {
            auto& s = *static_cast<SpriteRenderer*>(item.C);
            // Comes before the texture lookup, so a fully transparent sprite neither loads its
            // image nor keeps it recent.
            if (s.Tint.A == 0) continue;
            const Vec2 scale = obj.WorldScale();
            const Vec2 p = toScreen(obj.WorldPosition());
            // Art of a set size that lies off the frame is not even read (the other stage's
            // backdrop and crowd wait until the camera goes there); within a frame of it, it
            // is read ahead off the frame, so the camera finds it decoded when it arrives.
            if (s.Size.X > 0 && s.Size.Y > 0) {
                // The sum of both sides is at least the diagonal, so it covers any rotation around
                // a pivot inside the art: 3 x 4 gives 7 where the diagonal is 5.
                const float reach = (s.Size.X * std::fabs(scale.X) + s.Size.Y * std::fabs(scale.Y)) * ppu;
                if (!onScreen(p, reach)) {
                    if (readAhead && nearScreen(p, reach) && !SpriteCache.count(s.Sprite)) Prefetch({s.Sprite});
                    continue;
                }
            }
            const TextureId tex = SpriteTexture(s.Sprite);
            if (!tex) continue;
            const Vec2 ts = Backend->TextureSize(tex);
            Vec2 size = s.Size;
            // Without a height both sides come from the image, 200 x 100 pixels at 100 per unit
            // making 2 x 1, and a width set alone is ignored. Without a width the image's
            // proportions supply it: height 3 makes that image 6 wide.
            if (size.Y <= 0) size = ts / std::max(1e-4f, s.PixelsPerUnit);
            else if (size.X <= 0) size.X = size.Y * (ts.Y > 0 ? ts.X / ts.Y : 1.f);
            const float w = size.X * std::fabs(scale.X) * ppu, h = size.Y * std::fabs(scale.Y) * ppu;
            if (w <= 0.01f || h <= 0.01f) continue;
            // Needed again for art without a set size, whose extent is known only after loading.
            if (!onScreen(p, w + h)) continue;
            // A negative scale mirrors the art, so together with a flip on the same axis the two
            // cancel out.
            const bool flipX = s.FlipX != (scale.X < 0), flipY = s.FlipY != (scale.Y < 0);
            // The pivot is mirrored with the picture, 0.2 becoming 0.8, so the same spot of the
            // art stays on the object.
            const Vec2 pivot{flipX ? 1.f - s.Pivot.X : s.Pivot.X, flipY ? 1.f - s.Pivot.Y : s.Pivot.Y};
            const Rect dst{p.X - pivot.X * w, p.Y - pivot.Y * h, w, h};
            // The angle is negated because the backend counts clockwise.
            Backend->DrawTexture(tex, nullptr, dst, -obj.WorldRotation(), {pivot.X * w, pivot.Y * h}, flipX, flipY,
                                 s.Tint);
        } else if (item.Kind == 1) {
            auto& s = *static_cast<ShapeRenderer*>(item.C);
            const Vec2 scale = obj.WorldScale();
            // Still world units; toScreen applies the pixel scale point by point.
            const Vec2 size{s.Size.X * std::fabs(scale.X), s.Size.Y * std::fabs(scale.Y)};
            if (size.X <= 0 || size.Y <= 0) continue;
            const Vec2 pos = obj.WorldPosition();
            const float rot = obj.WorldRotation();
            if (!onScreen(toScreen(pos), (size.X + size.Y + 2 * s.OutlineWidth) * ppu)) continue;
            // Shape points are centred; the pivot (from the top-left) sits at the object.
            const Vec2 offset{(0.5f - s.Pivot.X) * size.X, -(0.5f - s.Pivot.Y) * size.Y};
            // One radius serves both axes, so the smaller scale decides: radius 10 at scale (2,
            // 0.5) becomes 5.
            const float radius = s.CornerRadius * std::min(std::fabs(scale.X), std::fabs(scale.Y));
            auto fill = ShapePoints(s.Shape, size, radius);
            std::vector<Vec2> outer;
            const bool outlined = s.OutlineWidth > 0 && s.Outline.A > 0;
            if (outlined) {
                // The outline lies outside the fill, one width on each side: 4 x 2 with width 0.1
                // gives 4.2 x 2.2. A rounded corner's radius grows by the same width, which keeps
                // the band even around the bend.
                const Vec2 grown{size.X + 2 * s.OutlineWidth, size.Y + 2 * s.OutlineWidth};
                outer = ShapePoints(s.Shape, grown, s.Shape == ShapeKind::RoundedRectangle ? radius + s.OutlineWidth : 0.f);
            }
            // Points are y-down around the centre; flip to y-up before rotating in the world.
            DrawPolygon(*Backend, fill, outlined ? &outer : nullptr, s.Fill, s.Outline, [&](Vec2 local) {
                // The offset is added before rotating, so the shape turns around its pivot and not
                // its centre.
                Vec2 w = (Vec2{local.X, -local.Y} + offset).Rotated(rot) + pos;
                return toScreen(w);
            });
        } else {
            auto& ps = *static_cast<ParticleSystem*>(item.C);
            const auto& live = ps.Particles();
            // Leaves before the lookup, so an idle system does not load its sprite.
            if (live.empty()) continue;
            const auto& def = ps.Def;
            const TextureId tex = def.Sprite.empty() ? Backend->SoftDot() : SpriteTexture(def.Sprite);
            if (!tex) continue;
            const Vec2 ts = Backend->TextureSize(tex);
            const float aspect = ts.Y > 0 ? ts.X / ts.Y : 1.f;
            for (const auto& pt : live) {
                // A particle without a lifetime is drawn in its end state.
                const float t = pt.Lifetime > 0 ? Clamp01(pt.Age / pt.Lifetime) : 1.f;
                // This is the height; the width follows from the image's proportions.
                const float size = Lerp(def.StartSize, def.EndSize, t) * ppu;
                if (size <= 0.1f) continue;
                const Color c = LerpColor(def.StartColor, def.EndColor, t);
                if (c.A == 0) continue;
                // Particle positions are already in world space; the owner's transform is not
                // applied.
                const Vec2 p = toScreen(pt.Position);
                if (!onScreen(p, size * aspect)) continue;
                const float w = size * aspect, h = size;
                Backend->DrawTexture(tex, nullptr, {p.X - w / 2, p.Y - h / 2, w, h}, -pt.Rotation, {w / 2, h / 2}, false,
                                     false, c);
            }
        }
    }
}

// Places text of a given size in a box, always centred vertically. Text 100 wide in a box at x 10,
// 300 wide, starts at 10, 110 or 210 for align 0, 1 and 2. Rounding to whole pixels keeps the
// glyphs from being blurred between two; text larger than the box sticks out of it.
Rect PlaceText(Vec2 size, Rect box, int align) {
    float x = box.X + (box.W - size.X) / 2;
    if (align == 0) x = box.X;
    else if (align == 2) x = box.X + box.W - size.X;
    const float y = box.Y + (box.H - size.Y) / 2;
    return {std::round(x), std::round(y), size.X, size.Y};
}

Vec2 RenderSystem::TextureSize(int texture) const { return Backend && texture ? Backend->TextureSize(texture) : Vec2{}; }

// Asks the context's item source for this frame's items and draws them from the lowest layer up.
// Clearing Items rather than making a new list lets its storage be reused.
void RenderSystem::DrawOverlay() {
    Items.clear();
    auto* source = Context::Current().Find<DrawItemSource>();
    if (!source) return;
    source->CollectDrawItems(*this, Items);
    auto byLayer = [](const DrawItem& a, const DrawItem& b) { return a.Layer < b.Layer; };
    // Items of one layer keep the order they were collected in; a list already in order skips the
    // sort.
    if (!std::is_sorted(Items.begin(), Items.end(), byLayer)) std::stable_sort(Items.begin(), Items.end(), byLayer);
    for (const auto& item : Items) Draw(item);
}

void RenderSystem::Draw(const DrawItem& item) {
    if (item.Kind == DrawItemKind::Text) {
        auto& slot = TextTextures[item.TextKey];
        if (!slot) slot = std::make_unique<TextCache>();
        // Tint is not compared, since it is applied when drawing: fading a text does not render it
        // again.
        if (!slot->Texture || slot->Content != item.Text || !(slot->Style == item.Style)) {
            if (slot->Texture) Backend->DestroyTexture(slot->Texture);
            slot->Content = item.Text;
            auto made = Backend->CreateText(slot->Content, item.Style);
            slot->Texture = made.ValueOr(TextureId{0});
            slot->Style = item.Style;
            slot->Size = Backend->TextureSize(slot->Texture);
            ++TextMade;
            if (!made) Log::Error("text \"" + slot->Content + "\": " + made.Error());
        }
        // Stamped even when the tint is transparent, so a text that has faded out keeps its
        // texture while it is still submitted.
        slot->LastUsed = FrameNumber;
        if (slot->Texture && item.Tint.A > 0)
            Backend->DrawTexture(slot->Texture, nullptr, PlaceText(slot->Size, item.Dest, item.Style.Align), 0.f, {},
                                 false, false, item.Tint);
        return;
    }
    if (item.Clipped) Backend->SetClip(&item.Clip);
    switch (item.Kind) {
    case DrawItemKind::Texture:
        Backend->DrawTexture(item.Texture, nullptr, item.Dest, 0.f, {}, false, false, item.Tint);
        break;
    case DrawItemKind::NineSlice: Backend->DrawNineSlice(item.Texture, item.Border, item.Dest, item.Scale, item.Tint); break;
    case DrawItemKind::Mesh: Backend->DrawGeometry(item.Texture, item.Vertices, item.Indices); break;
    case DrawItemKind::RoundedRect: Backend->FillRoundedRect(item.Dest, item.Radius, item.Tint); break;
    case DrawItemKind::Rect: Backend->FillRect(item.Dest, item.Tint); break;
    // Already handled above; listed so the switch names this kind too.
    case DrawItemKind::Text: break;
    }
    // The clip is backend state and would otherwise cut off the items that follow.
    if (item.Clipped) Backend->SetClip(nullptr);
}

void RenderSystem::SweepTextCache() {
    for (auto it = TextTextures.begin(); it != TextTextures.end();) {
        // Sweeps come every 120 frames, so a text goes after 121 to 240 unused ones: last drawn at
        // frame 1 it survives the sweep at 120 and goes at 240.
        if (FrameNumber - it->second->LastUsed > 120) {
            if (it->second->Texture) Backend->DestroyTexture(it->second->Texture);
            it = TextTextures.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
