// The spline: evaluation at the ends and inside, tangents of open and closed curves, the rounding
// factor's clamp, the arc-length table and even resampling, and the steps that must do nothing.
#include "game/nodes/Spline2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Appends points in order, without calling recompute.
Spline2D spline(std::initializer_list<Vector2> points)
{
    Spline2D s;
    for (const Vector2& p : points)
        s.addPoint(p);
    return s;
}

const f32 kNaN = std::numeric_limits<f32>::quiet_NaN();
const f32 kInf = std::numeric_limits<f32>::infinity();
} // namespace

TEST(Spline2DTest, EvaluatesPointsAsSpecified)
{
    struct Case
    {
        const char* what;
        std::initializer_list<Vector2> points;
        f32 t;
        Vector2 expected;
    };
    // Fewer than two points evaluate to the zero vector. t maps to segment and local parameter as
    // t times the segment count. At t 0.25 on three points this is segment 0 at 0.5. With end
    // tangent (5,0) and inner tangent (10,0), Hermite weights 0.5, 0.125, 0.5 and -0.125 give 0 +
    // 0.625 + 5 - 1.25 = 4.375.
    const Case cases[] = {
        {"one point gives the zero point", {{5, 7}}, 0.0f, {0, 0}},
        {"one point, inside", {{5, 7}}, 0.5f, {0, 0}},
        {"no point", {}, 0.3f, {0, 0}},
        {"open line at a quarter", {{0, 0}, {10, 0}, {20, 0}}, 0.25f, {4.375f, 0}},
        {"open line at the middle", {{0, 0}, {10, 0}, {20, 0}}, 0.5f, {10, 0}},
        {"open line at the end", {{0, 0}, {10, 0}, {20, 0}}, 1.0f, {20, 0}},
        {"past the end", {{0, 0}, {10, 0}, {20, 0}}, 3.0f, {20, 0}},
        {"before the start", {{1, 2}, {10, 0}, {20, 0}}, -4.0f, {1, 2}},
        {"NaN evaluates as 0", {{1, 2}, {10, 0}, {20, 0}}, kNaN, {1, 2}},
        {"infinity is the end", {{1, 2}, {10, 0}, {20, 5}}, kInf, {20, 5}},
        {"minus infinity is the start", {{1, 2}, {10, 0}, {20, 5}}, -kInf, {1, 2}},
    };
    for (const Case& c : cases)
    {
        Spline2D s = spline(c.points);
        const Vector2 p = s.getPointAt(c.t);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << c.what;
    }
}

TEST(Spline2DTest, TangentsOpenClosedAndRounded)
{
    // First and last points are equal, so the curve counts as closed and tangents wrap. The
    // tangent at each end is half of (P1 - P2), (10,0) - (10,10), giving (0,-5). The tangent at
    // point 1 is half of P2 - P0, giving (5,5).
    Spline2D closedLoop = spline({{0, 0}, {10, 0}, {10, 10}, {0, 0}});
    closedLoop.recompute();
    EXPECT_TRUE(closedLoop.isClosed());
    ASSERT_EQ(closedLoop.getTangents().getSize(), 4u);
    EXPECT_EQ(closedLoop.getTangents()[0], Vector2(0, -5));
    EXPECT_EQ(closedLoop.getTangents()[3], Vector2(0, -5));
    EXPECT_EQ(closedLoop.getTangents()[1], Vector2(5, 5));

    Spline2D open = spline({{0, 0}, {10, 0}, {10, 10}});
    open.recompute();
    EXPECT_FALSE(open.isClosed());
    // Open ends use half the adjacent chord: (10,0) - (0,0) gives (5,0), and (10,10) - (10,0)
    // gives (0,5).
    EXPECT_EQ(open.getTangents()[0], Vector2(5, 0));
    EXPECT_EQ(open.getTangents()[2], Vector2(0, 5));

    // Factors below 1 act as 1, above 10 as 10; not finite as 1.
    const std::pair<f32, f32> factors[] = {{0.5f, 1.0f}, {0.0f, 1.0f}, {4.0f, 0.25f}, {10.0f, 0.1f},
                                           {50.0f, 0.1f}, {kNaN, 1.0f}, {kInf, 1.0f}, {-kInf, 1.0f}};
    // The tangent scale is the reciprocal of the clamped factor, so 4 gives 0.25. Every call marks
    // the spline dirty.
    for (auto [factor, scale] : factors)
    {
        Spline2D s = spline({{0, 0}, {10, 0}});
        s.setRoundingFactor(factor);
        EXPECT_FLOAT_EQ(s.getTangentScale(), scale) << factor;
        EXPECT_TRUE(s.isDirty());
    }

    // The derivative of a straight segment with Catmull-Rom end tangents: 6s - 6s^2 of the chord
    // plus the tangent terms; at both ends it equals the end tangent.
    Spline2D line = spline({{0, 0}, {10, 0}});
    EXPECT_EQ(line.getTangentAt(0.0f), Vector2(5, 0));
    EXPECT_EQ(line.getTangentAt(1.0f), Vector2(5, 0));
    // NaN is treated as t = 0.
    EXPECT_EQ(line.getTangentAt(kNaN), Vector2(5, 0));
    EXPECT_EQ(spline({{1, 1}}).getTangentAt(0.5f), Vector2(0, 0));
}

TEST(Spline2DTest, PointsPastTheEndAndClear)
{
    Spline2D s = spline({{3, 4}, {5, 6}});
    EXPECT_EQ(s.getPoint(1), Vector2(5, 6));
    // Indices past the end return the zero vector, as does a segment index with no segment after
    // it.
    EXPECT_EQ(s.getPoint(2), Vector2(0, 0));
    EXPECT_EQ(s.getPoint(1000), Vector2(0, 0));
    EXPECT_EQ(s.pointOnSegment(1, 0.5f), Vector2(0, 0));
    s.buildLengthTable(1.0f);
    s.clear();
    EXPECT_EQ(s.getPointCount(), 0u);
    // Clearing empties the length table as well as the points.
    EXPECT_TRUE(s.getLengthTable().isEmpty());
    EXPECT_EQ(s.getPointAt(0.5f), Vector2(0, 0));
}

TEST(Spline2DTest, LengthTableOfAStraightLineMatchesItsLength)
{
    Spline2D s = spline({{0, 0}, {100, 0}, {200, 0}, {300, 0}});
    s.buildLengthTable(5.0f);
    const Array<SplineLengthEntry>& table = s.getLengthTable();
    ASSERT_GT(table.getSize(), 10u);
    // The table starts at length 0 and ends exactly at t 1. For this straight 300-unit line the
    // final length is within 0.5 of 300.
    EXPECT_EQ(table[0].length, 0.0f);
    EXPECT_EQ(table.getLast().t, 1.0f);
    EXPECT_NEAR(table.getLast().length, 300.0f, 0.5f);
    for (u32 i = 1; i < table.getSize(); ++i)
    {
        EXPECT_GE(table[i].length, table[i - 1].length);
        EXPECT_GT(table[i].t, table[i - 1].t);
    }
}

TEST(Spline2DTest, StepsThatAreNotPositiveNumbersDoNothing)
{
    // Zero, negative, NaN and infinite steps leave both the table and the points untouched.
    const f32 bad[] = {0.0f, -3.0f, kNaN, kInf};
    for (f32 step : bad)
    {
        Spline2D s = spline({{0, 0}, {50, 10}, {100, 0}});
        s.buildLengthTable(step);
        EXPECT_TRUE(s.getLengthTable().isEmpty()) << step;
        s.resample(step);
        EXPECT_EQ(s.getPointCount(), 3u) << step;
        EXPECT_EQ(s.getPoint(1), Vector2(50, 10)) << step;
    }
}

TEST(Spline2DTest, LengthTableStaysBoundedForATinyStep)
{
    Spline2D s = spline({{0, 0}, {100000, 0}});
    // At step 1e-3 a 100000-unit line would need about 1e8 entries. The table is capped instead,
    // and its last entry is still t 1.
    s.buildLengthTable(1e-3f);
    EXPECT_LE(s.getLengthTable().getSize(), Spline2D::kMaxLengthEntries);
    EXPECT_EQ(s.getLengthTable().getLast().t, 1.0f);

    s.resample(1e-3f);
    // Resampling is capped too, plus the two exact endpoints.
    EXPECT_LE(s.getPointCount(), u32(Spline2D::kMaxResampledPoints) + 2u);
    EXPECT_EQ(s.getPoint(0), Vector2(0, 0));
    EXPECT_EQ(s.getPoints().getLast(), Vector2(100000, 0));
}

TEST(Spline2DTest, ResampledPointsAreEvenlySpacedWithBothEnds)
{
    Spline2D s = spline({{0, 0}, {40, 30}, {100, 0}, {160, 30}});
    s.resample(10.0f);
    const u32 n = s.getPointCount();
    ASSERT_GT(n, 10u);
    EXPECT_EQ(s.getPoint(0), Vector2(0, 0));
    EXPECT_EQ(s.getPoint(n - 1), Vector2(160, 30));
    f32 shortest = 1e9f, longest = 0.0f;
    // Stops before the final gap, which holds whatever length remains and can be short.
    for (u32 i = 1; i + 1 < n; ++i)
    {
        const f32 d = (s.getPoint(i) - s.getPoint(i - 1)).getLength();
        shortest = std::min(shortest, d);
        longest = std::max(longest, d);
    }
    // Chords of about 10 along the curve, a little shorter where it bends.
    EXPECT_GT(shortest, 8.0f);
    EXPECT_LT(longest, 11.0f);
}

TEST(Spline2DTest, CurveOfEqualPointsResamplesToItsTwoEnds)
{
    for (f32 spacing : {0.1f, 5.0f})
    {
        Spline2D s = spline({{7, 7}, {7, 7}, {7, 7}});
        // A curve of zero length yields just its two ends at any spacing.
        s.resample(spacing);
        ASSERT_EQ(s.getPointCount(), 2u) << spacing;
        EXPECT_EQ(s.getPoint(0), Vector2(7, 7));
        EXPECT_EQ(s.getPoint(1), Vector2(7, 7));
    }
}
