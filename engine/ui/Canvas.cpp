#include "engine/ui/Canvas.h"

#include "engine/app/Engine.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Canvas::ScaleFactor() const {
    auto* eng = Engine::TryGet();
    if (!eng) return 1.f;
    const float w = float(eng->Screen.Width), h = float(eng->Screen.Height);
    const Vec2 ref = IsPortraitScreen() ? ReferencePortrait : ReferenceLandscape;
    if (w <= 0 || h <= 0 || ref.X <= 0 || ref.Y <= 0) return 1.f;
    if (Mode == ScaleMode::Expand) return std::min(w / ref.X, h / ref.Y);
    const float m = Clamp01(MatchWidthOrHeight);
    const float logScale = std::log2(w / ref.X) * (1.f - m) + std::log2(h / ref.Y) * m;
    return std::exp2(logScale);
}

Vec2 Canvas::CanvasSize() const {
    auto* eng = Engine::TryGet();
    if (!eng) return ReferenceLandscape;
    const float s = ScaleFactor();
    return {float(eng->Screen.Width) / s, float(eng->Screen.Height) / s};
}

} // namespace engine
