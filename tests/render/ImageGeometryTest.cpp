// Nine-slice pieces, fill rectangles, the radial fill polygon and the rounded fills' mask.
#include "engine/render/ImageGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using engine::ImageGeometry;
using engine::Rect;
using engine::Vec2;

float Area(const std::vector<Vec2>& poly) {
    float a = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
        a += p.X * q.Y - q.X * p.Y;
    }
    return std::fabs(a) / 2;
}

TEST(NineSlice, CornersKeepTheirSizeEdgesAndCentreStretch) {
    auto pieces = ImageGeometry::NineSlice({256, 112}, 40, {100, 50, 400, 200}, 0.5f);
    ASSERT_EQ(pieces.size(), 9u);
    // Top-left corner: 40 source pixels drawn at 20 frame pixels.
    EXPECT_EQ(pieces[0].Source.W, 40);
    EXPECT_EQ(pieces[0].Dest.W, 20);
    EXPECT_EQ(pieces[0].Dest.H, 20);
    EXPECT_EQ(pieces[8].Dest.X, 480); // bottom-right corner ends at the rectangle's edge
    EXPECT_EQ(pieces[8].Dest.X + pieces[8].Dest.W, 500);
    EXPECT_EQ(pieces[4].Source.W, 256 - 80); // the centre
    EXPECT_EQ(pieces[4].Dest.W, 400 - 40);
    float area = 0;
    for (auto& p : pieces) area += p.Dest.W * p.Dest.H;
    EXPECT_FLOAT_EQ(area, 400 * 200);
}

TEST(NineSlice, BordersShrinkToFitASmallRectangleAndOversizedBordersAreClamped) {
    auto small = ImageGeometry::NineSlice({100, 100}, 40, {0, 0, 30, 60}, 1.f);
    for (auto& p : small) EXPECT_GE(p.Dest.W, 0);
    EXPECT_FLOAT_EQ(small.front().Dest.W, 15); // half the width each side
    auto clamped = ImageGeometry::NineSlice({100, 100}, 80, {0, 0, 400, 400}, 1.f);
    EXPECT_EQ(clamped.size(), 4u); // border clamped to 50: no middle row or column
}

TEST(FillRect, HorizontalAndVerticalFromEitherEnd) {
    const Rect r{10, 20, 200, 100};
    struct Case {
        bool Vertical;
        float Amount;
        bool FromEnd;
        Rect Expected;
    };
    const Case cases[] = {{false, 0.25f, false, {10, 20, 50, 100}}, {false, 0.25f, true, {160, 20, 50, 100}},
                          {true, 0.3f, false, {10, 90, 200, 30}},   {true, 0.3f, true, {10, 20, 200, 30}},
                          {false, 1.7f, false, {10, 20, 200, 100}}, {false, -1.f, false, {10, 20, 0, 100}}};
    for (const auto& c : cases) {
        Rect got = ImageGeometry::FillRect(r, c.Vertical, c.Amount, c.FromEnd);
        EXPECT_FLOAT_EQ(got.X, c.Expected.X) << c.Vertical << " " << c.Amount << " " << c.FromEnd;
        EXPECT_FLOAT_EQ(got.Y, c.Expected.Y) << c.Vertical << " " << c.Amount << " " << c.FromEnd;
        EXPECT_FLOAT_EQ(got.W, c.Expected.W) << c.Vertical << " " << c.Amount << " " << c.FromEnd;
        EXPECT_FLOAT_EQ(got.H, c.Expected.H) << c.Vertical << " " << c.Amount << " " << c.FromEnd;
    }
}

TEST(RadialFill, SweepsItsShareOfATurnFromTwelveClockwise) {
    // At each eighth of a turn the swept part of the square is that share of its area.
    for (float amount : {0.125f, 0.25f, 0.5f, 0.875f, 1.f})
        EXPECT_NEAR(Area(ImageGeometry::RadialFill(amount, false)), amount, 0.002f) << amount;
    // Between them the rim ends where the ray at that angle leaves the square.
    for (float amount : {0.07f, 0.4f, 0.7f}) {
        const Vec2 end = ImageGeometry::RadialFill(amount, false).back();
        const float angle = std::atan2(end.X - 0.5f, -(end.Y - 0.5f)); // clockwise from 12 o'clock
        EXPECT_NEAR(angle < 0 ? angle + 2 * 3.14159265f : angle, amount * 2 * 3.14159265f, 1e-4f) << amount;
    }
    EXPECT_TRUE(ImageGeometry::RadialFill(0.f, false).empty());
    auto quarter = ImageGeometry::RadialFill(0.25f, false);
    EXPECT_NEAR(quarter[1].X, 0.5f, 1e-5f); // starts at 12 o'clock
    EXPECT_NEAR(quarter[1].Y, 0.f, 1e-5f);
    EXPECT_NEAR(quarter.back().X, 1.f, 1e-5f); // ends at 3 o'clock
    EXPECT_NEAR(quarter.back().Y, 0.5f, 1e-5f);
    auto mirrored = ImageGeometry::RadialFill(0.25f, true);
    EXPECT_NEAR(mirrored.back().X, 0.f, 1e-5f); // counter-clockwise: ends at 9 o'clock
}

// The mask is worked out for a quarter and mirrored: every pixel must still be the one its
// own distance gives, for odd and even sides, radii past half a side, none, and rows wider
// than the mask.
TEST(ImageGeometry, RoundedMaskGivesEveryPixelItsOwnDistance) {
    struct Case {
        int W, H;
        float Radius;
    };
    const Case cases[] = {{480, 156, 60.f}, {345, 151, 40.f}, {7, 5, 30.f}, {1, 1, 4.f}, {64, 33, 0.f}, {90, 90, 45.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " r" << c.Radius);
        const int stride = c.W + 3;
        std::vector<std::uint32_t> mask(std::size_t(stride) * c.H, 0xdeadbeefu);
        ImageGeometry::RoundedMask(c.W, c.H, c.Radius, mask.data(), stride);
        const float hw = c.W / 2.f, hh = c.H / 2.f, r = std::min({c.Radius, hw, hh});
        int wrong = 0;
        for (int y = 0; y < c.H; ++y) {
            for (int x = 0; x < stride; ++x) {
                std::uint32_t expected = 0xdeadbeefu; // past the mask's width: untouched
                if (x < c.W) {
                    const float qx = std::fabs(x + 0.5f - hw) - (hw - r), qy = std::fabs(y + 0.5f - hh) - (hh - r);
                    const float outside =
                        std::sqrt(std::max(qx, 0.f) * std::max(qx, 0.f) + std::max(qy, 0.f) * std::max(qy, 0.f));
                    const float d = outside + std::min(std::max(qx, qy), 0.f) - r;
                    const float coverage = std::clamp(0.5f - d, 0.f, 1.f);
                    expected = (std::uint32_t(std::lround(coverage * 255.f)) << 24) | 0xffffffu;
                }
                if (mask[std::size_t(y) * stride + x] != expected && wrong++ < 3)
                    ADD_FAILURE() << "at " << x << "," << y << std::hex << ": " << mask[std::size_t(y) * stride + x]
                                  << " != " << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
