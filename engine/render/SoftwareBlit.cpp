#include "engine/render/SoftwareBlit.h"

#include "engine/render/RowBands.h"

#include <algorithm>
#include <emmintrin.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace engine {
namespace {

constexpr Uint32 Argb = SDL_PIXELFORMAT_ARGB8888;
constexpr Uint32 Rgb = SDL_PIXELFORMAT_RGB888;

struct Source {
    const Uint8* Pixels;
    int Pitch;
    const Uint32* Row(int y) const { return reinterpret_cast<const Uint32*>(Pixels + std::ptrdiff_t(y) * Pitch); }
};

// How a source pixel lands on a frame pixel: the three ways SDL's blitters do it.
enum class Op {
    Copy,   // unblended: the pixel as it is, its alpha set or dropped by the frame's format
    Shift,  // blended without tint: per channel c*a/256 + d*(255-a)/256, opaque pixels copied
    Divide, // blended through SDL's generic loop: tint, premultiply, then per channel /255
};

struct Tint {
    Uint32 R, G, B, A;
    bool None() const { return (R & G & B & A) == 255; }
};

template <bool FrameAlpha>
inline void CopyPixel(Uint32 s, Uint32& d, bool sameFormat) {
    if (sameFormat) d = s;
    else d = FrameAlpha ? s | 0xff000000u : s & 0x00ffffffu;
}

// SDL's per-pixel alpha blitter for blended 8888 images without tint.
inline void ShiftPixel(Uint32 s, Uint32& d) {
    const Uint32 a = s >> 24;
    if (a == 0) return;
    if (a == 255) {
        d = s;
        return;
    }
    const Uint32 na = 255 - a;
    const Uint32 rb = ((((s & 0xff00ffu) * a) >> 8) & 0xff00ffu) + ((((d & 0xff00ffu) * na) >> 8) & 0xff00ffu);
    const Uint32 g = ((((s >> 8) & 0xffu) * a) >> 8) + ((((d >> 8) & 0xffu) * na) >> 8);
    const Uint32 alpha = ((a * 255u) >> 8) + (((d >> 24) * na) >> 8);
    d = (alpha << 24) | rb | (g << 8);
}

// SDL's generic blend loop: tint, premultiply when not opaque, then blend, all divided by 255.
template <bool FrameAlpha>
inline void DividePixel(Uint32 s, Uint32& d, const Tint& t) {
    Uint32 sa = ((s >> 24) * t.A) / 255u;
    if (sa == 0) {
        if (!FrameAlpha) d &= 0x00ffffffu;
        return;
    }
    Uint32 sr = (((s >> 16) & 0xffu) * t.R) / 255u, sg = (((s >> 8) & 0xffu) * t.G) / 255u, sb = ((s & 0xffu) * t.B) / 255u;
    if (sa < 255) {
        sr = sr * sa / 255u;
        sg = sg * sa / 255u;
        sb = sb * sa / 255u;
    }
    const Uint32 na = 255u - sa;
    const Uint32 dr = sr + na * ((d >> 16) & 0xffu) / 255u, dg = sg + na * ((d >> 8) & 0xffu) / 255u,
                 db = sb + na * (d & 0xffu) / 255u;
    if (FrameAlpha) {
        const Uint32 da = sa + na * (d >> 24) / 255u;
        d = (da << 24) | (dr << 16) | (dg << 8) | db;
    } else {
        d = (dr << 16) | (dg << 8) | db;
    }
}

// One row of source pixels onto a frame row, four at a time with the same integer arithmetic
// as the single-pixel forms above (which finish the row).
inline __m128i Div255(__m128i x) { // x / 255 rounded down, for x up to 65025
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

inline __m128i AlphaLanes(__m128i p16) { // each pixel's alpha in all four of its lanes
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

inline __m128i ShiftTwo(__m128i s16, __m128i d16) {
    const __m128i a = AlphaLanes(s16);
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i keep = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i ms = _mm_or_si128(_mm_and_si128(a, keep), alphaLane); // the source's own alpha counts in full
    const __m128i md = _mm_xor_si128(a, _mm_set1_epi16(255));
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, ms), 8), _mm_srli_epi16(_mm_mullo_epi16(d16, md), 8));
}

inline __m128i DivideTwo(__m128i s16, __m128i d16, __m128i tint) {
    s16 = Div255(_mm_mullo_epi16(s16, tint));
    const __m128i a = AlphaLanes(s16);
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i keep = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    // Premultiplied (an opaque pixel is left as it is by it), then the frame beneath.
    s16 = Div255(_mm_mullo_epi16(s16, _mm_or_si128(_mm_and_si128(a, keep), alphaLane)));
    return _mm_add_epi16(s16, Div255(_mm_mullo_epi16(d16, _mm_xor_si128(a, _mm_set1_epi16(255)))));
}

template <bool FrameAlpha>
void BlendRow(Op op, const Uint32* in, Uint32* out, int n, const Tint& tint, bool sameFormat) {
    int i = 0;
    const __m128i zero = _mm_setzero_si128();
    if (op == Op::Copy) {
        if (sameFormat) {
            std::memcpy(out, in, std::size_t(n) * 4);
            return;
        }
        const __m128i set = _mm_set1_epi32(FrameAlpha ? int(0xff000000u) : 0), keep = _mm_set1_epi32(FrameAlpha ? -1 : 0x00ffffff);
        for (; i + 4 <= n; i += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_and_si128(s, keep), set));
        }
        for (; i < n; ++i) CopyPixel<FrameAlpha>(in[i], out[i], false);
        return;
    }
    const __m128i tint16 = _mm_set_epi16(short(tint.A), short(tint.R), short(tint.G), short(tint.B), short(tint.A),
                                         short(tint.R), short(tint.G), short(tint.B));
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        __m128i r;
        if (op == Op::Shift) {
            const __m128i alpha = _mm_srli_epi32(s, 24);
            const __m128i clear = _mm_cmpeq_epi32(alpha, zero), opaque = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(255));
            if (_mm_movemask_epi8(clear) == 0xffff) continue;
            if (_mm_movemask_epi8(opaque) == 0xffff) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), s);
                continue;
            }
            const __m128i lo = ShiftTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
            const __m128i hi = ShiftTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
            r = _mm_packus_epi16(lo, hi);
            r = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, r));
            r = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, r));
        } else {
            // Four clear source pixels leave the frame as it is (a frame without alpha still
            // gets its spare byte cleared); dialog panels and their shadows have wide clear edges.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero)) == 0xffff) {
                if (!FrameAlpha) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(d, _mm_set1_epi32(0x00ffffff)));
                continue;
            }
            // Four opaque pixels under an opaque tint cover the frame: the tinted colour itself.
            if (tint.A == 255 && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), _mm_set1_epi32(255))) == 0xffff) {
                r = _mm_packus_epi16(Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), tint16)),
                                     Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), tint16)));
                if (!FrameAlpha) r = _mm_and_si128(r, _mm_set1_epi32(0x00ffffff));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), r);
                continue;
            }
            const __m128i lo = DivideTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), tint16);
            const __m128i hi = DivideTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), tint16);
            r = _mm_packus_epi16(lo, hi);
            if (!FrameAlpha) r = _mm_and_si128(r, _mm_set1_epi32(0x00ffffff));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), r);
    }
    for (; i < n; ++i) {
        if (op == Op::Shift) ShiftPixel(in[i], out[i]);
        else DividePixel<FrameAlpha>(in[i], out[i], tint);
    }
}

// Nearest sample positions along one axis as SDL's scalers take them: 16.16 steps from half a
// step in. Unscaled, each index is itself.
std::vector<int> NearestIndices(int srcN, int dstN, int from, int count) {
    std::vector<int> out(std::size_t(std::max(count, 0)));
    const Uint32 inc = (Uint32(srcN) << 16) / Uint32(dstN);
    for (int k = 0; k < count; ++k) out[std::size_t(k)] = int((inc / 2 + Uint32(from + k) * inc) >> 16);
    return out;
}

// The visible part of a w x h image placed at (x, y), inside the clip.
bool Visible(const SDL_Rect& clip, int x, int y, int w, int h, SDL_Rect& out) {
    const SDL_Rect placed{x, y, w, h};
    return clip.w > 0 && clip.h > 0 && SDL_IntersectRect(&placed, &clip, &out) == SDL_TRUE;
}

struct Target {
    SDL_Surface& Frame;
    Uint32* Row(int y) const {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(Frame.pixels) + std::ptrdiff_t(y) * Frame.pitch);
    }
};

// Draws an image that is the source resampled along each axis (and maybe mirrored): frame pixel
// (x, y) of `shown` takes source column cols[x - shown.x], row rows[y - shown.y].
template <bool FrameAlpha>
void AxisAligned(const Target& to, const Source& src, const SDL_Rect& shown, const std::vector<int>& cols,
                 const std::vector<int>& rows, Op op, const Tint& tint, bool sameFormat) {
    // Columns that step one by one are read in place; others are gathered first.
    bool straight = true;
    for (int i = 1; i < shown.w && straight; ++i) straight = cols[std::size_t(i)] == cols[0] + i;
    RowBands::Shared().Run(shown.y, shown.y + shown.h, (long long)shown.w * shown.h, [&](int top, int bottom) {
        std::vector<Uint32> gathered(straight ? 0 : std::size_t(shown.w));
        for (int j = top - shown.y; j < bottom - shown.y; ++j) {
            const Uint32* in = src.Row(rows[std::size_t(j)]);
            Uint32* out = to.Row(shown.y + j) + shown.x;
            if (straight) {
                BlendRow<FrameAlpha>(op, in + cols[0], out, shown.w, tint, sameFormat);
                continue;
            }
            const int* c = cols.data();
            for (int i = 0; i < shown.w; ++i) gathered[std::size_t(i)] = in[c[i]];
            BlendRow<FrameAlpha>(op, gathered.data(), out, shown.w, tint, sameFormat);
        }
    });
}

// SDL's bounding box of a w x h image turned by `angle` degrees about `centre`, and the sine
// and cosine it turns by (its turn is clockwise, so the sine is negated).
void TurnedBox(int w, int h, double angle, const SDL_FPoint& centre, SDL_Rect& box, double& cosine, double& sine) {
    const double rad = angle * (M_PI / 180.0);
    const double s = std::sin(rad), c = std::cos(rad);
    auto turn = [&](double x, double y, double& ox, double& oy) {
        x -= centre.x;
        y -= centre.y;
        ox = c * x - s * y + centre.x;
        oy = s * x + c * y + centre.y;
    };
    double x[4], y[4];
    turn(0.5, 0.5, x[0], y[0]);
    turn(w - 0.5, 0.5, x[1], y[1]);
    turn(0.5, h - 0.5, x[2], y[2]);
    turn(w - 0.5, h - 0.5, x[3], y[3]);
    const int minx = int(std::floor(std::min(std::min(x[0], x[1]), std::min(x[2], x[3]))));
    const int maxx = int(std::ceil(std::max(std::max(x[0], x[1]), std::max(x[2], x[3]))));
    const int miny = int(std::floor(std::min(std::min(y[0], y[1]), std::min(y[2], y[3]))));
    const int maxy = int(std::ceil(std::max(std::max(y[0], y[1]), std::max(y[2], y[3]))));
    box = {minx, miny, maxx - minx, maxy - miny};
    sine = -s;
    cosine = c;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// The steps i in [lo, hi) of [0, n) at which v + i * step, in 16.16, lands in [0, size).
void AxisSpan(std::int64_t v, std::int64_t step, int size, std::int64_t& lo, std::int64_t& hi) {
    const std::int64_t last = (std::int64_t(size) << 16) - 1;
    if (step == 0) {
        if (v < 0 || v > last) hi = lo;
        return;
    }
    std::int64_t from, to; // inclusive
    if (step > 0) {
        from = CeilDiv(-v, step);
        to = FloorDiv(last - v, step);
    } else {
        from = CeilDiv(last - v, step);
        to = FloorDiv(-v, step);
    }
    lo = std::max(lo, from);
    hi = std::min(hi, to + 1);
}

// The stretch [lo, hi) of a row of n turned pixels, stepping (x, y) by (stepX, stepY) in
// 16.16, that samples inside a w x h image; the whole row when its sums would wrap.
std::pair<int, int> InsideSpan(int x, int stepX, int w, int y, int stepY, int h, int n) {
    const std::int64_t endX = std::int64_t(x) + std::int64_t(n - 1) * stepX, endY = std::int64_t(y) + std::int64_t(n - 1) * stepY;
    constexpr std::int64_t lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    if (n <= 0 || endX < lowest || endX > highest || endY < lowest || endY > highest) return {0, std::max(n, 0)};
    std::int64_t lo = 0, hi = n;
    AxisSpan(x, stepX, w, lo, hi);
    AxisSpan(y, stepY, h, lo, hi);
    if (hi <= lo) return {0, 0};
    return {int(lo), int(hi)};
}

// A turned image: the (resampled) source turned into `box` by SDL's nearest rotation, placed
// with the box's corner at (x0, y0) of the frame.
template <bool FrameAlpha>
__attribute__((noinline)) void Turned(const Target& to, const SDL_Rect& clip, const Source& src, const std::vector<int>& cols,
            const std::vector<int>& rows, int w, int h, const SDL_Rect& box, int x0, int y0, double cosine,
            double sine, const SDL_FPoint& centre, bool flipX, bool flipY, Op op, const Tint& tint) {
    SDL_Rect shown;
    if (!Visible(clip, x0, y0, box.w, box.h, shown)) return;
    const int isin = int(sine * 65536.0), icos = int(cosine * 65536.0);
    const int cx = int(centre.x * 65536.0), cy = int(centre.y * 65536.0);
    constexpr int half = 1 << 15;
    // Where each column and row of the turned image reads the source, mirrored already.
    std::vector<const Uint32*> rowAt(static_cast<std::size_t>(h));
    std::vector<int> colAt(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) rowAt[std::size_t(y)] = src.Row(rows[std::size_t(flipY ? h - 1 - y : y)]);
    for (int x = 0; x < w; ++x) colAt[std::size_t(x)] = cols[std::size_t(flipX ? w - 1 - x : x)];
    RowBands::Shared().Run(shown.y, shown.y + shown.h, (long long)shown.w * shown.h, [&](int top, int bottom) {
        std::vector<Uint32> turned(std::size_t(shown.w));
        for (int j = top - shown.y; j < bottom - shown.y; ++j) {
            const int y = shown.y - y0 + j;
            const double sx = box.x + 0 + 0.5 - centre.x;
            const double sy = box.y + y + 0.5 - centre.y;
            const int rowX = int((icos * sx - isin * sy) + cx - half);
            const int rowY = int((isin * sx + icos * sy) + cy - half);
            const int first = shown.x - x0;
            // The same sums SDL steps along the row, taken from the row's start.
            Uint32 fx = Uint32(rowX) + Uint32(first) * Uint32(icos), fy = Uint32(rowY) + Uint32(first) * Uint32(isin);
            Uint32* out = to.Row(shown.y + j) + shown.x;
            // The row of the turned image first (clear where the image does not reach), then blended.
            Uint32* row = turned.data();
            const Uint32* const* rp = rowAt.data();
            const int* cp = colAt.data();
            const Uint32 stepX = Uint32(icos), stepY = Uint32(isin);
            const unsigned uw = unsigned(w), uh = unsigned(h);
            // Only the stretch of the row that falls inside the image is sampled and blended:
            // outside it the turned image is clear, which leaves the frame as it is (on a
            // frame without alpha the tinted blend still writes 0 to the spare byte there).
            const auto [lo, hi] = InsideSpan(int(fx), icos, w, int(fy), isin, h, shown.w);
            fx += Uint32(lo) * stepX;
            fy += Uint32(lo) * stepY;
            for (int i = lo; i < hi; ++i, fx += stepX, fy += stepY) {
                const unsigned dx = unsigned(int(fx) >> 16), dy = unsigned(int(fy) >> 16);
                row[i] = dx < uw && dy < uh ? rp[dy][cp[dx]] : 0u;
            }
            if (hi > lo) BlendRow<FrameAlpha>(op, row + lo, out + lo, hi - lo, tint, true);
            if (!FrameAlpha && op == Op::Divide) {
                for (int i = 0; i < lo; ++i) out[i] &= 0x00ffffffu;
                for (int i = std::max(hi, lo); i < shown.w; ++i) out[i] &= 0x00ffffffu;
            }
        }
    });
}

template <bool FrameAlpha>
bool Draw(SDL_Surface& frame, const SDL_Rect& clip, const SdlDrawCall& c, const Source& src, Uint32 format, int tw,
          int th, const SDL_Rect& from) {
    const Target to{frame};
    const bool sameFormat = format == frame.format->format;
    const Tint tint{c.Tint.r, c.Tint.g, c.Tint.b, c.Tint.a};
    const bool blend = c.Blend == SDL_BLENDMODE_BLEND;
    // The draw rectangle as the software renderer takes it: each coordinate truncated.
    const SDL_Rect d{int(c.Dest.x), int(c.Dest.y), int(c.Dest.w), int(c.Dest.h)};
    const bool turnedOrMirrored = c.Flip != SDL_FLIP_NONE || int(c.Angle / 360) != c.Angle / 360;
    if (!turnedOrMirrored) {
        const SDL_FRect whole{0, 0, float(frame.w), float(frame.h)};
        if (!SDL_HasIntersectionF(&c.Dest, &whole)) return true; // SDL leaves it out
        const bool scaled = from.w != d.w || from.h != d.h;
        if (scaled && (d.w <= 0 || d.h <= 0 || d.w > 65535 || d.h > 65535)) return false;
        Op op = !blend ? Op::Copy : tint.None() ? Op::Shift : Op::Divide;
        if (scaled) {
            const bool inFrame = d.x >= 0 && d.y >= 0 && d.x + d.w <= frame.w && d.y + d.h <= frame.h;
            if (inFrame) {
                // Scaled straight onto the frame: SDL's generic loop, and a clip that cuts the
                // image moves SDL's sample positions, which is left to SDL.
                SDL_Rect inClip;
                if (!SDL_IntersectRect(&d, &clip, &inClip) || inClip.w != d.w || inClip.h != d.h) return false;
                if (blend) op = Op::Divide;
            }
            // Past the frame's edge SDL scales into a scratch image and blits that.
        }
        SDL_Rect shown;
        if (!Visible(clip, d.x, d.y, d.w, d.h, shown)) return true;
        const auto cols = scaled ? NearestIndices(from.w, d.w, shown.x - d.x, shown.w) : std::vector<int>{};
        const auto rows = scaled ? NearestIndices(from.h, d.h, shown.y - d.y, shown.h) : std::vector<int>{};
        std::vector<int> c1(std::size_t(shown.w)), r1(std::size_t(shown.h));
        for (int i = 0; i < shown.w; ++i) c1[std::size_t(i)] = from.x + (scaled ? cols[std::size_t(i)] : shown.x - d.x + i);
        for (int j = 0; j < shown.h; ++j) r1[std::size_t(j)] = from.y + (scaled ? rows[std::size_t(j)] : shown.y - d.y + j);
        AxisAligned<FrameAlpha>(to, src, shown, c1, r1, op, tint, sameFormat);
        return true;
    }
    // Mirrored or turned: SDL copies (and scales) the part drawn into an image of the drawn
    // size, mirrors and turns that, then blends it. Unblended, it masks in three passes.
    if (!blend || format != Argb) return false;
    if (d.w <= 0 || d.h <= 0 || d.w > 65535 || d.h > 65535) return false;
    const int quarter = int(c.Angle / 90);
    const bool square = quarter == c.Angle / 90;
    if (square && quarter % 4 != 0) return false;
    // The image turned: the drawn-size copy of the source (the source itself when it is drawn
    // whole at its own size).
    std::vector<int> cols = NearestIndices(from.w, d.w, 0, d.w), rows = NearestIndices(from.h, d.h, 0, d.h);
    for (auto& x : cols) x += from.x;
    for (auto& y : rows) y += from.y;
    const Op op = tint.None() ? Op::Shift : Op::Divide;
    const bool flipX = (c.Flip & SDL_FLIP_HORIZONTAL) != 0, flipY = (c.Flip & SDL_FLIP_VERTICAL) != 0;
    SDL_Rect box;
    double cosine = 1, sine = 0;
    TurnedBox(d.w, d.h, c.Angle, c.Centre, box, cosine, sine);
    if (square) {
        // A whole turn: mirrored only, at the box's corner.
        SDL_Rect shown;
        if (!Visible(clip, d.x + box.x, d.y + box.y, d.w, d.h, shown)) return true;
        std::vector<int> c1(std::size_t(shown.w)), r1(std::size_t(shown.h));
        for (int i = 0; i < shown.w; ++i) {
            const int x = shown.x - (d.x + box.x) + i;
            c1[std::size_t(i)] = cols[std::size_t(flipX ? d.w - 1 - x : x)];
        }
        for (int j = 0; j < shown.h; ++j) {
            const int y = shown.y - (d.y + box.y) + j;
            r1[std::size_t(j)] = rows[std::size_t(flipY ? d.h - 1 - y : y)];
        }
        AxisAligned<FrameAlpha>(to, src, shown, c1, r1, op, tint, true);
        return true;
    }
    (void)tw;
    (void)th;
    Turned<FrameAlpha>(to, clip, src, cols, rows, d.w, d.h, box, d.x + box.x, d.y + box.y, cosine, sine, c.Centre, flipX,
                       flipY, op, tint);
    return true;
}

// What a Copy call draws from: the texture's pixels, format and size, and the part taken.
struct Resolved {
    Source Src{nullptr, 0};
    Uint32 Format = 0;
    int W = 0, H = 0;
    SDL_Rect From{};
    bool Nothing = false; // SDL draws nothing for it
};

// False when the call is not one drawn here (see BlitCopyLikeSdl).
bool Resolve(const SDL_Surface& frame, const SdlDrawCall& c, Resolved& r) {
    if (c.Type != SdlDrawCall::Kind::Copy || !c.Texture || !frame.format) return false;
    const Uint32 frameFormat = frame.format->format;
    if (frameFormat != Argb && frameFormat != Rgb) return false;
    if (c.Blend != SDL_BLENDMODE_NONE && c.Blend != SDL_BLENDMODE_BLEND) return false;
    // Unblended tinted draws go through SDL's tinting copy loop: left to SDL.
    if (c.Blend == SDL_BLENDMODE_NONE && (c.Tint.r & c.Tint.g & c.Tint.b & c.Tint.a) != 255) return false;
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    if (SDL_GetTextureScaleMode(c.Texture, &scaleMode) != 0 || scaleMode != SDL_ScaleModeNearest) return false;
    int access = 0;
    if (SDL_QueryTexture(c.Texture, &r.Format, &access, &r.W, &r.H) != 0 || access != SDL_TEXTUREACCESS_STREAMING) return false;
    if (r.Format != Argb && r.Format != Rgb) return false;
    // Blended images without alpha go through yet other SDL loops: left to SDL.
    if (c.Blend == SDL_BLENDMODE_BLEND && r.Format != Argb) return false;
    r.From = {0, 0, r.W, r.H};
    if (c.HasSource && !SDL_IntersectRect(&c.Source, &r.From, &r.From)) {
        r.Nothing = true;
        return true;
    }
    void* pixels = nullptr;
    int pitch = 0;
    // A streaming texture of the software renderer is a plain surface: locking hands it out.
    if (SDL_LockTexture(c.Texture, nullptr, &pixels, &pitch) != 0) return false;
    SDL_UnlockTexture(c.Texture);
    r.Src = {static_cast<const Uint8*>(pixels), pitch};
    return true;
}

// A see-through fill's sums, per channel out = in * (255 - a) / 255 + colour * a / 255 in
// integers, as SDL blends. Channels are spread into 16-bit lanes (B and R in one word, G and
// A in another) and worked on together: (t + 1 + (t >> 8)) >> 8 is t / 255 exactly for a
// product of two bytes, no lane overflows into the next, and the sum of the two parts stays a
// byte. Four pixels at a time the same sums run in eight 16-bit lanes.
struct FillSums {
    std::uint32_t Inva, AddBR, AddGA, KeepGA;
    __m128i Inva16, Add16, Keep;

    FillSums(SDL_Color tint, bool keepsAlpha) {
        auto mul = [](unsigned x, unsigned y) { return x * y / 255u; };
        const unsigned a = tint.a;
        Inva = 255u - a;
        AddBR = (mul(tint.r, a) << 16) | mul(tint.b, a);
        AddGA = ((keepsAlpha ? a : 0u) << 16) | mul(tint.g, a);
        KeepGA = keepsAlpha ? 0x00ff00ffu : 0x000000ffu; // a window's alpha comes out 0
        Inva16 = _mm_set1_epi16(short(Inva));
        Add16 = _mm_set_epi16(short(keepsAlpha ? a : 0u), short(mul(tint.r, a)), short(mul(tint.g, a)),
                              short(mul(tint.b, a)), short(keepsAlpha ? a : 0u), short(mul(tint.r, a)),
                              short(mul(tint.g, a)), short(mul(tint.b, a)));
        Keep = _mm_set1_epi32(keepsAlpha ? -1 : 0x00ffffff);
    }

    __m128i BlendTwo(__m128i p16) const {
        const __m128i t = _mm_mullo_epi16(p16, Inva16);
        const __m128i q = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_set1_epi16(1)), _mm_srli_epi16(t, 8)), 8);
        return _mm_add_epi16(q, Add16);
    }

    void Row(Uint32* row, int n) const {
        constexpr std::uint32_t Lanes = 0x00ff00ffu;
        auto div255 = [](std::uint32_t t) { return ((t + 0x00010001u + ((t >> 8) & Lanes)) >> 8) & Lanes; };
        const __m128i zero = _mm_setzero_si128();
        int x = 0;
        for (; x + 4 <= n; x += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const __m128i out = _mm_packus_epi16(BlendTwo(_mm_unpacklo_epi8(p, zero)), BlendTwo(_mm_unpackhi_epi8(p, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_and_si128(out, Keep));
        }
        for (; x < n; ++x) {
            const std::uint32_t p = row[x];
            const std::uint32_t br = div255((p & Lanes) * Inva) + AddBR;
            const std::uint32_t ga = ((div255(((p >> 8) & Lanes) * Inva) & KeepGA) + AddGA) & KeepGA;
            row[x] = br | (ga << 8);
        }
    }
};

// SDL's edge sum for corners a, b and the point c, all in half-pixel steps.
std::int64_t Cross(const int* a, const int* b, std::int64_t cx, std::int64_t cy) {
    return std::int64_t(b[0] - a[0]) * (cy - a[1]) - std::int64_t(b[1] - a[1]) * (cx - a[0]);
}

// Whether the edge a-b is a top or left edge, whose own pixels the triangle keeps.
bool TopLeft(const int* a, const int* b, bool clockwise) {
    if (clockwise) return (a[1] == b[1] && a[0] < b[0]) || b[1] < a[1];
    return (a[1] == b[1] && b[0] < a[0]) || a[1] < b[1];
}

// Row y of a triangle: the pixels of Shown's row whose centres pass all three edge tests,
// blended as SDL blends its scratch image of the triangle onto the frame (the colour over
// each covered pixel by the image blend's sums; the rest of the scratch image is clear).
void TriangleRow(const StackedDraw& d, int y, Uint32* row) {
    const int* c = d.Corner;
    const int* p[3] = {c, c + 2, c + 4};
    // Edge i is the one facing corner i: w0 from corners 1-2, w1 from 2-0, w2 from 0-1.
    const int* from[3] = {p[1], p[2], p[0]};
    const int* to[3] = {p[2], p[0], p[1]};
    const std::int64_t py = std::int64_t(y) * 2 + 1, px = std::int64_t(d.Shown.x) * 2 + 1;
    std::int64_t lo = 0, hi = d.Shown.w - 1; // inclusive, in pixels from Shown.x
    for (int i = 0; i < 3 && lo <= hi; ++i) {
        std::int64_t w = Cross(from[i], to[i], px, py);
        std::int64_t step = 2 * std::int64_t(from[i][1] - to[i][1]);
        if (!d.Clockwise) {
            w = -w;
            step = -step;
        }
        w += TopLeft(from[i], to[i], d.Clockwise) ? 0 : -1;
        // w + k * step >= 0
        if (step == 0) {
            if (w < 0) hi = lo - 1;
        } else if (step > 0) {
            lo = std::max(lo, CeilDiv(-w, step));
        } else {
            hi = std::min(hi, FloorDiv(w, -step));
        }
    }
    if (lo > hi) return;
    const Uint32 colour = (Uint32(d.Colour.a) << 24) | (Uint32(d.Colour.r) << 16) | (Uint32(d.Colour.g) << 8) | d.Colour.b;
    Uint32* out = row + d.Shown.x;
    for (std::int64_t x = lo; x <= hi; ++x) ShiftPixel(colour, out[x]);
}

// The draws of a stack drawn row by row: each frame row (7.5 KB at 1920 pixels) stays in the
// first-level cache while every draw that covers it goes over it in turn, so a dialog over a
// dimmer over the stage reads and writes the frame once instead of once per draw.
template <bool FrameAlpha>
void DrawStackRows(SDL_Surface& frame, const StackedDraw* draws, int count) {
    const Target to{frame};
    int top = frame.h, bottom = 0;
    long long pixels = 0;
    std::vector<FillSums> sums;
    std::vector<Tint> tints;
    sums.reserve(std::size_t(count));
    tints.reserve(std::size_t(count));
    for (int k = 0; k < count; ++k) {
        const auto& d = draws[k];
        top = std::min(top, d.Shown.y);
        bottom = std::max(bottom, d.Shown.y + d.Shown.h);
        pixels += (long long)d.Shown.w * d.Shown.h;
        sums.emplace_back(d.Colour, FrameAlpha);
        tints.push_back({d.Colour.r, d.Colour.g, d.Colour.b, d.Colour.a});
    }
    // A frame without alpha keeps 0 in its spare byte.
    const Uint32 opaque = FrameAlpha ? 0xff000000u : 0u;
    RowBands::Shared().Run(top, bottom, pixels, [&](int from, int to_) {
        // The draws that reach this band's rows, in order.
        std::vector<int> here;
        here.reserve(std::size_t(count));
        for (int k = 0; k < count; ++k)
            if (draws[k].Shown.y < to_ && draws[k].Shown.y + draws[k].Shown.h > from && draws[k].Shown.w > 0) here.push_back(k);
        for (int y = from; y < to_; ++y) {
            Uint32* row = to.Row(y);
            for (const int k : here) {
                const auto& d = draws[k];
                if (y < d.Shown.y || y >= d.Shown.y + d.Shown.h) continue;
                Uint32* out = row + d.Shown.x;
                switch (d.Type) {
                case StackedDraw::Kind::Clear:
                    std::fill(out, out + d.Shown.w,
                              opaque | (Uint32(d.Colour.r) << 16) | (Uint32(d.Colour.g) << 8) | Uint32(d.Colour.b));
                    break;
                case StackedDraw::Kind::Fill: sums[std::size_t(k)].Row(out, d.Shown.w); break;
                case StackedDraw::Kind::Image: {
                    const Uint32* in = reinterpret_cast<const Uint32*>(d.Pixels + std::ptrdiff_t(y - d.Shown.y) * d.Pitch);
                    BlendRow<FrameAlpha>(Op(d.Blend), in, out, d.Shown.w, tints[std::size_t(k)], d.SameFormat);
                    break;
                }
                case StackedDraw::Kind::Triangle: TriangleRow(d, y, row); break;
                }
            }
        }
    });
}

} // namespace

bool StackableCopy(const SDL_Surface& frame, const SDL_Rect& clip, const SdlDrawCall& c, StackedDraw& out) {
    Resolved r;
    if (!Resolve(frame, c, r) || r.Nothing) return false;
    // Only what Draw below sends through AxisAligned unscaled, unmirrored and unturned.
    if (c.Flip != SDL_FLIP_NONE || int(c.Angle / 360) != c.Angle / 360) return false;
    const SDL_FRect whole{0, 0, float(frame.w), float(frame.h)};
    if (!SDL_HasIntersectionF(&c.Dest, &whole)) return false;
    const SDL_Rect d{int(c.Dest.x), int(c.Dest.y), int(c.Dest.w), int(c.Dest.h)};
    if (r.From.w != d.w || r.From.h != d.h) return false;
    SDL_Rect shown;
    if (!Visible(clip, d.x, d.y, d.w, d.h, shown)) return false;
    const Tint tint{c.Tint.r, c.Tint.g, c.Tint.b, c.Tint.a};
    const Op op = c.Blend != SDL_BLENDMODE_BLEND ? Op::Copy : tint.None() ? Op::Shift : Op::Divide;
    out.Type = StackedDraw::Kind::Image;
    out.Shown = shown;
    out.Pixels = reinterpret_cast<const Uint8*>(r.Src.Row(r.From.y + shown.y - d.y) + (r.From.x + shown.x - d.x));
    out.Pitch = r.Src.Pitch;
    out.Blend = int(op);
    out.SameFormat = r.Format == frame.format->format;
    out.Colour = c.Tint;
    return true;
}

bool StackableShape(const SDL_Surface& frame, const SDL_Rect& clip, const SdlDrawCall& c, std::vector<StackedDraw>& out) {
    if (c.Type != SdlDrawCall::Kind::Geometry || c.Texture || !frame.format) return false;
    const Uint32 frameFormat = frame.format->format;
    if (frameFormat != Argb && frameFormat != Rgb) return false;
    const auto& v = c.Vertices;
    const int n = int(v.size());
    if (c.Indices.empty() || c.Indices.size() % 3 != 0) return false;
    for (const int i : c.Indices)
        if (i < 0 || i >= n) return false;
    if (n < 3) return true; // SDL draws nothing
    // Far corners would overflow SDL's integer sums; SDL draws those.
    constexpr float Far = 4096.f;
    for (const auto& p : v)
        if (!(std::fabs(p.position.x) < Far && std::fabs(p.position.y) < Far)) return false;
    auto same = [&](int a, int b) {
        const SDL_Color& x = v[std::size_t(a)].color;
        const SDL_Color& y = v[std::size_t(b)].color;
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    };
    const std::size_t first = out.size();
    auto triangle = [&](const int* k) {
        if (!same(k[0], k[1]) || !same(k[1], k[2])) return false; // shaded: left to SDL
        StackedDraw t;
        t.Type = StackedDraw::Kind::Triangle;
        for (int i = 0; i < 3; ++i) {
            // SDL truncates each corner to a pixel and counts in half pixels.
            t.Corner[2 * i] = int(v[std::size_t(k[i])].position.x) * 2;
            t.Corner[2 * i + 1] = int(v[std::size_t(k[i])].position.y) * 2;
        }
        const int* q = t.Corner;
        const std::int64_t area = Cross(q, q + 2, q[4], q[5]);
        if (area == 0) return true; // flat: nothing
        t.Clockwise = area > 0;
        const int minX = std::min({q[0], q[2], q[4]}), maxX = std::max({q[0], q[2], q[4]});
        const int minY = std::min({q[1], q[3], q[5]}), maxY = std::max({q[1], q[3], q[5]});
        const SDL_Rect box{minX / 2, minY / 2, (maxX - minX) / 2, (maxY - minY) / 2};
        const SDL_Rect whole{0, 0, frame.w, frame.h};
        SDL_Rect inFrame, shown;
        if (!SDL_IntersectRect(&box, &whole, &inFrame) || !SDL_IntersectRect(&inFrame, &clip, &shown)) return true;
        t.Shown = shown;
        t.Colour = v[std::size_t(k[0])].color;
        if (t.Colour.a != 0) out.push_back(t); // a clear scratch image leaves the frame as it is
        return true;
    };
    auto rectangle = [&](int topLeft, int bottomRight, int colourOf) {
        // As SDL fills a rectangle of floats: truncated, at least a pixel, inside the clip.
        const SDL_FPoint a = v[std::size_t(topLeft)].position, b = v[std::size_t(bottomRight)].position;
        const float w = b.x - a.x, h = b.y - a.y;
        if (w == 0.f || h == 0.f) return true; // SDL leaves it out
        if (w < 0.f || h < 0.f) return false;
        StackedDraw f;
        f.Type = StackedDraw::Kind::Fill;
        f.Colour = v[std::size_t(colourOf)].color;
        if (f.Colour.a == 0) return false;
        SDL_Rect r{int(a.x), int(a.y), std::max(int(w), 1), std::max(int(h), 1)};
        SDL_Rect shown;
        if (!SDL_IntersectRect(&r, &clip, &shown)) return true;
        f.Shown = shown;
        out.push_back(f);
        return true;
    };
    // SDL's software renderer looks at each triangle with the one before it: two that share
    // an edge and make an upright rectangle of one colour are filled as that rectangle.
    int prev[3] = {-1, -1, -1};
    bool ok = true;
    for (std::size_t i = 0; ok && i < c.Indices.size(); i += 3) {
        const int k[3] = {c.Indices[i], c.Indices[i + 1], c.Indices[i + 2]};
        if (prev[0] == -1) {
            std::copy(k, k + 3, prev);
            continue;
        }
        int shared = 0;
        for (const int p : prev) shared += (p == k[0] || p == k[1] || p == k[2]) ? 1 : 0;
        bool quad = shared == 2;
        int a = -1, b = -1, third = -1, other = -1;
        if (quad) {
            auto x = [&](int j) { return v[std::size_t(j)].position.x; };
            auto y = [&](int j) { return v[std::size_t(j)].position.y; };
            // The top-left and bottom-right corners of this triangle, picked as SDL picks them.
            if (x(k[0]) <= x(k[1]) && y(k[0]) <= y(k[1])) a = (x(k[0]) <= x(k[2]) && y(k[0]) <= y(k[2])) ? k[0] : k[2];
            else a = (x(k[1]) <= x(k[2]) && y(k[1]) <= y(k[2])) ? k[1] : k[2];
            if (x(k[0]) >= x(k[1]) && y(k[0]) >= y(k[1])) b = (x(k[0]) >= x(k[2]) && y(k[0]) >= y(k[2])) ? k[0] : k[2];
            else b = (x(k[1]) >= x(k[2]) && y(k[1]) >= y(k[2])) ? k[1] : k[2];
            third = (k[0] != a && k[0] != b) ? k[0] : (k[1] != a && k[1] != b) ? k[1] : k[2];
            other = (prev[0] != a && prev[0] != b) ? prev[0] : (prev[1] != a && prev[1] != b) ? prev[1] : prev[2];
            auto rightAngle = [&](int j) { return (x(a) == x(j) && y(b) == y(j)) || (y(a) == y(j) && x(b) == x(j)); };
            quad = rightAngle(third) && rightAngle(other);
            if (quad) {
                // One colour at all four corners (compared as SDL compares them, whole).
                quad = same(a, b) && same(a, third) && same(a, other);
            }
        }
        if (quad) {
            ok = rectangle(a, b, k[0]);
            prev[0] = -1;
        } else {
            ok = triangle(prev);
            std::copy(k, k + 3, prev);
        }
    }
    if (ok && prev[0] != -1) ok = triangle(prev);
    if (!ok) out.resize(first);
    return ok;
}

void DrawStack(SDL_Surface& frame, const StackedDraw* draws, int count) {
    if (count <= 0) return;
    if (frame.format->format == Argb) DrawStackRows<true>(frame, draws, count);
    else DrawStackRows<false>(frame, draws, count);
}

bool BlitCopyLikeSdl(SDL_Surface& frame, const SDL_Rect& clip, const SdlDrawCall& c) {
    Resolved r;
    if (!Resolve(frame, c, r)) return false;
    if (r.Nothing) return true;
    return frame.format->format == Argb ? Draw<true>(frame, clip, c, r.Src, r.Format, r.W, r.H, r.From)
                                        : Draw<false>(frame, clip, c, r.Src, r.Format, r.W, r.H, r.From);
}

} // namespace engine
