// Vector2 operations that need the sine table or the C math library.
#include "engine/core/Vector2.h"

#include "engine/core/MathUtil.h"

bool Vector2::nearlyEquals(const Vector2& o) const
{
    return equalsWithin(x, o.x, 1e-6f) && equalsWithin(y, o.y, 1e-6f);
}

Vector2& Vector2::normalize()
{
    f32 lengthSquared = x * x + y * y;
    if (lengthSquared == 0.0f)
        return *this;
    f32 inverse = 1.0f / std::sqrt(lengthSquared);
    x *= inverse;
    y *= inverse;
    return *this;
}

Vector2& Vector2::rotateByDegrees(s32 degrees)
{
    // 64-bit so that degrees + 90 cannot overflow for the largest angles.
    s64 s = static_cast<s64>(degrees) % 360;
    if (s < 0)
        s += 360;
    s64 c = (static_cast<s64>(degrees) + 90) % 360;
    if (c < 0)
        c += 360;
    f32 sine = sineTable[s];
    f32 cosine = sineTable[c];
    f32 nx = x * cosine - y * sine;
    f32 ny = x * sine + y * cosine;
    x = nx;
    y = ny;
    return *this;
}

Vector2& Vector2::rotateByAngle(f32 degrees)
{
    f64 t = static_cast<f64>(degrees) * PI64 / 180.0;
    f64 sine = std::sin(t);
    f64 cosine = std::cos(t);
    f64 nx = cosine * x - sine * y;
    f64 ny = sine * x + cosine * y;
    x = static_cast<f32>(nx);
    y = static_cast<f32>(ny);
    return *this;
}

f32 Vector2::getAngleDegrees() const
{
    if (y == 0.0f)
        return x < 0.0f ? 180.0f : 0.0f;
    if (x == 0.0f)
        return y < 0.0f ? 90.0f : 270.0f;
    f64 length = std::sqrt(static_cast<f64>(x) * x + static_cast<f64>(y) * y);
    f64 a = y / length;
    // atan(|x| / y) with the sign of y, formed from the normalised y alone.
    f64 r = std::atan(std::sqrt(1.0 - a * a) / a) * 57.29577951308232;
    f64 angle;
    if (x > 0.0f)
        angle = y > 0.0f ? 270.0 + r : 90.0 + r;
    else
        angle = y < 0.0f ? 90.0 - r : 270.0 - r;
    return static_cast<f32>(angle);
}
