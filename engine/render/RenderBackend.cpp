/*
 * Default drawing of nine-slices and rounded rectangles, broken down into the DrawTexture and
 * DrawGeometry calls that a backend supplies.
 */
#include "engine/render/RenderBackend.h"

#include "engine/render/ImageGeometry.h"

namespace engine {

void RenderBackend::DrawNineSlice(TextureId texture, float border, const Rect& dest, float scale, Color tint) {
    for (const auto& piece : ImageGeometry::NineSlice(TextureSize(texture), border, dest, scale))
        DrawTexture(texture, &piece.Source, piece.Dest, 0.f, {}, false, false, tint);
}

void RenderBackend::FillRoundedRect(const Rect& dest, float radius, Color color) {
    auto points = ImageGeometry::RoundedRect({dest.W, dest.H}, radius, 8);
    std::vector<Vertex> verts;
    std::vector<int> idx;
    const Vec2 c = dest.Center();
    for (auto p : points) verts.push_back({p + c, color, {}});
    // Fans out from point 0, which works because the outline is convex: four points give the
    // triangles 0 1 2 and 0 2 3.
    for (int i = 1; i + 1 < int(points.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
    DrawGeometry(0, verts, idx);
}

} // namespace engine
