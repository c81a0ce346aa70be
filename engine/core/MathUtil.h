// Numeric constants and small scalar helpers shared by the math value types.
#pragma once

#include "engine/core/Types.h"

#include <cmath>

constexpr f32 PI = 3.14159265359f;
constexpr f64 PI64 = 3.1415926535897932384626433832795028841971693993751;
constexpr f32 RECIPROCAL_PI = 1.0f / PI;
constexpr f32 HALF_PI = PI / 2.0f;
constexpr f32 DEGTORAD = PI / 180.0f;
constexpr f32 RADTODEG = 180.0f / PI;
constexpr f64 DEGTORAD64 = PI64 / 180.0;
constexpr f64 RADTODEG64 = 180.0 / PI64;

// sin(k degrees) for whole k in 0..359, exactly 0, 1, 0, -1 at the quarter turns so that
// rotations by multiples of 90 degrees are exact.
extern const f32 sineTable[360];

inline f32 clampFloat(f32 value, f32 low, f32 high)
{
    f32 v = value < low ? low : value;
    return v < high ? v : high;
}

inline s32 minInt(s32 a, s32 b)
{
    return a < b ? a : b;
}

// -1 for a negative value, else 1 (also for zero).
inline f32 signOf(f32 value)
{
    return value < 0.0f ? -1.0f : 1.0f;
}

// True when b lies in [a - tolerance, a + tolerance].
inline bool equalsWithin(f32 a, f32 b, f32 tolerance)
{
    return a - tolerance <= b && b <= a + tolerance;
}

// True when |a| <= b.
inline bool absWithin(f32 a, f32 b)
{
    return std::fabs(a) <= b;
}

// Truncation toward zero that stays defined for values beyond the integer range (and NaN, which
// gives 0), as hostile files can produce; screen coordinates go through it.
inline s32 truncateToInt(f32 value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483520.0f)
        return 2147483520;
    if (value <= -2147483520.0f)
        return -2147483520;
    return static_cast<s32>(value);
}

inline s32 roundToInt(f32 x)
{
    return truncateToInt(std::floor(x + 0.5f));
}
