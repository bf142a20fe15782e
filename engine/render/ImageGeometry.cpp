#include "engine/render/ImageGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::vector<SlicePiece> ImageGeometry::NineSlice(Vec2 tex, float border, Rect d, float scale) {
    std::vector<SlicePiece> out;
    float b = std::clamp(border, 0.f, std::min(tex.X, tex.Y) / 2.f);
    float db = b * scale;
    // Shrink the drawn border so the two edges fit in the destination.
    db = std::min({db, d.W / 2.f, d.H / 2.f});
    const float sx[4] = {0.f, b, tex.X - b, tex.X};
    const float sy[4] = {0.f, b, tex.Y - b, tex.Y};
    const float dx[4] = {d.X, d.X + db, d.X + d.W - db, d.X + d.W};
    const float dy[4] = {d.Y, d.Y + db, d.Y + d.H - db, d.Y + d.H};
    out.reserve(9);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            SlicePiece p{{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]},
                         {dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]}};
            if (p.Source.W <= 0 || p.Source.H <= 0 || p.Dest.W <= 0 || p.Dest.H <= 0) continue;
            out.push_back(p);
        }
    }
    return out;
}

Rect ImageGeometry::FillRect(Rect d, bool vertical, float amount, bool fromEnd) {
    const float t = Clamp01(amount);
    if (!vertical) {
        const float w = d.W * t;
        return {fromEnd ? d.X + d.W - w : d.X, d.Y, w, d.H};
    }
    const float h = d.H * t;
    return {d.X, fromEnd ? d.Y : d.Y + d.H - h, d.W, h};
}

Rect ImageGeometry::Cover(Vec2 textureSize, Rect dest) {
    if (textureSize.X <= 0 || textureSize.Y <= 0 || dest.W <= 0 || dest.H <= 0) return dest;
    const float scale = std::max(dest.W / textureSize.X, dest.H / textureSize.Y);
    const float w = textureSize.X * scale, h = textureSize.Y * scale;
    return {dest.X + (dest.W - w) / 2.f, dest.Y + (dest.H - h) / 2.f, w, h};
}

std::vector<Vec2> ImageGeometry::RadialFill(float amount, bool fromEnd) {
    std::vector<Vec2> out;
    const float t = Clamp01(amount);
    if (t <= 0.f) return out;
    out.push_back({0.5f, 0.5f});
    // The rim runs along the rectangle's edge: a ray from the centre at each angle, cut
    // where it leaves the unit square, so a full fill covers the whole image.
    const int steps = std::max(2, int(std::ceil(64.f * t)));
    auto rim = [](float turn) {
        const float a = turn * 2.f * 3.14159265358979f;
        const float x = std::sin(a), y = -std::cos(a); // 12 o'clock, clockwise on screen
        const float k = 0.5f / std::max(std::fabs(x), std::fabs(y));
        return Vec2{0.5f + x * k, 0.5f + y * k};
    };
    // Corners must be on the rim for the edge to stay straight.
    std::vector<float> turns;
    for (int i = 0; i <= steps; ++i) turns.push_back(t * float(i) / float(steps));
    for (float corner : {0.125f, 0.375f, 0.625f, 0.875f})
        if (corner < t) turns.push_back(corner);
    std::sort(turns.begin(), turns.end());
    for (float turn : turns) {
        Vec2 p = rim(turn);
        if (fromEnd) p.X = 1.f - p.X;
        out.push_back(p);
    }
    return out;
}

std::vector<Vec2> ImageGeometry::RoundedRect(Vec2 size, float radius, int seg) {
    std::vector<Vec2> out;
    const float hw = size.X / 2.f, hh = size.Y / 2.f;
    const float r = std::clamp(radius, 0.f, std::min(hw, hh));
    seg = std::max(1, seg);
    const Vec2 centres[4] = {{hw - r, -hh + r}, {hw - r, hh - r}, {-hw + r, hh - r}, {-hw + r, -hh + r}};
    const float pi = 3.14159265358979f;
    out.reserve(4 * (seg + 1));
    for (int c = 0; c < 4; ++c) {
        const float start = -pi / 2.f + float(c) * pi / 2.f;
        for (int i = 0; i <= seg; ++i) {
            const float a = start + (pi / 2.f) * float(i) / float(seg);
            out.push_back({centres[c].X + std::cos(a) * r, centres[c].Y + std::sin(a) * r});
        }
    }
    return out;
}

std::vector<Vec2> ImageGeometry::Ellipse(Vec2 size, int segments) {
    std::vector<Vec2> out;
    segments = std::max(8, segments);
    out.reserve(segments);
    for (int i = 0; i < segments; ++i) {
        const float a = 2.f * 3.14159265358979f * float(i) / float(segments);
        out.push_back({std::cos(a) * size.X / 2.f, std::sin(a) * size.Y / 2.f});
    }
    return out;
}

void ImageGeometry::RoundedMask(int w, int h, float radius, std::uint32_t* out, int stride) {
    const float hw = w / 2.f, hh = h / 2.f, r = std::min({radius, hw, hh});
    // The mask is the same mirrored either way: a pixel's distance from the centre line,
    // x + 0.5 - w / 2, is exact in floats and only changes sign across it. So one quarter is
    // worked out and copied to the other three.
    for (int y = 0; y < (h + 1) / 2; ++y) {
        for (int x = 0; x < (w + 1) / 2; ++x) {
            const float qx = std::fabs(x + 0.5f - hw) - (hw - r), qy = std::fabs(y + 0.5f - hh) - (hh - r);
            const float outside = std::sqrt(std::max(qx, 0.f) * std::max(qx, 0.f) + std::max(qy, 0.f) * std::max(qy, 0.f));
            const float d = outside + std::min(std::max(qx, qy), 0.f) - r;
            const auto a = std::uint32_t(std::lround(Clamp01(0.5f - d) * 255.f));
            const std::uint32_t value = (a << 24) | 0xffffffu;
            const int mx = w - 1 - x, my = h - 1 - y;
            out[y * stride + x] = value;
            out[y * stride + mx] = value;
            out[my * stride + x] = value;
            out[my * stride + mx] = value;
        }
    }
}

} // namespace engine
