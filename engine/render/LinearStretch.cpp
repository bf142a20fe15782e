#include "engine/render/LinearStretch.h"

#include "engine/render/RowBands.h"

#include <emmintrin.h>
#include <algorithm>
#include <vector>

namespace engine {
namespace {

constexpr int Precision = 7; // weights in 1/128
constexpr int One = 1 << Precision;

// Where output index i samples the source along one axis: the first source index and the
// weight of the next one. Pixel centres map to pixel centres in 16.16 fixed point; past
// the ends the edge pixel is repeated.
struct Sample {
    int Index;
    int Weight;
};

std::vector<Sample> Samples(int srcN, int dstN, int from, int count) {
    const int step = int((Uint32(srcN) << 16) / Uint32(dstN));
    // Half a step, rounded, less half a source pixel: where the first centre falls.
    const Sint64 start = ((Sint64(step) * 0x8000 + 0x8000) >> 16) - 0x8000;
    std::vector<Sample> out(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const Sint64 fp = start + Sint64(from + k) * step;
        if (fp < 0) {
            out[k] = {0, 0};
            continue;
        }
        const int index = int(Uint32(fp) >> 16);
        if (index > srcN - 2) out[k] = {srcN - 2, One};
        else out[k] = {index, int((Uint32(fp) >> (16 - Precision)) & (One - 1))};
    }
    return out;
}

} // namespace

bool StretchLinearPart(const SDL_Surface& src, int dstW, int dstH, const SDL_Rect& part, Uint32* out, int outPitch) {
    const SDL_PixelFormat* f = src.format;
    if (!f || f->BytesPerPixel != 4 || src.w < 2 || src.h < 2 || dstW <= 0 || dstH <= 0) return false;
    if (part.x < 0 || part.y < 0 || part.w <= 0 || part.h <= 0 || part.x + part.w > dstW || part.y + part.h > dstH)
        return false;
    for (Uint32 mask : {f->Rmask, f->Gmask, f->Bmask, f->Amask}) {
        if (!mask) continue;
        while (!(mask & 1u)) mask >>= 1;
        if (mask != 0xffu) return false;
    }
    const auto xs = Samples(src.w, dstW, part.x, part.w);
    const auto ys = Samples(src.h, dstH, part.y, part.h);
    const int rs = f->Rshift, gs = f->Gshift, bs = f->Bshift, as = f->Ashift;
    const bool alpha = f->Amask != 0;
    // Blue, green, red and alpha (or a spare byte) from the lowest byte up, as the frame keeps them.
    const bool simd = rs == 16 && gs == 8 && bs == 0 && (!alpha || as == 24);
    // Vertical first (kept at full precision), then horizontal, then one shift: the order
    // and rounding SDL's vectorised path uses.
    auto mix = [](Uint32 p00, Uint32 p01, Uint32 p10, Uint32 p11, int shift, int wy, int wx) {
        const int c00 = int((p00 >> shift) & 0xff), c01 = int((p01 >> shift) & 0xff);
        const int c10 = int((p10 >> shift) & 0xff), c11 = int((p11 >> shift) & 0xff);
        const int left = c00 * (One - wy) + c10 * wy, right = c01 * (One - wy) + c11 * wy;
        const int v = (left * (One - wx) + right * wx) >> (2 * Precision);
        return Uint32(v > 255 ? 255 : v);
    };
    // The source columns the part reads (each sample reads its index and the next), and
    // each column's horizontal weights as the 16-bit pair (1 - w, w).
    int first = xs.front().Index, last = first + 1;
    std::vector<Uint32> weights(xs.size());
    for (std::size_t k = 0; k < xs.size(); ++k) {
        first = std::min(first, xs[k].Index);
        last = std::max(last, xs[k].Index + 1);
        weights[k] = (Uint32(xs[k].Weight) << 16) | Uint32(One - xs[k].Weight);
    }
    // Pairs of source pixels, with one spare pair so the last unaligned read stays inside.
    const std::size_t groups = std::size_t(last - first + 2) / 2 + 1;
    // Past twice as many source columns as output pixels, a vertical step per column costs
    // more than it saves.
    const bool wideSource = last - first + 1 > 2 * part.w + 2;
    // Rows are worked out on their own, so they are shared out in bands.
    RowBands::Shared().Run(0, part.h, (long long)part.w * part.h * 4, [&](int top, int end) {
        std::vector<Uint16> vertical(simd && !wideSource ? groups * 8 : 0);
        for (int j = top; j < end; ++j) {
            const Sample sy = ys[std::size_t(j)];
            // Past the last centre the bottom row is used alone; before the first, the top row.
            const bool bottom = sy.Weight == One;
            const int r0 = bottom ? src.h - 1 : sy.Index;
            const int r1 = sy.Weight > 0 && !bottom ? r0 + 1 : r0;
            const int wy = bottom ? 0 : sy.Weight;
            auto rowAt = [&](int r) {
                return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src.pixels) + std::size_t(r) * src.pitch);
            };
            const Uint32 *row0 = rowAt(r0), *row1 = rowAt(r1);
            auto* dst = reinterpret_cast<Uint32*>(reinterpret_cast<Uint8*>(out) + std::size_t(j) * outPitch);
            int i = 0;
            if (simd && !wideSource) {
                // The same sums four channels at a time, split in two steps: the vertical step once per source pixel the row reads (an upscaled row
                // reads each one for several output pixels), kept in 16-bit lanes (at most
                // 255 * 128); then per output pixel the horizontal step on two neighbours,
                // 32-bit pair sums, four pixels packed and stored at a time.
                const __m128i zero = _mm_setzero_si128();
                const __m128i top = _mm_set1_epi16(short(One - wy)), low = _mm_set1_epi16(short(wy));
                const __m128i opaque = _mm_set1_epi32(alpha ? 0 : int(0xff000000u));
                Uint16* v = vertical.data();
                // Two source pixels a lane group: group k holds pixels first + 2k and first + 2k + 1.
                auto load = [&](const Uint32* row, int x) {
                    // The last column alone when it is the row's last pixel too.
                    const __m128i p = x < last ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x))
                                               : _mm_cvtsi32_si128(int(row[x]));
                    return _mm_unpacklo_epi8(p, zero);
                };
                for (int k = 0, x = first; x <= last; ++k, x += 2)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(v + std::size_t(k) * 8),
                                     _mm_add_epi16(_mm_mullo_epi16(load(row0, x), top), _mm_mullo_epi16(load(row1, x), low)));
                const Uint16* lanes = v;
                auto horizontal = [&](int at) {
                    const Sample sx = xs[std::size_t(at)];
                    // Both neighbours' four channels, wherever the pair starts.
                    const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + std::size_t(sx.Index - first) * 4));
                    const __m128i pairs = _mm_unpacklo_epi16(n, _mm_srli_si128(n, 8));
                    return _mm_srli_epi32(_mm_madd_epi16(pairs, _mm_set1_epi32(int(weights[std::size_t(at)]))), 2 * Precision);
                };
                for (; i + 4 <= part.w; i += 4) {
                    const __m128i lo = _mm_packs_epi32(horizontal(i), horizontal(i + 1));
                    const __m128i hi = _mm_packs_epi32(horizontal(i + 2), horizontal(i + 3));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
                }
                for (; i < part.w; ++i) {
                    const __m128i px = _mm_packus_epi16(_mm_packs_epi32(horizontal(i), zero), zero);
                    dst[i] = Uint32(_mm_cvtsi128_si32(_mm_or_si128(px, opaque)));
                }
            } else if (simd) {
                // A source much wider than the part (shrunk a lot): both steps per output pixel.
                const __m128i zero = _mm_setzero_si128();
                const __m128i top = _mm_set1_epi16(short(One - wy)), low = _mm_set1_epi16(short(wy));
                const __m128i opaque = _mm_set1_epi32(alpha ? 0 : int(0xff000000u));
                for (; i < part.w; ++i) {
                    const Sample sx = xs[std::size_t(i)];
                    const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + sx.Index)), zero);
                    const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1 + sx.Index)), zero);
                    const __m128i v = _mm_add_epi16(_mm_mullo_epi16(a, top), _mm_mullo_epi16(b, low));
                    const __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
                    const __m128i w = _mm_set1_epi32(int(weights[std::size_t(i)]));
                    const __m128i sum = _mm_srli_epi32(_mm_madd_epi16(pairs, w), 2 * Precision);
                    const __m128i px = _mm_packus_epi16(_mm_packs_epi32(sum, zero), zero);
                    dst[i] = Uint32(_mm_cvtsi128_si32(_mm_or_si128(px, opaque)));
                }
            }
            for (; i < part.w; ++i) {
                const Sample sx = xs[std::size_t(i)];
                const Uint32 p00 = row0[sx.Index], p01 = row0[sx.Index + 1], p10 = row1[sx.Index], p11 = row1[sx.Index + 1];
                const Uint32 a = alpha ? mix(p00, p01, p10, p11, as, wy, sx.Weight) : 0xffu;
                dst[i] = (a << 24) | (mix(p00, p01, p10, p11, rs, wy, sx.Weight) << 16) |
                         (mix(p00, p01, p10, p11, gs, wy, sx.Weight) << 8) | mix(p00, p01, p10, p11, bs, wy, sx.Weight);
            }
        }
    });
    return true;
}

} // namespace engine
