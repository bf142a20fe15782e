/*
 * Turns the frame's laid-out elements into draw items, appended in layout order so that later
 * elements are drawn over earlier ones. An element may yield up to three items: its image, then
 * its raw image, then its label. Images are settled in steps: sprite and tint first, then the
 * destination rectangle, then an optional clip, and last the kind of item. Labels go through a
 * cache of fitted sizes keyed by component id, which is swept now and then by frame number.
 */
#include "engine/ui/UIDrawing.h"

#include "engine/object/GameObject.h"
#include "engine/render/ImageGeometry.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace engine {
namespace {

// Channels multiply as fractions of 255, rounded down: 200 by 128 gives 25600 / 255 = 100. White
// leaves the other colour unchanged.
Color Multiply(Color a, Color b) {
    return {std::uint8_t(a.R * b.R / 255), std::uint8_t(a.G * b.G / 255), std::uint8_t(a.B * b.B / 255),
            std::uint8_t(a.A * b.A / 255)};
}
// Clamping keeps the product within a byte; an alpha of 255 at 0.5 is 127.5 and rounds to 128.
Color ScaleAlpha(Color c, float alpha) { return {c.R, c.G, c.B, std::uint8_t(std::lround(c.A * Clamp01(alpha)))}; }

// The reference points into `out` and holds only until the next item is appended, so callers
// finish one item before adding another.
DrawItem& Add(std::vector<DrawItem>& out, const UIElement& e, DrawItemKind kind, const Rect& dest, Color tint) {
    DrawItem& item = out.emplace_back();
    item.Kind = kind;
    item.Layer = e.RootCanvas ? e.RootCanvas->SortOrder : 0;
    item.Dest = dest;
    item.Tint = tint;
    return item;
}

} // namespace

void UIDrawing::CollectDrawItems(RenderSystem& renderer, std::vector<DrawItem>& out) {
    ++Frame;
    if (Frame % 120 == 0) SweepFits();
    Elements.clear();
    UILayout::CollectAll(Elements);
    for (const auto& e : Elements) AddElement(renderer, e, out);
}

void UIDrawing::SweepFits() {
    for (auto it = Fits.begin(); it != Fits.end();) {
        // A label last drawn in frame 100 is dropped by the sweep of frame 240 (140 frames ago);
        // one last drawn in frame 120 survives that sweep and goes at 360. Erasing yields the next
        // iterator, so only the other branch advances.
        if (Frame - it->second.LastUsed > 120) it = Fits.erase(it);
        else ++it;
    }
}

void UIDrawing::AddElement(RenderSystem& renderer, const UIElement& e, std::vector<DrawItem>& out) {
    GameObject& obj = *e.Object;
    const Rect r = e.ScreenRect;
    if (auto* image = obj.GetComponent<Image>(); image && image->Enabled()) {
        Color tint = image->Tint;
        const std::string* sprite =
            !image->PortraitSprite.empty() && IsPortraitScreen() ? &image->PortraitSprite : &image->Sprite;
        if (auto* button = obj.GetComponent<Button>(); button && button->Enabled()) {
            // Disabled wins over pressed, and a CanvasGroup above can disable the look as well as
            // the button itself. A pressed sprite replaces the tint change rather than adding to
            // it.
            if (!button->Interactable || !e.Interactable) tint = Multiply(tint, button->DisabledTint);
            else if (button->IsPressed()) {
                if (!button->PressedSprite.empty()) sprite = &button->PressedSprite;
                else tint = Multiply(tint, button->PressedTint);
            }
        }
        tint = ScaleAlpha(tint, e.Alpha);
        const TextureId tex = sprite->empty() ? 0 : renderer.SpriteTexture(*sprite);
        const bool radial = image->Fill == FillMethod::Radial360;
        const bool clipped = image->Fill == FillMethod::Horizontal || image->Fill == FillMethod::Vertical;
        // Without a fill method the amount is ignored, so a leftover FillAmount of 0 does not hide
        // the image.
        const float amount = image->Fill == FillMethod::None ? 1.f : Clamp01(image->FillAmount);
        if (tint.A > 0 && amount > 0.f && r.W > 0 && r.H > 0) {
            Rect dest = r;
            const Vec2 ts = tex ? renderer.TextureSize(tex) : Vec2{};
            if (tex && image->PreserveAspect && ts.X > 0 && ts.Y > 0) {
                // The smaller ratio keeps the whole texture inside: 200 by 100 in a 100 by 100
                // rectangle gives s = 0.5, so it is drawn 100 by 50, 25 pixels down.
                const float s = std::min(r.W / ts.X, r.H / ts.Y);
                dest = {r.X + (r.W - ts.X * s) / 2, r.Y + (r.H - ts.Y * s) / 2, ts.X * s, ts.Y * s};
            }
            // Covering: the image grows past the rectangle, which clips it where the frame does not.
            std::optional<Rect> clip;
            if (tex && image->Cover && !image->PreserveAspect && !clipped && !radial && image->SliceBorder <= 0.f) {
                dest = ImageGeometry::Cover(ts, r);
                const float fw = float(renderer.FrameWidth()), fh = float(renderer.FrameHeight());
                // A clip is set only where the image spills over an edge that lies inside the
                // frame, with half a pixel of tolerance. With r.X = 0 and dest.X = -50 the frame's
                // own edge cuts the image; with r.X = 100 and dest.X = 50 the clip is needed.
                if ((r.X > 0.5f && dest.X < r.X) || (r.Y > 0.5f && dest.Y < r.Y) ||
                    (r.X + r.W < fw - 0.5f && dest.X + dest.W > r.X + r.W) ||
                    (r.Y + r.H < fh - 0.5f && dest.Y + dest.H > r.Y + r.H))
                    clip = r;
            }
            // The fill reveals part of the rectangle without squeezing the image, and is measured
            // on `dest`, so an aspect-fitted image fills over its own extent and not the empty
            // bands. Cover excludes these fills, so no earlier clip is overwritten.
            if (clipped && amount < 1.f)
                clip = ImageGeometry::FillRect(dest, image->Fill == FillMethod::Vertical, amount, image->FillFromEnd);
            DrawItem* item = nullptr;
            // A full radial fill needs no mesh and falls through to the ordinary kinds below,
            // where it may be nine-sliced or rounded.
            if (radial && amount < 1.f) {
                item = &Add(out, e, DrawItemKind::Mesh, dest, tint);
                item->Texture = tex;
                const auto poly = ImageGeometry::RadialFill(amount, image->FillFromEnd);
                item->Vertices.reserve(poly.size());
                // The polygon's points are fractions of the rectangle: they are scaled into `dest`
                // for the position and used unchanged as the texture coordinate. Five points then
                // give the triangles 0 1 2, 0 2 3 and 0 3 4.
                for (auto p : poly) item->Vertices.push_back({{dest.X + p.X * dest.W, dest.Y + p.Y * dest.H}, tint, p});
                // A fan from the centre, the polygon's first point.
                for (int i = 1; i + 1 < int(poly.size()); ++i) item->Indices.insert(item->Indices.end(), {0, i, i + 1});
            } else if (tex && image->SliceBorder > 0.f) {
                item = &Add(out, e, DrawItemKind::NineSlice, dest, tint);
                item->Texture = tex;
                item->Border = image->SliceBorder;
                item->Scale = e.Scale;
            } else if (tex) {
                item = &Add(out, e, DrawItemKind::Texture, dest, tint);
                item->Texture = tex;
            } else if (image->CornerRadius > 0.f) {
                item = &Add(out, e, DrawItemKind::RoundedRect, dest, tint);
                item->Radius = image->CornerRadius * e.Scale;
            } else {
                item = &Add(out, e, DrawItemKind::Rect, dest, tint);
            }
            if (clip) {
                item->Clipped = true;
                item->Clip = *clip;
            }
        }
    }
    if (auto* raw = obj.GetComponent<RawImage>(); raw && raw->Enabled()) {
        const Color tint = ScaleAlpha(raw->Tint, e.Alpha);
        // Without a texture the size stays zero, and the raw image ends up as a plain tinted
        // rectangle, if it is visible at all.
        const Vec2 ts = raw->TextureId ? renderer.TextureSize(raw->TextureId) : Vec2{};
        if (ts.X > 0 && ts.Y > 0 && raw->Cover) {
            DrawItem& item = Add(out, e, DrawItemKind::Texture, ImageGeometry::Cover(ts, r), tint);
            item.Texture = raw->TextureId;
            item.Clipped = true;
            item.Clip = r;
        } else if (ts.X > 0) {
            Add(out, e, DrawItemKind::Texture, r, tint).Texture = raw->TextureId;
        } else if (tint.A > 0) {
            Add(out, e, DrawItemKind::Rect, r, tint);
        }
    }
    if (auto* text = obj.GetComponent<Text>(); text && text->Enabled() && !text->Content.empty()) {
        // A label seen for the first time gets an empty slot here, whose HasFit is false, so it is
        // measured at once.
        FitSlot& slot = Fits[text->Id()];
        // Only whether there is an outline belongs to the key, not its colour, so recolouring a
        // label does not measure it again.
        const FitKey fitKey{text->FontSize, text->OutlineWidth, r.W, r.H, e.Scale, text->Wrap, text->Bold,
                            text->Fit, text->Outline.A > 0, text->RichText};
        if (!slot.HasFit || slot.For != fitKey || slot.Content != text->Content) {
            slot.Fitted = TextMetrics::Fit(*text, r, e.Scale);
            slot.For = fitKey;
            slot.HasFit = true;
            slot.Content = text->Content;
            // The drawn string and its colour runs are renewed together, because the runs describe
            // stretches of that very string.
            slot.Drawn = text->Drawn();
            slot.Runs = text->ColorRuns();
        }
        // Marked on cached fits too; otherwise the sweep would drop labels that are still on
        // screen.
        slot.LastUsed = Frame;
        // The label is drawn in its colour with full alpha; its alpha (and the groups') tints the texture.
        DrawItem& item = Add(out, e, DrawItemKind::Text, r, ScaleAlpha(Color::Rgba(255, 255, 255, text->Tint.A), e.Alpha));
        item.TextKey = text->Id();
        item.Text = slot.Drawn;
        TextStyle& style = item.Style;
        style.Bold = text->Bold;
        style.Fill = Color::Rgba(text->Tint.R, text->Tint.G, text->Tint.B);
        // The outline's alpha only switches it on or off here: anything above 0 becomes 255.
        style.Outline = Color::Rgba(text->Outline.R, text->Outline.G, text->Outline.B, text->Outline.A ? 255 : 0);
        // 0 is left, 2 is right, and every other alignment becomes 1.
        style.Align = text->Align == TextAlign::Left ? 0 : text->Align == TextAlign::Right ? 2 : 1;
        style.PixelSize = slot.Fitted.PixelSize;
        style.OutlinePixels = text->Outline.A ? slot.Fitted.OutlinePixels : 0;
        style.WrapWidth = slot.Fitted.WrapWidth;
        style.Runs = slot.Runs;
    }
}

} // namespace engine
