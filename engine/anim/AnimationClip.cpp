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

namespace {
// Between keys a and b = a + 1, with the slopes at both.
float Ease(const AnimationCurve& curve, std::size_t i, float time, float slopeA, float slopeB) {
    const Keyframe &a = curve.Keys[i], &b = curve.Keys[i + 1];
    float h = b.Time - a.Time;
    if (h <= 0.f) return b.Value;
    float s = (time - a.Time) / h;
    if (!curve.Smooth) return a.Value + (b.Value - a.Value) * s;
    // Cubic Hermite between the two keys.
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.Value + h10 * h * slopeA + h01 * b.Value + h11 * h * slopeB;
}
} // namespace

float AnimationCurve::Sample(float time) const {
    if (Keys.empty()) return 0.f;
    // A time that is no number holds the first key (it has no place between keys).
    if (!(time > Keys.front().Time)) return Keys.front().Value;
    if (time >= Keys.back().Time) return Keys.back().Value;
    auto it = std::upper_bound(Keys.begin(), Keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.Time; });
    std::size_t i = static_cast<std::size_t>(it - Keys.begin()) - 1;
    if (!Smooth) return Ease(*this, i, time, 0.f, 0.f);
    return Ease(*this, i, time, Tangent(Keys, i), Tangent(Keys, i + 1));
}

bool AnimationCurve::Slopes(float* slopes) const {
    for (std::size_t i = 0; i < Keys.size(); ++i) {
        if (i > 0 && !(Keys[i - 1].Time <= Keys[i].Time)) return false;
        slopes[i] = Tangent(Keys, i);
    }
    return true;
}

float AnimationCurve::Sample(float time, const float* slopes, std::uint32_t& cursor) const {
    if (Keys.empty()) return 0.f;
    if (!(time > Keys.front().Time)) return Keys.front().Value;
    if (time >= Keys.back().Time) return Keys.back().Value;
    // The last key at or before `time`, which the search in Sample finds in keys in time order;
    // the first and last keys bound the walk from either side.
    std::size_t i = std::min<std::size_t>(cursor, Keys.size() - 2);
    while (Keys[i + 1].Time <= time) ++i;
    while (Keys[i].Time > time) --i;
    cursor = static_cast<std::uint32_t>(i);
    return Ease(*this, i, time, slopes[i], slopes[i + 1]);
}

} // namespace engine
