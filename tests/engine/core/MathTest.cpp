/*
 * Checks the engine's math types with exact or tolerance-based expectations. The types covered are
 * the degree sine table, Vector2 and Vector3 rotation, angle, normalisation and comparison, the
 * scalar helpers, Rect construction and overlap, Box3 growth, and packed Color arithmetic with its
 * float form. Matrix4 is tested for inverse, product order, transpose, orthographic projection and
 * scale. transform2D builds a rotate-then-scale 2D transform with the translation in elements 12
 * and 13, and the inverse and scale tests share it. expectMatrixNear compares all 16 elements
 * within a tolerance.
 */
#include "engine/core/Box3.h"
#include "engine/core/Color.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

TEST(SineTable, QuarterTurnsAreExactAndEntriesAreRoundedSines)
{
    // Quarter turns and the 30 and 210 degree entries must be exact, not merely close.
    EXPECT_EQ(sineTable[0], 0.0f);
    EXPECT_EQ(sineTable[90], 1.0f);
    EXPECT_EQ(sineTable[180], 0.0f);
    EXPECT_EQ(sineTable[270], -1.0f);
    EXPECT_EQ(sineTable[30], 0.5f);
    EXPECT_EQ(sineTable[210], -0.5f);
    for (int k = 0; k < 360; ++k)
    {
        f64 exact = std::sin(k * PI64 / 180.0);
        // Every other entry need only match the double-precision sine within 6e-8.
        EXPECT_NEAR(sineTable[k], exact, 6e-8) << k;
    }
}

TEST(Vector2Test, RotateByWholeDegrees)
{
    struct Case
    {
        s32 degrees;
        Vector2 expected;
    };
    const Case cases[] = {
        {90, {0, 1}},   {-90, {0, -1}}, {450, {0, 1}},     {360, {1, 0}},     {180, {-1, 0}},
        {-270, {0, 1}}, {720, {1, 0}},  {INT_MAX, {0, 0}}, {INT_MIN, {0, 0}},
    };
    for (const Case& c : cases)
    {
        Vector2 v(1, 0);
        v.rotateByDegrees(c.degrees);
        if (c.degrees == INT_MAX || c.degrees == INT_MIN)
        {
            // The extreme angles reduce like any other: INT_MAX is 127 and INT_MIN -128 past a
            // whole number of turns.
            Vector2 expected(1, 0);
            // 232 is -128 plus a full turn of 360.
            expected.rotateByDegrees(c.degrees == INT_MAX ? 127 : 232);
            EXPECT_EQ(v, expected) << c.degrees;
            continue;
        }
        EXPECT_EQ(v, c.expected) << c.degrees;
    }
}

TEST(Vector2Test, RotateByAngleAndDirection)
{
    Vector2 v(0, 1);
    v.rotateByAngle(90);
    // rotateByAngle(90) turns (0, 1) into (-1, 0); nearlyEquals absorbs the float error.
    EXPECT_TRUE(Vector2(-1, 0).nearlyEquals(v)) << v.x << " " << v.y;

    struct Case
    {
        Vector2 v;
        f32 degrees;
    };
    // (0, -1) gives 90 and (0, 1) gives 270, and a zero vector gives 0.
    const Case cases[] = {{{1, 0}, 0},     {{0, -1}, 90},  {{-1, 0}, 180}, {{0, 1}, 270}, {{1, -1}, 45},
                          {{-1, -1}, 135}, {{-1, 1}, 225}, {{1, 1}, 315},  {{0, 0}, 0},   {{-2, 0}, 180}};
    for (const Case& c : cases)
        EXPECT_NEAR(c.v.getAngleDegrees(), c.degrees, 1e-4) << c.v.x << "," << c.v.y;
}

TEST(Vector2Test, NormalizeAndComparisons)
{
    Vector2 zero;
    // Normalizing a zero vector leaves it zero.
    zero.normalize();
    EXPECT_EQ(zero, Vector2(0, 0));
    Vector2 v(3, 4);
    v.normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);

    // != is exact, so even the tiny change in y makes the vectors differ.
    EXPECT_TRUE(Vector2(1, 2) != Vector2(1, 2.0000002f));
    EXPECT_FALSE(Vector2(1, 2) != Vector2(1, 2));
    // nearlyEquals accepts a difference of 1e-6 per component but not 2e-6.
    EXPECT_TRUE(Vector2(0, 0).nearlyEquals(Vector2(1e-6f, -1e-6f)));
    EXPECT_FALSE(Vector2(0, 0).nearlyEquals(Vector2(2e-6f, 0)));
}

TEST(Vector3Test, NormalizeLengthAndTolerance)
{
    Vector3 tiny(1e-5f, 0, 0);
    tiny.normalize();
    // A vector this short is left unchanged by normalize.
    EXPECT_EQ(tiny, Vector3(1e-5f, 0, 0));
    Vector3 v(0, 3, 4);
    EXPECT_FLOAT_EQ(v.getLength(), 5.0f);
    v.normalize();
    EXPECT_TRUE(v.equalsWithin(Vector3(0, 0.6f, 0.8f), 1e-6f));
    // The tolerance is inclusive: differences of exactly 0.5 pass and 0.6 fails.
    EXPECT_TRUE(Vector3(1, 1, 1).equalsWithin(Vector3(1.5f, 0.5f, 1), 0.5f));
    EXPECT_FALSE(Vector3(1, 1, 1).equalsWithin(Vector3(1, 1, 1.6f), 0.5f));

    Vector3 a(1, 2, 3), b(4, 5, 6);
    a.swap(b);
    EXPECT_EQ(a, Vector3(4, 5, 6));
    EXPECT_EQ(b, Vector3(1, 2, 3));
}

TEST(Scalars, ClampRoundAndTolerance)
{
    EXPECT_EQ(clampFloat(5, 0, 1), 1.0f);
    EXPECT_EQ(clampFloat(-5, 0, 1), 0.0f);
    EXPECT_EQ(clampFloat(0.5f, 0, 1), 0.5f);
    EXPECT_EQ(minInt(-3, 2), -3);
    EXPECT_EQ(roundToInt(0.5f), 1);
    // Halves round upward: 0.5 gives 1, -0.5 gives 0 and -1.5 gives -1.
    EXPECT_EQ(roundToInt(-0.5f), 0);
    EXPECT_EQ(roundToInt(-1.5f), -1);
    EXPECT_EQ(roundToInt(2.49f), 2);
    // The bound is inclusive: a difference of exactly 0.5 passes.
    EXPECT_TRUE(equalsWithin(1.0f, 1.5f, 0.5f));
    EXPECT_FALSE(equalsWithin(1.0f, 1.5001f, 0.5f));
    EXPECT_TRUE(absWithin(-2.0f, 2.0f));
    EXPECT_FALSE(absWithin(-2.01f, 2.0f));
}

TEST(RectTest, FromPositionAndSizeAndOverlap)
{
    Recti r(Position2D<s32>(10, 20), Dimension2D<s32>(30, 40));
    // The size is added to the position: 10+30 = 40 and 20+40 = 60.
    EXPECT_EQ(r, Recti(10, 20, 40, 60));
    EXPECT_TRUE(Dimension2D<s32>(1, 2) != Dimension2D<s32>(1, 3));
    EXPECT_FALSE(Dimension2D<s32>(1, 2) != Dimension2D<s32>(1, 2));

    struct Case
    {
        Rectf b;
        bool overlaps;
    };
    const Rectf a(0, 0, 10, 10);
    const Case cases[] = {
        {{10, 0, 20, 10}, false}, // shares the right edge
        {{0, 10, 10, 20}, false}, // shares the bottom edge
        {{-5, -5, 0, 0}, false},  // touches a corner
        {{9, 9, 20, 20}, true},   {{2, 2, 3, 3}, true}, {{-5, -5, 15, 15}, true}, {{11, 0, 20, 10}, false},
    };
    for (const Case& c : cases)
    {
        // Overlap is strict, so a shared edge or corner does not count, and both argument orders
        // must agree.
        EXPECT_EQ(rectsOverlap(a, c.b), c.overlaps) << c.b.left << "," << c.b.top;
        EXPECT_EQ(rectsOverlap(c.b, a), c.overlaps);
    }
}

TEST(Box3Test, AddInternalPoint)
{
    Box3 box(Vector3(0, 0, 0), Vector3(10, 10, 10));
    box.addInternalPoint(5, 5, 5);
    // A point already inside changes nothing; a point outside extends only the axes it exceeds.
    EXPECT_EQ(box, Box3(Vector3(0, 0, 0), Vector3(10, 10, 10)));
    box.addInternalPoint(-1, 20, 5);
    EXPECT_EQ(box, Box3(Vector3(-1, 0, 0), Vector3(10, 20, 10)));
}

TEST(ColorTest, PackingAndInterpolation)
{
    // Arguments go alpha, red, green, blue, and each keeps its low 8 bits: 0x180 becomes 0x80 and
    // 0x1FF becomes 0xFF.
    EXPECT_EQ(Color(0x180, 0x1FF, 0x00, 0x12).color, 0x80FF0012u);
    Color white(0xFFFFFFFF), black(0);
    // The factor weights this colour: 1 gives white, 0 gives black, and 0.5 gives 255 * 0.5 =
    // 127.5, truncated to 0x7F.
    EXPECT_EQ(white.interpolate(black, 0.5f).color, 0x7F7F7F7Fu);
    EXPECT_EQ(white.interpolate(black, 1.0f), white);
    EXPECT_EQ(white.interpolate(black, 0.0f), black);
    // Alpha is 255 * 0.25 = 63.75, truncated to 0x3F; blue is 100 * 0.75 = 75, which is 0x4B.
    EXPECT_EQ(Color(0xFF000000).interpolate(Color(0x00000064), 0.25f).color, 0x3F00004Bu);
}

TEST(ColorTest, MultiplyTruncatesTheExactProductForEveryChannelPair)
{
    for (u32 a = 0; a < 256; ++a)
    {
        for (u32 b = 0; b < 256; ++b)
        {
            // Color(a, b, a, b) times Color(b, a, 255, 0): alpha and red become a*b/255 truncated,
            // green becomes a*255/255 = a, and blue becomes 0.
            Color product = Color(a, b, a, b).multiply(Color(b, a, 255, 0));
            u32 expected = a * b / 255;
            ASSERT_EQ(product.getAlpha(), expected) << a << " " << b;
            ASSERT_EQ(product.getRed(), expected);
            ASSERT_EQ(product.getGreen(), a);
            ASSERT_EQ(product.getBlue(), 0u);
        }
    }
    // Multiplying by opaque white leaves a colour unchanged.
    EXPECT_EQ(Color(0xFFFFFFFF).multiply(Color(0x12345678)).color, 0x12345678u);
}

TEST(ColorTest, FloatColourRoundTripsEveryByte)
{
    ColorF f(Color(0x80FF0000));
    EXPECT_EQ(f.r, 1.0f);
    EXPECT_EQ(f.g, 0.0f);
    EXPECT_EQ(f.b, 0.0f);
    // The alpha byte 0x80 maps to 128/255.
    EXPECT_NEAR(f.a, 128.0 / 255.0, 1e-7);
    EXPECT_EQ(f.toArgb(), 0x80FF0000u);
    for (u32 v = 0; v < 256; ++v)
    {
        Color c(v, 255 - v, v ^ 0x5A, (v * 7) & 0xFF);
        // Every byte value must survive the round trip through the float form.
        ASSERT_EQ(ColorF(c).toArgb(), c.color) << v;
    }
    // Out of range channels keep their low 8 bits; values no integer holds give 0.
    EXPECT_EQ(ColorF(2.0f, 0, 0, -1.0f).toArgb(), 0x01FE0000u);
    EXPECT_EQ(ColorF(1e20f, NAN, 0, 0).toArgb(), 0u);
}

namespace
{
void expectMatrixNear(const Matrix4& a, const Matrix4& b, f32 tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

Matrix4 transform2D(f32 degrees, f32 sx, f32 sy, f32 tx, f32 ty)
{
    // Elements 0 and 1 hold the rotated x axis scaled by sx, and elements 4 and 5 hold the y axis
    // scaled by sy.
    f32 c = std::cos(degrees * DEGTORAD), s = std::sin(degrees * DEGTORAD);
    Matrix4 m;
    m[0] = c * sx;
    m[1] = s * sx;
    m[4] = -s * sy;
    m[5] = c * sy;
    m[12] = tx;
    m[13] = ty;
    return m;
}
} // namespace

TEST(Matrix4Test, GeneralInverseRoundTrips)
{
    const Matrix4 cases[] = {
        transform2D(30, 2, 3, 10, -5),
        Matrix4(2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 4, 0, 5, 6, 7, 1),
        Matrix4(1, 2, 0, 1, 0, 1, 3, 0, 2, 0, 1, 1, 1, 1, 0, 2),
    };
    for (const Matrix4& m : cases)
    {
        Matrix4 inverse;
        ASSERT_TRUE(m.getInverse(inverse));
        // The products in both orders must equal the identity within 1e-5.
        expectMatrixNear(m * inverse, Matrix4::identity(), 1e-5f);
        expectMatrixNear(inverse * m, Matrix4::identity(), 1e-5f);
    }

    // The second row is twice the first, so no inverse exists.
    Matrix4 singular(1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1);
    Matrix4 destination(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    Matrix4 before = destination;
    EXPECT_FALSE(singular.getInverse(destination));
    // A failed inverse must leave the destination untouched.
    EXPECT_EQ(destination, before);
}

TEST(Matrix4Test, Inverse2DRoundTripsPointsAndRefusesSingular)
{
    const Matrix4 m = transform2D(-40, 0.5f, 4, 100, 7);
    Matrix4 inverse;
    ASSERT_TRUE(m.getInverse2D(inverse));
    const Vector2 points[] = {{0, 0}, {1, 0}, {-3, 12.5f}, {640, 480}};
    for (Vector2 p : points)
    {
        Vector2 q = p;
        m.transformVect2D(q);
        // Applying m and then its inverse must bring each point back within 1e-3.
        inverse.transformVect2D(q);
        EXPECT_NEAR(q.x, p.x, 1e-3f);
        EXPECT_NEAR(q.y, p.y, 1e-3f);
    }
    Matrix4 general;
    ASSERT_TRUE(m.getInverse(general));
    // For a 2D transform, the 2D inverse must agree with the general inverse.
    expectMatrixNear(inverse, general, 1e-5f);

    // A zero x scale makes the 2D part singular.
    Matrix4 flat = transform2D(0, 0, 1, 5, 5);
    Matrix4 destination(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    Matrix4 before = destination;
    EXPECT_FALSE(flat.getInverse2D(destination));
    EXPECT_EQ(destination, before);
}

TEST(Matrix4Test, ProductOrderTransformsAndQueries)
{
    Matrix4 translate;
    translate.setTranslation(Vector3(1, 0, 0));
    Matrix4 scale;
    scale[0] = scale[5] = scale[10] = 2;
    // translate * scale applies the scale first.
    Vector3 p(1, 1, 1);
    (translate * scale).transformVector(p);
    // The scale doubles (1, 1, 1) to (2, 2, 2), and then the translation adds 1 to x.
    EXPECT_EQ(p, Vector3(3, 2, 2));
    Vector2 q(1, 1);
    (scale * translate).transformVect2D(q);
    EXPECT_EQ(q, Vector2(4, 2));

    EXPECT_TRUE(Matrix4().isIdentity());
    Matrix4 nearly;
    nearly[13] = 1e-6f;
    nearly[0] = 1 - 1e-6f;
    // isIdentity tolerates deviations of 1e-6 but not 2e-6.
    EXPECT_TRUE(nearly.isIdentity());
    nearly[7] = 2e-6f;
    EXPECT_FALSE(nearly.isIdentity());

    Matrix4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    Matrix4 t;
    m.transposeInto(t);
    EXPECT_EQ(t, Matrix4(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
    // getTransposed works when the destination is the matrix itself.
    m.getTransposed(m);
    EXPECT_EQ(m, t);

    Matrix4 ortho;
    ortho.buildProjectionMatrixOrtho(800, 600, 1, 11);
    // Width 800, height 600, near 1 and far 11 give 2/800, 2/600, 1/(11-1) = 0.1, and 1/(1-11) in
    // element 14.
    EXPECT_EQ(ortho, Matrix4(2.0f / 800, 0, 0, 0, 0, 2.0f / 600, 0, 0, 0, 0, 0.1f, 0, 0, 0, 1.0f / -10, 1));

    EXPECT_EQ(scale.getScale(), Vector3(2, 2, 2));
    Vector3 rotatedScale = transform2D(90, 3, 2, 0, 0).getScale();
    // getScale reads the lengths of the axes, so a 90-degree turn with scales 3 and 2 still yields
    // (3, 2, 1).
    EXPECT_TRUE(rotatedScale.equalsWithin(Vector3(3, 2, 1), 1e-5f));
    // identity() returns the same instance on every call.
    EXPECT_EQ(&Matrix4::identity(), &Matrix4::identity());
}
