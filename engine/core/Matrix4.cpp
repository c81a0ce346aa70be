// Matrix4 products, inverses and projections.
#include "engine/core/Matrix4.h"

#include "engine/core/MathUtil.h"

#include <cmath>
#include <cstring>

// Arguments go to m in storage order; operator* finds entry (row, column) at m[column * 4 + row],
// and transformVector adds m12, m13, m14 as the translation.
Matrix4::Matrix4(f32 m0, f32 m1, f32 m2, f32 m3, f32 m4, f32 m5, f32 m6, f32 m7, f32 m8, f32 m9, f32 m10,
                 f32 m11, f32 m12, f32 m13, f32 m14, f32 m15)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15}
{
}

const Matrix4& Matrix4::identity()
{
    // Built once, on the first call; its value comes from the default constructor.
    static const Matrix4 value;
    return value;
}

Matrix4& Matrix4::makeIdentity()
{
    std::memset(m, 0, sizeof(m));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    return *this;
}

void Matrix4::copy(const Matrix4& other)
{
    // An early return on self copy, because memcpy requires source and destination not to overlap.
    if (this == &other)
        return;
    std::memcpy(m, other.m, sizeof(m));
}

Matrix4 Matrix4::operator*(const Matrix4& b) const
{
    const f32* a = m;
    // The result goes to a separate r, so a = a * b still reads intact inputs. Each entry is a row
    // of a times a column of b, so for transformVector the product applies b to a point first,
    // then a.
    Matrix4 r;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            r.m[column * 4 + row] = a[row] * b.m[column * 4] + a[4 + row] * b.m[column * 4 + 1] +
                                    a[8 + row] * b.m[column * 4 + 2] + a[12 + row] * b.m[column * 4 + 3];
    return r;
}

bool Matrix4::operator==(const Matrix4& o) const
{
    // Exact comparison with no tolerance, so a matrix with a NaN entry is unequal even to itself.
    for (int i = 0; i < 16; ++i)
        if (m[i] != o.m[i])
            return false;
    return true;
}

Vector3 Matrix4::getScale() const
{
    // When the six off-diagonal entries of the upper 3x3 are within 1e-6 of zero, the diagonal is
    // returned as it is and keeps its sign: a scale of -2 on x gives -2, where the lengths below
    // would give 2.
    if (absWithin(m[1], 1e-6f) && absWithin(m[2], 1e-6f) && absWithin(m[4], 1e-6f) &&
        absWithin(m[6], 1e-6f) && absWithin(m[8], 1e-6f) && absWithin(m[9], 1e-6f))
        return Vector3(m[0], m[5], m[10]);
    // Otherwise each scale is the length of a basis column. Example: a 90-degree z rotation with
    // scale 2 has m[0] = 0 and m[1] = 2, so the x scale is sqrt(0 + 4) = 2.
    return Vector3(std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]),
                   std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]),
                   std::sqrt(m[8] * m[8] + m[9] * m[9] + m[10] * m[10]));
}

void Matrix4::transformVector(Vector3& p) const
{
    // A point transform: the translation m[12..14] is added, and m[3], m[7], m[11] and m[15] are
    // ignored, with no divide by w. Example: identity with m[12] = 5 maps (1, 2, 3) to (6, 2, 3).
    f32 x = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
    f32 y = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
    f32 z = p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
    p = Vector3(x, y, z);
}

void Matrix4::transformVect2D(Vector2& p) const
{
    // Same as transformVector with z taken as 0, so m[8] and m[9] drop out.
    f32 x = p.x * m[0] + p.y * m[4] + m[12];
    f32 y = p.x * m[1] + p.y * m[5] + m[13];
    p = Vector2(x, y);
}

void Matrix4::transposeInto(Matrix4& d) const
{
    // d is written while m is read, so d must not be this matrix; getTransposed goes through a
    // temporary for that case.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            d.m[row * 4 + column] = m[column * 4 + row];
}

void Matrix4::getTransposed(Matrix4& destination) const
{
    Matrix4 t;
    // Through a temporary, so destination may be this matrix.
    transposeInto(t);
    destination = t;
}

bool Matrix4::getInverse(Matrix4& destination) const
{
    // a[r][c] = m[r * 4 + c]; the inverse by the 2x2 sub-determinants of the upper and lower halves.
    const f32 a00 = m[0], a01 = m[1], a02 = m[2], a03 = m[3];
    const f32 a10 = m[4], a11 = m[5], a12 = m[6], a13 = m[7];
    const f32 a20 = m[8], a21 = m[9], a22 = m[10], a23 = m[11];
    const f32 a30 = m[12], a31 = m[13], a32 = m[14], a33 = m[15];

    // The s values are 2x2 minors of the first two rows and the c values of the last two; det is
    // their Laplace expansion. Example: diag(2, 2, 2, 1) gives s0 = 4, c5 = 2, all others 0, so
    // det = 8.
    const f32 s0 = a00 * a11 - a10 * a01;
    const f32 s1 = a00 * a12 - a10 * a02;
    const f32 s2 = a00 * a13 - a10 * a03;
    const f32 s3 = a01 * a12 - a11 * a02;
    const f32 s4 = a01 * a13 - a11 * a03;
    const f32 s5 = a02 * a13 - a12 * a03;
    const f32 c5 = a22 * a33 - a32 * a23;
    const f32 c4 = a21 * a33 - a31 * a23;
    const f32 c3 = a21 * a32 - a31 * a22;
    const f32 c2 = a20 * a33 - a30 * a23;
    const f32 c1 = a20 * a32 - a30 * a22;
    const f32 c0 = a20 * a31 - a30 * a21;

    const f32 det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // A determinant within 1e-6 of zero counts as singular and leaves destination unchanged; a
    // uniform scale of 0.01 already has det = 1e-6 and is refused.
    if (absWithin(det, 1e-6f))
        return false;
    const f32 f = 1.0f / det;

    f32* d = destination.m;
    // All inputs are in locals by now, so destination may be this matrix. For diag(2, 2, 2, 1):
    // d[0] = a11 * c5 / det = 2 * 2 / 8 = 0.5.
    d[0] = (a11 * c5 - a12 * c4 + a13 * c3) * f;
    d[1] = (-a01 * c5 + a02 * c4 - a03 * c3) * f;
    d[2] = (a31 * s5 - a32 * s4 + a33 * s3) * f;
    d[3] = (-a21 * s5 + a22 * s4 - a23 * s3) * f;
    d[4] = (-a10 * c5 + a12 * c2 - a13 * c1) * f;
    d[5] = (a00 * c5 - a02 * c2 + a03 * c1) * f;
    d[6] = (-a30 * s5 + a32 * s2 - a33 * s1) * f;
    d[7] = (a20 * s5 - a22 * s2 + a23 * s1) * f;
    d[8] = (a10 * c4 - a11 * c2 + a13 * c0) * f;
    d[9] = (-a00 * c4 + a01 * c2 - a03 * c0) * f;
    d[10] = (a30 * s4 - a31 * s2 + a33 * s0) * f;
    d[11] = (-a20 * s4 + a21 * s2 - a23 * s0) * f;
    d[12] = (-a10 * c3 + a11 * c1 - a12 * c0) * f;
    d[13] = (a00 * c3 - a01 * c1 + a02 * c0) * f;
    d[14] = (-a30 * s3 + a31 * s1 - a32 * s0) * f;
    d[15] = (a20 * s3 - a21 * s1 + a22 * s0) * f;
    return true;
}

bool Matrix4::getInverse2D(Matrix4& destination) const
{
    // For a plain 2D affine matrix (m[3] = m[7] = m[11] = 0, m[15] = 1), k is 1 and det reduces to
    // m[0] * m[5] - m[1] * m[4]; the z entries m[2], m[6], m[8..10] are never read.
    const f32 k = m[15] - m[11] * m[14];
    const f32 det = (m[0] * m[5] - m[1] * m[4]) * k + (m[0] * m[7] - m[3] * m[4]) * m[13] -
                    (m[1] * m[7] - m[3] * m[5]) * m[12];
    if (absWithin(det, 1e-6f))
        return false;
    const f32 f = 1.0f / det;

    // The result is a 2D transform whatever the source held: the z row and column and the fourth
    // row come out as identity. Example: a translation by (3, 4) inverts to r.m[12] = -3 and
    // r.m[13] = -4.
    Matrix4 r;
    std::memset(r.m, 0, sizeof(r.m));
    r.m[0] = (m[5] * k - m[7] * m[13]) * f;
    r.m[1] = (m[3] * m[13] - m[1] * k) * f;
    r.m[4] = (m[7] * m[12] - m[4] * k) * f;
    r.m[5] = (m[0] * k - m[3] * m[12]) * f;
    r.m[12] = (m[4] * m[13] - m[5] * m[12]) * f;
    r.m[13] = (m[1] * m[12] - m[0] * m[13]) * f;
    r.m[10] = 1.0f;
    r.m[15] = 1.0f;
    destination = r;
    return true;
}

bool Matrix4::isIdentity() const
{
    // The translation entries are tested first. Each entry need only match within 1e-6, so a
    // translation by 1e-7 still counts as identity.
    static const int order[16] = {12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (int i : order)
    {
        f32 expected = (i == 0 || i == 5 || i == 10 || i == 15) ? 1.0f : 0.0f;
        if (!equalsWithin(expected, m[i], 1e-6f))
            return false;
    }
    return true;
}

Matrix4& Matrix4::buildProjectionMatrixOrtho(f32 width, f32 height, f32 zNear, f32 zFar)
{
    std::memset(m, 0, sizeof(m));
    // Maps x in [-width/2, width/2] and y likewise onto [-1, 1], and z from zNear to zFar onto 0
    // to 1 as (z - zNear) / (zFar - zNear). Example: zNear 1 and zFar 11 send z = 6 to 0.6 - 0.1 =
    // 0.5. width, height and zFar - zNear must be nonzero.
    m[0] = 2.0f / width;
    m[5] = 2.0f / height;
    m[10] = 1.0f / (zFar - zNear);
    m[14] = zNear / (zNear - zFar);
    m[15] = 1.0f;
    return *this;
}
