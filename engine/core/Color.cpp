// Colour arithmetic, done in single precision as the drawing code expects.
#include "engine/core/Color.h"

#include <cmath>

namespace
{
// 1/255 rounded to single precision: a little above the exact value, so that byte products and
// byte conversions truncate to the exact results.
constexpr f32 INVERSE_255 = 0.003921569f;

// Truncation toward zero that stays defined for values no 32-bit integer holds.
u32 truncateChannel(f32 v)
{
    if (!(std::fabs(v) < 2147483648.0f))
        return 0;
    return static_cast<u32>(static_cast<s32>(v)) & 0xFF;
}
} // namespace

Color Color::interpolate(const Color& other, f32 t) const
{
    const f32 inverse = 1.0f - t;
    auto mix = [&](u32 mine, u32 theirs) { return truncateChannel(mine * t + theirs * inverse); };
    return Color(mix(getAlpha(), other.getAlpha()), mix(getRed(), other.getRed()),
                 mix(getGreen(), other.getGreen()), mix(getBlue(), other.getBlue()));
}

Color Color::multiply(const Color& other) const
{
    auto product = [](u32 a, u32 b) { return truncateChannel(static_cast<f32>(a * b) * INVERSE_255); };
    return Color(product(getAlpha(), other.getAlpha()), product(getRed(), other.getRed()),
                 product(getGreen(), other.getGreen()), product(getBlue(), other.getBlue()));
}

ColorF::ColorF(const Color& c)
    : r(c.getRed() * INVERSE_255), g(c.getGreen() * INVERSE_255), b(c.getBlue() * INVERSE_255),
      a(c.getAlpha() * INVERSE_255)
{
}

u32 ColorF::toArgb() const
{
    return Color(truncateChannel(a * 255.0f), truncateChannel(r * 255.0f), truncateChannel(g * 255.0f),
                 truncateChannel(b * 255.0f))
        .color;
}
