#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Slope of the smooth curve at key i: the mean of the neighbouring secants, zero at the
// ends and at local extremes, and limited so the curve never overshoots its keys.
float Tangent(const std::vector<Keyframe>& k, std::size_t i) {
    if (i == 0 || i + 1 >= k.size()) return 0.f;
    float h0 = k[i].Time - k[i - 1].Time, h1 = k[i + 1].Time - k[i].Time;
    if (h0 <= 0.f || h1 <= 0.f) return 0.f;
    float d0 = (k[i].Value - k[i - 1].Value) / h0, d1 = (k[i + 1].Value - k[i].Value) / h1;
    if (d0 * d1 <= 0.f) return 0.f;
    float m = (d0 + d1) * 0.5f;
    float limit = 3.f * std::min(std::fabs(d0), std::fabs(d1));
    return std::copysign(std::min(std::fabs(m), limit), m);
}
} // namespace

float AnimationCurve::Sample(float time) const {
    if (Keys.empty()) return 0.f;
    if (time <= Keys.front().Time) return Keys.front().Value;
    if (time >= Keys.back().Time) return Keys.back().Value;
    auto it = std::upper_bound(Keys.begin(), Keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.Time; });
    std::size_t i = static_cast<std::size_t>(it - Keys.begin()) - 1;
    const Keyframe &a = Keys[i], &b = Keys[i + 1];
    float h = b.Time - a.Time;
    if (h <= 0.f) return b.Value;
    float s = (time - a.Time) / h;
    if (!Smooth) return a.Value + (b.Value - a.Value) * s;
    // Cubic Hermite between the two keys.
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.Value + h10 * h * Tangent(Keys, i) + h01 * b.Value + h11 * h * Tangent(Keys, i + 1);
}

} // namespace engine
