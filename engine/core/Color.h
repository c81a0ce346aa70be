// Packed 32-bit ARGB colour and its four-float form.
#pragma once

#include "engine/core/Types.h"

struct Color
{
    // Alpha in bits 24..31, red 16..23, green 8..15, blue 0..7.
    u32 color = 0;

    constexpr Color() = default;
    constexpr explicit Color(u32 argb) : color(argb) {}
    // Keeps the low 8 bits of each component.
    constexpr Color(u32 a, u32 r, u32 g, u32 b)
        : color(((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF))
    {
    }

    u32 getAlpha() const { return color >> 24; }
    u32 getRed() const { return (color >> 16) & 0xFF; }
    u32 getGreen() const { return (color >> 8) & 0xFF; }
    u32 getBlue() const { return color & 0xFF; }
    void setAlpha(u32 a) { color = ((a & 0xFF) << 24) | (color & 0x00FFFFFF); }

    // Per channel trunc(this * t + other * (1 - t)); t is not clamped.
    Color interpolate(const Color& other, f32 t) const;
    // Per channel trunc(this * other / 255).
    Color multiply(const Color& other) const;

    bool operator==(const Color& o) const { return color == o.color; }
    bool operator!=(const Color& o) const { return color != o.color; }
};

struct ColorF
{
    f32 r = 0.0f;
    f32 g = 0.0f;
    f32 b = 0.0f;
    f32 a = 0.0f;

    constexpr ColorF() = default;
    constexpr ColorF(f32 nr, f32 ng, f32 nb, f32 na) : r(nr), g(ng), b(nb), a(na) {}
    explicit ColorF(const Color& c);

    // Each channel times 255, truncated toward zero, low 8 bits kept.
    u32 toArgb() const;

    bool operator==(const ColorF& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
