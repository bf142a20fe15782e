/*
 * Plain value types with inline arithmetic: the operators and helpers return new values, and only
 * the compound assignments change a vector in place. Interpolation is not clamped; callers that
 * need a limited factor can pass it through Clamp01 first.
 */
#pragma once
// Small value types shared by the engine: 2D vectors, rectangles and colours.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float X = 0, Y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x, float y) : X(x), Y(y) {}
    constexpr Vec2 operator+(Vec2 o) const { return {X + o.X, Y + o.Y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {X - o.X, Y - o.Y}; }
    constexpr Vec2 operator*(float s) const { return {X * s, Y * s}; }
    constexpr Vec2 operator/(float s) const { return {X / s, Y / s}; }
    constexpr Vec2 operator-() const { return {-X, -Y}; }
    Vec2& operator+=(Vec2 o) { X += o.X; Y += o.Y; return *this; }
    Vec2& operator-=(Vec2 o) { X -= o.X; Y -= o.Y; return *this; }
    Vec2& operator*=(float s) { X *= s; Y *= s; return *this; }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(X * X + Y * Y); }
    // A vector of length 1e-6 or less gives the zero vector, which avoids dividing by zero, so the
    // result is not always of length one.
    Vec2 Normalized() const { float l = Length(); return l > 1e-6f ? Vec2{X / l, Y / l} : Vec2{}; }
    static float Dot(Vec2 a, Vec2 b) { return a.X * b.X + a.Y * b.Y; }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
    // A factor outside 0 to 1 extrapolates: from 0 to 10 with t = 1.5 gives 15.
    static Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
    // Rotates by degrees, counter-clockwise in a y-up frame.
    Vec2 Rotated(float degrees) const {
        // Converts to radians for cos and sin; (1, 0) turned by 90 degrees comes out as about (0,
        // 1).
        float r = degrees * 3.14159265358979f / 180.f, c = std::cos(r), s = std::sin(r);
        return {X * c - Y * s, X * s + Y * c};
    }
};

struct Rect {
    float X = 0, Y = 0, W = 0, H = 0;
    // All four edges count as inside, so rectangles that touch both contain a point on their
    // shared edge.
    bool Contains(Vec2 p) const { return p.X >= X && p.X <= X + W && p.Y >= Y && p.Y <= Y + H; }
    Vec2 Center() const { return {X + W / 2, Y + H / 2}; }
};

struct Color {
    std::uint8_t R = 255, G = 255, B = 255, A = 255;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color Rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return {r, g, b, a};
    }
    // From 0xRRGGBB.
    static constexpr Color Hex(std::uint32_t rgb, std::uint8_t a = 255) {
        // Each cast keeps the low 8 bits: 0x336699 shifted by 8 is 0x3366, which leaves 0x66 for
        // green.
        return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb), a};
    }
    Color WithAlpha(float a) const {
        // Clamping keeps the cast in range, and the added half rounds to nearest: 0.5 gives 127.5
        // + 0.5 = 128.
        return {R, G, B, static_cast<std::uint8_t>(std::clamp(a, 0.f, 1.f) * 255.f + 0.5f)};
    }
};

inline float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

} // namespace engine
