// Three-component float vector: positions with depth, scales, rotations and box corners.
#pragma once

#include "engine/core/MathUtil.h"
#include "engine/core/Types.h"

#include <cmath>

struct Vector3
{
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(f32 nx, f32 ny, f32 nz) : x(nx), y(ny), z(nz) {}

    Vector3 operator+(const Vector3& o) const { return Vector3(x + o.x, y + o.y, z + o.z); }
    Vector3 operator-(const Vector3& o) const { return Vector3(x - o.x, y - o.y, z - o.z); }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator*(f32 s) const { return Vector3(x * s, y * s, z * s); }
    Vector3& operator+=(const Vector3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }

    bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector3& o) const { return !(*this == o); }

    // Each component of the other within the tolerance of this one's, bounds included.
    bool equalsWithin(const Vector3& o, f32 tolerance) const
    {
        return ::equalsWithin(x, o.x, tolerance) && ::equalsWithin(y, o.y, tolerance) &&
               ::equalsWithin(z, o.z, tolerance);
    }

    f32 getLength() const { return std::sqrt(x * x + y * y + z * z); }

    // Scales to length 1; a vector whose squared length is within 1e-8 of 0 stays as it is.
    Vector3& normalize()
    {
        f32 lengthSquared = x * x + y * y + z * z;
        if (::equalsWithin(0.0f, lengthSquared, 1e-8f))
            return *this;
        f32 inverse = 1.0f / std::sqrt(lengthSquared);
        x *= inverse;
        y *= inverse;
        z *= inverse;
        return *this;
    }

    void swap(Vector3& o)
    {
        Vector3 t = *this;
        *this = o;
        o = t;
    }
};
