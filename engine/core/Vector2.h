// Two-component float vector: points, sizes and directions of the 2D world.
#pragma once

#include "engine/core/Types.h"

#include <cmath>

struct Vector2
{
    f32 x = 0.0f;
    f32 y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(f32 nx, f32 ny) : x(nx), y(ny) {}

    Vector2 operator+(const Vector2& o) const { return Vector2(x + o.x, y + o.y); }
    Vector2 operator-(const Vector2& o) const { return Vector2(x - o.x, y - o.y); }
    Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2 operator*(f32 s) const { return Vector2(x * s, y * s); }
    Vector2 operator/(f32 s) const { return Vector2(x / s, y / s); }
    Vector2& operator+=(const Vector2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(const Vector2& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(f32 s)
    {
        x *= s;
        y *= s;
        return *this;
    }

    bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vector2& o) const { return x != o.x || y != o.y; }

    // Each coordinate of the other within 1e-6 of this one's, bounds included.
    bool nearlyEquals(const Vector2& o) const;

    f32 getLength() const { return std::sqrt(x * x + y * y); }
    f32 getLengthSquared() const { return x * x + y * y; }
    f32 dot(const Vector2& o) const { return x * o.x + y * o.y; }

    // Scales to length 1; a vector of squared length exactly 0 stays as it is.
    Vector2& normalize();

    // Rotation by whole degrees through the sine table (exact at multiples of 90).
    Vector2& rotateByDegrees(s32 degrees);

    // Rotation by any angle in degrees, through the double-precision sine and cosine.
    Vector2& rotateByAngle(f32 degrees);

    // Screen direction in [0, 360): 0 along +x, 90 along -y, 180 along -x, 270 along +y.
    f32 getAngleDegrees() const;
};
