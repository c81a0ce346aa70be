// 4x4 float transform. Points are row vectors: x' = x*m0 + y*m4 + z*m8 + m12 (translation in
// m12..m14), the layout the drivers upload unchanged.
#pragma once

#include "engine/core/Types.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

struct Matrix4
{
    f32 m[16];

    // A new matrix is the identity.
    Matrix4() { makeIdentity(); }
    Matrix4(f32 m0, f32 m1, f32 m2, f32 m3, f32 m4, f32 m5, f32 m6, f32 m7, f32 m8, f32 m9, f32 m10, f32 m11,
            f32 m12, f32 m13, f32 m14, f32 m15);

    static const Matrix4& identity();

    f32& operator[](u32 i) { return m[i]; }
    f32 operator[](u32 i) const { return m[i]; }
    const f32* pointer() const { return m; }

    Matrix4& makeIdentity();
    void copy(const Matrix4& other);

    // a * b transforms by b first, then by a.
    Matrix4 operator*(const Matrix4& b) const;
    bool operator==(const Matrix4& o) const;
    bool operator!=(const Matrix4& o) const { return !(*this == o); }

    void setTranslation(const Vector3& t)
    {
        m[12] = t.x;
        m[13] = t.y;
        m[14] = t.z;
    }
    Vector3 getTranslation() const { return Vector3(m[12], m[13], m[14]); }

    // (m0, m5, m10) for an unrotated, unskewed matrix, otherwise the lengths of the three axes.
    Vector3 getScale() const;

    void transformVector(Vector3& point) const;
    void transformVect2D(Vector2& point) const;

    // The destination must be another matrix.
    void transposeInto(Matrix4& destination) const;
    // Goes through a temporary, so the destination may be this matrix.
    void getTransposed(Matrix4& destination) const;

    // Both leave the destination untouched and return false when |determinant| <= 1e-6.
    bool getInverse(Matrix4& destination) const;
    // For matrices carrying a 2D transform (x, y axes in m0, m1, m4, m5; translation m12, m13).
    bool getInverse2D(Matrix4& destination) const;

    // Every element within 1e-6 of the identity's, bounds included.
    bool isIdentity() const;

    // Depth mapped from near..far to 0..1; x and y scaled to -1..1 about the origin.
    Matrix4& buildProjectionMatrixOrtho(f32 width, f32 height, f32 zNear, f32 zFar);
};
