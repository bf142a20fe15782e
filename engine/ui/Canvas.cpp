/*
 * Derives the scale from the current frame on each call, so a resized or rotated screen needs no
 * update step.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Context.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Canvas::ScaleFactor() const {
    const auto& screen = Context::Current().Screen;
    const float w = float(screen.Width), h = float(screen.Height);
    const Vec2 ref = IsPortraitScreen() ? ReferencePortrait : ReferenceLandscape;
    if (w <= 0 || h <= 0 || ref.X <= 0 || ref.Y <= 0) return 1.f;
    if (Mode == ScaleMode::Expand) return std::min(w / ref.X, h / ref.Y);
    const float m = Clamp01(MatchWidthOrHeight);
    // Blending logarithms lets opposite ratios cancel: 2 across and 0.5 down at m = 0.5 give 2^0 =
    // 1, where a plain average would give 1.25.
    const float logScale = std::log2(w / ref.X) * (1.f - m) + std::log2(h / ref.Y) * m;
    return std::exp2(logScale);
}

Vec2 Canvas::CanvasSize() const {
    const auto& screen = Context::Current().Screen;
    const float s = ScaleFactor();
    return {float(screen.Width) / s, float(screen.Height) / s};
}

} // namespace engine
