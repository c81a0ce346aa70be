/*
 * Checks the rectangle emitter's random sampling over many draws. emitPosition stays within
 * ±xRange.y and ±yRange.y of the origin. With nonzero inner bounds, each point also lies outside
 * the inner rectangle, and over 500 draws all four sides are reached. startScale returns
 * scaleRange's first component without drawing a random number until scaleVariation is set.
 */
#include "engine/content/RectangleEmitter.h"

#include "EmitterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(RectangleEmitter, EmitsInsideTheOuterRectangle)
{
    // No origin is set here, so the bounds checks expect positions around (0, 0).
    RefPtr<RectangleEmitter> e(new RectangleEmitter(ContentRef()));
    e->xRange = Vector2(0, 50);
    e->yRange = Vector2(0, 30);
    for (int i = 0; i < 500; ++i)
    {
        const Vector2 p = e->emitPosition();
        EXPECT_LE(std::fabs(p.x), 50.0f);
        EXPECT_LE(std::fabs(p.y), 30.0f);
    }
}

TEST(RectangleEmitter, WithInnerBoundsOnlyTheFrameAndEverySideOfIt)
{
    RefPtr<RectangleEmitter> e(new RectangleEmitter(ContentRef()));
    e->setOrigin(Vector2(100, 100));
    e->xRange = Vector2(40, 50);
    e->yRange = Vector2(20, 30);
    bool sides[4] = {};
    for (int i = 0; i < 500; ++i)
    {
        const Vector2 p = e->emitPosition() - Vector2(100, 100);
        EXPECT_LE(std::fabs(p.x), 50.0f);
        EXPECT_LE(std::fabs(p.y), 30.0f);
        // Outside the inner rectangle means at least one coordinate reaches its inner bound: (45,
        // 5) passes, (30, 10) does not.
        EXPECT_TRUE(std::fabs(p.x) >= 40.0f || std::fabs(p.y) >= 20.0f) << p.x << " " << p.y;
        sides[0] |= p.y >= 20.0f;
        sides[1] |= p.x >= 40.0f;
        sides[2] |= p.y <= -20.0f;
        sides[3] |= p.x <= -40.0f;
    }
    EXPECT_TRUE(sides[0] && sides[1] && sides[2] && sides[3]);
}

TEST(RectangleEmitter, StartScaleVariesAroundTheStartOnlyWithAVariation)
{
    RefPtr<RectangleEmitter> e(new RectangleEmitter(ContentRef()));
    e->scaleRange = Vector2(2, 4);
    const auto state = generatorState();
    EXPECT_FLOAT_EQ(e->startScale(), 2.0f);
    // An unchanged generator state shows that no random number was drawn.
    EXPECT_EQ(generatorState(), state);
    e->scaleVariation = 0.5f;
    for (int i = 0; i < 50; ++i)
    {
        const f32 s = e->startScale();
        // The bounds are 2 ± 0.5; scaleRange's second component, 4, plays no part.
        EXPECT_GE(s, 1.5f);
        EXPECT_LE(s, 2.5f);
    }
}

} // namespace
