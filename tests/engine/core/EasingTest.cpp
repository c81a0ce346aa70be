#include "engine/core/Easing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace
{
struct Curve
{
    u32 index;
    EasingFunction function;
    f32 mid; // value at t = 0.5 with begin 0, change 1
};

// The table order is stored in animation files, so the index of every curve is checked.
const Curve CURVES[] = {
    {0, easeLinear, 0.5f},        {1, easeQuadIn, 0.25f},          {2, easeQuadOut, 0.75f},
    {3, easeQuadInOut, 0.5f},     {4, easeCubicIn, 0.125f},        {5, easeCubicOut, 0.875f},
    {6, easeCubicInOut, 0.5f},    {7, easeQuartIn, 0.0625f},       {8, easeQuartOut, 0.9375f},
    {9, easeQuartInOut, 0.5f},    {10, easeQuintIn, 0.03125f},     {11, easeQuintOut, 0.96875f},
    {12, easeQuintInOut, 0.5f},   {13, easeExpoIn, 0.03125f},      {14, easeExpoOut, 0.96875f},
    {15, easeExpoInOut, 0.5f},    {16, easeSineIn, 0.29289322f},   {17, easeSineOut, 0.70710678f},
    {18, easeSineInOut, 0.5f},    {19, easeCircIn, 0.13397460f},   {20, easeCircOut, 0.86602540f},
    {21, easeCircInOut, 0.5f},    {22, easeElasticIn, -0.015625f}, {23, easeElasticOut, 1.015625f},
    {24, easeElasticInOut, 0.5f}, {25, easeBounceIn, 0.234375f},   {26, easeBounceOut, 0.765625f},
    {27, easeBounceInOut, 0.5f},  {28, easeBackIn, -0.0876975f},   {29, easeBackOut, 1.0876975f},
    {30, easeBackInOut, 0.5f},
};
} // namespace

TEST(Easing, TableOrderEndsAndMidpoints)
{
    ASSERT_EQ(std::size(CURVES), EASING_COUNT);
    for (const Curve& c : CURVES)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(getEasingFunction(c.index), c.function);
        EXPECT_NEAR(evaluateEasing(c.index, 0.5f, 0.0f, 1.0f), c.mid, 2e-6f);
        // Begin 10, change -4: from 10 at t = 0 to 6 at t = 1.
        EXPECT_NEAR(c.function(0.0f, 10.0f, -4.0f), 10.0f, 1e-5f);
        EXPECT_NEAR(c.function(1.0f, 10.0f, -4.0f), 6.0f, 1e-5f);
        EXPECT_NEAR(c.function(0.5f, 10.0f, -4.0f), 10.0f - 4.0f * c.mid, 1e-5f);
    }
}

TEST(Easing, SpecialCasedEndsAreExact)
{
    for (EasingFunction f : {easeExpoIn, easeExpoInOut, easeElasticIn, easeElasticOut, easeElasticInOut})
        EXPECT_EQ(f(0.0f, 3.0f, 7.0f), 3.0f);
    for (EasingFunction f : {easeExpoOut, easeExpoInOut, easeElasticIn, easeElasticOut, easeElasticInOut})
        EXPECT_EQ(f(1.0f, 3.0f, 7.0f), 10.0f);
    // No correction term: just after 0 the expo curve starts at c / 1024.
    EXPECT_NEAR(easeExpoIn(1e-7f, 0.0f, 1.0f), 1.0f / 1024.0f, 1e-8f);
}

TEST(Easing, IndexBeyondTheTable)
{
    for (u32 index : {31u, 100u, UINT_MAX})
    {
        EXPECT_EQ(getEasingFunction(index), nullptr);
        EXPECT_EQ(evaluateEasing(index, 0.7f, 5.0f, 3.0f), 5.0f);
    }
}

TEST(Easing, BounceArcBoundaries)
{
    auto arc = [](f32 t, f32 offset, f32 lift) { return 7.5625f * (t - offset) * (t - offset) + lift; };
    // The second arc starts at 1 / 2.75.
    f32 below = std::nextafter(0.36363637f, 0.0f);
    EXPECT_EQ(easeBounceOut(below, 0, 1), 7.5625f * below * below);
    EXPECT_EQ(easeBounceOut(0.36363637f, 0, 1), arc(0.36363637f, 0.54545456f, 0.75f));
    // The third bound is a double: the float just under it is on the third arc, the next on the last.
    f32 third = 0.90909088f;
    f32 last = std::nextafter(third, 1.0f);
    ASSERT_LT(static_cast<f64>(third), 0.9090909090909091);
    ASSERT_GT(static_cast<f64>(last), 0.9090909090909091);
    EXPECT_EQ(easeBounceOut(third, 0, 1), arc(third, 0.8181818f, 0.9375f));
    EXPECT_EQ(easeBounceOut(last, 0, 1), arc(last, 0.95454544f, 0.984375f));
}

TEST(Easing, ElasticInOutIsContinuousAtTheMiddleAndCurvesExtrapolate)
{
    f32 left = easeElasticInOut(std::nextafter(0.5f, 0.0f), 2.0f, 8.0f);
    f32 right = easeElasticInOut(0.5f, 2.0f, 8.0f);
    EXPECT_NEAR(left, 6.0f, 1e-4f);
    EXPECT_NEAR(right, 6.0f, 1e-6f);
    // t is not clamped.
    EXPECT_EQ(easeLinear(2.0f, 1.0f, 3.0f), 7.0f);
    EXPECT_EQ(easeQuadIn(-1.0f, 0.0f, 2.0f), 2.0f);
}
