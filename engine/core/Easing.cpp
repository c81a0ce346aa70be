// Easing curves in single precision; powers of two go through the C runtime's pow.
#include "engine/core/Easing.h"

#include <cmath>

namespace
{
// Pi, its half and its double, rounded to float; because they are not exact, sin and cos at the
// curve ends come out close to, not exactly, 0, 1 or -1.
constexpr f32 HALF_PI_F = 1.5707964f;
constexpr f32 PI_F = 3.1415927f;
constexpr f32 TWO_PI_F = 6.2831855f;
constexpr f32 BACK_S = 1.70158f;
// BACK_S_PLUS_1 is BACK_S plus one and BACK_S2_PLUS_1 is BACK_S2 plus one; the Back In and Out
// curves use the first pair, the in-out curve the second.
constexpr f32 BACK_S_PLUS_1 = 2.70158f;
constexpr f32 BACK_S2 = 2.5949094f;
constexpr f32 BACK_S2_PLUS_1 = 3.5949094f;

// Raises 2 in double precision and narrows to float; for 10 * (t - 1) at t = 0 it gives 2^-10,
// about 0.00098.
f32 pow2(f32 exponent)
{
    return static_cast<f32>(std::pow(2.0, static_cast<f64>(exponent)));
}

f32 root(f32 v)
{
    return std::sqrt(v);
}
} // namespace

// Every curve takes time t, begin b and change c; none of them clamps t, so values outside 0 to 1
// extrapolate the formulas.
f32 easeLinear(f32 t, f32 b, f32 c)
{
    return c * t + b;
}

f32 easeQuadIn(f32 t, f32 b, f32 c)
{
    return c * t * t + b;
}

f32 easeQuadOut(f32 t, f32 b, f32 c)
{
    // Expanded form of b + c * (1 - (1 - t)^2): at t = 0.5 it gives b + 0.75c.
    return b - c * t * (t - 2.0f);
}

f32 easeQuadInOut(f32 t, f32 b, f32 c)
{
    // The in-out curves double t and split at d = 1 (t = 0.5), where both halves meet at b + c /
    // 2; for Quad at t = 0.75, d = 1.5 and the result is b + 0.875c.
    f32 d = t * 2.0f;
    if (d < 1.0f)
        return b + (c / 2.0f) * d * d;
    return b - (c / 2.0f) * ((d - 1.0f) * (d - 3.0f) - 1.0f);
}

f32 easeCubicIn(f32 t, f32 b, f32 c)
{
    return c * t * t * t + b;
}

f32 easeCubicOut(f32 t, f32 b, f32 c)
{
    // u runs from -1 to 0 as t runs from 0 to 1, so u cubed plus one rises from 0 to 1.
    f32 u = t - 1.0f;
    return c * (u * u * u + 1.0f) + b;
}

f32 easeCubicInOut(f32 t, f32 b, f32 c)
{
    f32 d = t * 2.0f;
    if (d < 1.0f)
        return b + (c / 2.0f) * d * d * d;
    f32 e = d - 2.0f;
    return b + (c / 2.0f) * (e * e * e + 2.0f);
}

f32 easeQuartIn(f32 t, f32 b, f32 c)
{
    return c * t * t * t * t + b;
}

f32 easeQuartOut(f32 t, f32 b, f32 c)
{
    f32 u = t - 1.0f;
    return b - c * (u * u * u * u - 1.0f);
}

f32 easeQuartInOut(f32 t, f32 b, f32 c)
{
    f32 d = t * 2.0f;
    if (d < 1.0f)
        return b + (c / 2.0f) * d * d * d * d;
    f32 e = d - 2.0f;
    return b - (c / 2.0f) * (e * e * e * e - 2.0f);
}

f32 easeQuintIn(f32 t, f32 b, f32 c)
{
    return c * t * t * t * t * t + b;
}

f32 easeQuintOut(f32 t, f32 b, f32 c)
{
    f32 u = t - 1.0f;
    return c * (u * u * u * u * u + 1.0f) + b;
}

f32 easeQuintInOut(f32 t, f32 b, f32 c)
{
    f32 d = t * 2.0f;
    if (d < 1.0f)
        return b + (c / 2.0f) * d * d * d * d * d;
    f32 e = d - 2.0f;
    return b + (c / 2.0f) * (e * e * e * e * e + 2.0f);
}

f32 easeExpoIn(f32 t, f32 b, f32 c)
{
    // Without this test t = 0 would give b + c / 1024, since 2^-10 is not 0.
    if (t == 0.0f)
        return b;
    return c * pow2(10.0f * (t - 1.0f)) + b;
}

f32 easeExpoOut(f32 t, f32 b, f32 c)
{
    // Pins t = 1 to b + c exactly; the formula would stop short by c / 1024.
    if (t == 1.0f)
        return b + c;
    return c * (1.0f - pow2(-10.0f * t)) + b;
}

f32 easeExpoInOut(f32 t, f32 b, f32 c)
{
    if (t == 0.0f)
        return b;
    if (t == 1.0f)
        return b + c;
    f32 d = t * 2.0f;
    if (d < 1.0f)
        return b + (c / 2.0f) * pow2(10.0f * (d - 1.0f));
    return b + (c / 2.0f) * (2.0f - pow2(-10.0f * (d - 1.0f)));
}

f32 easeSineIn(f32 t, f32 b, f32 c)
{
    return c - c * std::cos(t * HALF_PI_F) + b;
}

f32 easeSineOut(f32 t, f32 b, f32 c)
{
    return c * std::sin(t * HALF_PI_F) + b;
}

f32 easeSineInOut(f32 t, f32 b, f32 c)
{
    return b - (std::cos(PI_F * t) - 1.0f) * c / 2.0f;
}

f32 easeCircIn(f32 t, f32 b, f32 c)
{
    // For t outside -1 to 1 the root's argument is negative and sqrt returns NaN; the Circ curves
    // share this.
    return b - (root(1.0f - t * t) - 1.0f) * c;
}

f32 easeCircOut(f32 t, f32 b, f32 c)
{
    f32 u = t - 1.0f;
    return c * root(1.0f - u * u) + b;
}

f32 easeCircInOut(f32 t, f32 b, f32 c)
{
    f32 d = t * 2.0f;
    if (d < 1.0f)
        return b - (root(1.0f - d * d) - 1.0f) * c / 2.0f;
    f32 e = d - 2.0f;
    return (c / 2.0f) * (root(1.0f - e * e) + 1.0f) + b;
}

f32 easeElasticIn(f32 t, f32 b, f32 c)
{
    if (t == 0.0f)
        return b;
    if (t == 1.0f)
        return b + c;
    f32 u = t - 1.0f;
    // A decaying sine of period 0.3 shifted by a quarter period (0.075); at t = 1 it would give b
    // + c, and at t = 0 it would leave a residue of about c / 1024.
    return b - c * pow2(10.0f * u) * std::sin((u - 0.075f) * TWO_PI_F / 0.3f);
}

f32 easeElasticOut(f32 t, f32 b, f32 c)
{
    if (t == 0.0f)
        return b;
    if (t == 1.0f)
        return b + c;
    return c * pow2(-10.0f * t) * std::sin((t - 0.075f) * TWO_PI_F / 0.3f) + c + b;
}

f32 easeElasticInOut(f32 t, f32 b, f32 c)
{
    if (t == 0.0f)
        return b;
    if (t == 1.0f)
        return b + c;
    f32 d = t * 2.0f;
    f32 u = d - 1.0f;
    // The in-out wave has period 0.45 and a 0.1125 shift and is computed once for both halves;
    // with u = d - 1, each half's pow2 is largest at t = 0.5 and decays toward the ends.
    f32 wave = std::sin((u - 0.1125f) * TWO_PI_F / 0.45f);
    if (d < 1.0f)
        return b - 0.5f * c * pow2(10.0f * u) * wave;
    return 0.5f * c * pow2(-10.0f * u) * wave + c + b;
}

f32 easeBounceOut(f32 t, f32 b, f32 c)
{
    constexpr f32 k = 7.5625f;
    // Four parabolic hops of the same curvature k: the first reaches b + c at its bound, since
    // 7.5625 * 0.36363637^2 is about 1, and each later hop bottoms out at b plus c times 0.75,
    // 0.9375 and 0.984375.
    if (t < 0.36363637f)
        return c * k * t * t + b;
    if (t < 0.72727275f)
    {
        f32 u = t - 0.54545456f;
        return c * (k * u * u + 0.75f) + b;
    }
    // This bound is compared in double precision.
    if (static_cast<f64>(t) < 0.9090909090909091)
    {
        f32 u = t - 0.8181818f;
        return c * (k * u * u + 0.9375f) + b;
    }
    f32 u = t - 0.95454544f;
    return c * (k * u * u + 0.984375f) + b;
}

f32 easeBounceIn(f32 t, f32 b, f32 c)
{
    // Mirrors the Out curve in time and value: at t = 0, easeBounceOut(1) is about c, so the
    // result is about b.
    return c - easeBounceOut(1.0f - t, 0.0f, c) + b;
}

f32 easeBounceInOut(f32 t, f32 b, f32 c)
{
    f32 d = t * 2.0f;
    if (d < 1.0f)
        return (c - easeBounceOut(1.0f - d, 0.0f, c)) * 0.5f + b;
    // At t = 0.5 the second half starts from easeBounceOut(0) = 0, giving b + c / 2.
    return easeBounceOut(d - 1.0f, 0.0f, c) * 0.5f + c * 0.5f + b;
}

f32 easeBackIn(f32 t, f32 b, f32 c)
{
    // Dips below b before rising: at t = 0.5 the result is about b - 0.088c.
    return c * t * t * (BACK_S_PLUS_1 * t - BACK_S) + b;
}

f32 easeBackOut(f32 t, f32 b, f32 c)
{
    f32 u = t - 1.0f;
    return c * (u * u * (BACK_S_PLUS_1 * u + BACK_S) + 1.0f) + b;
}

f32 easeBackInOut(f32 t, f32 b, f32 c)
{
    f32 d = t * 2.0f;
    if (d < 1.0f)
        return b + (c / 2.0f) * d * d * (BACK_S2_PLUS_1 * d - BACK_S2);
    f32 e = d - 2.0f;
    return b + (c / 2.0f) * (e * e * (BACK_S2_PLUS_1 * e + BACK_S2) + 2.0f);
}

const EasingFunction EasingTable[EASING_COUNT] = {
    easeLinear,       easeQuadIn,   easeQuadOut,   easeQuadInOut,   easeCubicIn,   easeCubicOut,
    easeCubicInOut,   easeQuartIn,  easeQuartOut,  easeQuartInOut,  easeQuintIn,   easeQuintOut,
    easeQuintInOut,   easeExpoIn,   easeExpoOut,   easeExpoInOut,   easeSineIn,    easeSineOut,
    easeSineInOut,    easeCircIn,   easeCircOut,   easeCircInOut,   easeElasticIn, easeElasticOut,
    easeElasticInOut, easeBounceIn, easeBounceOut, easeBounceInOut, easeBackIn,    easeBackOut,
    easeBackInOut,
};

EasingFunction getEasingFunction(u32 index)
{
    // Indices 0 to 30 follow the order of EasingTable; anything else, including a negative value
    // wrapped to a large u32, gives null.
    return index < EASING_COUNT ? EasingTable[index] : nullptr;
}

f32 evaluateEasing(u32 index, f32 t, f32 begin, f32 change)
{
    EasingFunction f = getEasingFunction(index);
    // An unknown index gives the constant begin instead of a call through null.
    return f ? f(t, begin, change) : begin;
}
